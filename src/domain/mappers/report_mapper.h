#pragma once

#include "core/json_snapshot.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/value_objects/pos_date_format_labels.h"
#include "domain/view_models/pos_report_views.h"

#include <QDateTime>

// Report answers to the views of the report screens and the maps the report printers read. The
// server computes every figure; only the figures the views name are read. A value of the wrong
// kind where a number, a list or a list element object belongs raises PosJsonTypeError; missing
// keys take their defaults and dates that do not parse are shown as written.
class ReportMapper
{
public:
    // The report screen's money formatter: 250-rounded, grouped by "," and followed by a blank and
    // the localised currency symbol.
    static ReportMoneyFormatter moneyFormatter(const QString &currencySymbol = QStringLiteral("د.ع"),
                                               const QString &baseCurrency = QStringLiteral("IQD"));

    static DailyReportView dailyReport(const PosReportEntity &entity);
    // The empty daily view for anything but an object.
    static DailyReportView dailyReportFromSummary(const Json &value);
    static RangeReportView rangeReport(const PosReportEntity &entity);
    static InvoicesReportView invoicesReport(const PosReportEntity &entity, const ReportMoneyFormatter &money);
    static ReportInvoiceDetailView invoiceDetailFromReceipt(const JsonSnapshot &receipt);
    static QString formatFilterPeriodLabel(bool shiftMode, const PosDateFormatLabels &labels,
                                           const ReportPeriodView &period, const QString &savedShiftEnd,
                                           const QString &savedShiftStart, const QDateTime &rangeStart,
                                           const QDateTime &rangeEnd);
    static Json entityPrintFields(const PosReportEntity &entity);
    static ReportPrintContextView printContext(const PosReportEntity &entity,
                                               const QString &fallbackSymbol = QStringLiteral("د.ع"),
                                               const QString &periodLabel = QString());

    static KitchenVoidsReportView kitchenVoids(const PosReportEntity &entity, const ReportMoneyFormatter &money);
    static StationSalesReportView stationSales(const PosReportEntity &entity, const ReportMoneyFormatter &money);
    // The first station object whose "station" equals the key; none when there is none.
    static std::optional<Json> singleStationPrintPayload(const PosReportEntity &entity, const QString &stationKey);
    static DebtSummaryReportView debtSummary(const PosReportEntity &entity, const ReportMoneyFormatter &money);
    static ShiftTablesSummaryView shiftTablesSummary(const PosReportEntity &entity);

    // 250-rounded, "," between groups of three, "-" in front when negative; 0 when missing.
    static QString formatIqdNumber(std::optional<double> value);
    // Two decimals without trailing zeros: 12.5, 3, 0.
    static QString formatForeign(double value);
    // A whole number when within 0.001 of one, else two decimals without trailing zeros.
    static QString formatQty(double value);

    // The symbol of an answer's "currency_symbol" (or the fallback) against its base currency.
    static QString reportSymbol(const Json &answer, const QString &fallback = QStringLiteral("د.ع"));
    // "—" when missing or empty, DD-MM-YYYY of a local ISO date-time, else the text as written.
    static QString dateLabel(const std::optional<QString> &text);
};
