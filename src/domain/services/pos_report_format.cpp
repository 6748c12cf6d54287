/*
 * Looks up the report and time words in a translator and hands them to PosDateFormatCore, which
 * does the formatting.
 */
#include "domain/services/pos_report_format.h"

#include "domain/services/pos_date_format_core.h"
#include "l10n/pos_locale_controller.h"

PosDateFormatLabels PosReportFormat::labels(const PosL10n *l10n)
{
    const PosL10n &t = l10n ? *l10n : PosLocaleController::instance().l10n();
    // The order of the arguments matters: all six come from the same kind of lookup, so the
    // compiler cannot catch a swapped pair.
    return PosDateFormatLabels(t.t(QStringLiteral("reports.shiftStartPrefix")),
                               t.t(QStringLiteral("reports.shiftEndPrefix")), t.t(QStringLiteral("time.am")),
                               t.t(QStringLiteral("time.pm")), t.t(QStringLiteral("reports.dayOne")),
                               t.t(QStringLiteral("reports.dateRange")));
}

QString PosReportFormat::formatPeriodLabelFromApi(const QString &label)
{
    return PosDateFormatCore::formatPeriodLabelFromApi(label, labels());
}

QString PosReportFormat::formatDateRange(const QDateTime &from, const QDateTime &to)
{
    return PosDateFormatCore::formatDateRange(from, to, labels());
}
