#pragma once

#include "domain/value_objects/pos_date_format_labels.h"
#include "l10n/pos_l10n.h"

#include <QDateTime>
#include <QString>

// Report date and period labels in the interface language.
class PosReportFormat
{
public:
    // The labels of the given translator, else of the process-wide locale controller, which must be
    // loaded by then (std::logic_error "PosLocaleController not initialized").
    static PosDateFormatLabels labels(const PosL10n *l10n = nullptr);
    static QString formatPeriodLabelFromApi(const QString &label);
    static QString formatDateRange(const QDateTime &from, const QDateTime &to);
};
