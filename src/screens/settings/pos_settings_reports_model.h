#pragma once

#include "domain/entities/pos_register_info.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/view_models/pos_report_views.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "screens/settings/pos_settings_page_context.h"
#include "screens/settings/pos_settings_sections.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// The state the four report pages share (period, range, register, the answers), their loads and
// their prints. Every load and print needs "pos.reports" as such; in market mode a user who is not
// the owner reports on the terminal's register only, and nothing is sent without one.
class PosSettingsReportsModel : public QObject
{
    Q_OBJECT

public:
    enum class ReportsMode { shift, range };

    explicit PosSettingsReportsModel(PosSettingsPageContext context, QObject *parent = nullptr);

    // What the settings load tells the reports: the shift times, the currency and the summary.
    void takeSettings(const QString &shiftStart, const QString &shiftEnd, const QString &baseCurrency,
                      const QString &currencySymbol, const QString &baseCurrencyName,
                      const std::optional<DailyReportView> &daily);
    QCoro::Task<void> syncRegisters();

    QCoro::Task<void> refreshShiftReports(bool silent = false);
    QCoro::Task<void> loadRangeReport();
    QCoro::Task<void> loadDebtsReport(std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt);
    QCoro::Task<void> loadStationSalesReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt);
    QCoro::Task<void> loadKitchenVoidsReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt);
    // The section's own load with the period of the filter.
    QCoro::Task<void> loadSection(PosSettingsNav nav);
    // The section's own load with the period given (none: without dates).
    QCoro::Task<void> loadSection(PosSettingsNav nav, std::optional<QString> from, std::optional<QString> to);
    QCoro::Task<ReportInvoiceDetailView> loadInvoiceDetail(qint64 orderId);
    void onReportsShiftMode();
    void onReportsRangeMode();
    void onRangeFromChanged(const QDate &day);
    void onRangeToChanged(const QDate &day);
    void searchToday();
    QCoro::Task<void> onReportsToday();
    QCoro::Task<void> onReportRegisterChanged(std::optional<qint64> registerId);
    QCoro::Task<void> printDailyReport();
    QCoro::Task<void> printCashDrawerReport();
    QCoro::Task<void> printStationSalesReport();
    QCoro::Task<void> printSingleStationSales(StationSalesStationView station);
    QCoro::Task<void> printKitchenVoidsReport();
    bool dailyPrintRunning() const { return m_dailyPrintRunning; }

    // The report money label: 250-rounded, "," between thousands, a blank and the symbol of the
    // interface language.
    QString money(std::optional<double> amount) const;
    QString filterPeriodLabel(const std::optional<ReportPeriodView> &period) const;
    // The register every report request carries.
    std::optional<qint64> apiRegisterId() const;
    ReportsMode reportsMode() const { return m_reportsMode; }
    QDate rangeFrom() const { return m_rangeFrom; }
    QDate rangeTo() const { return m_rangeTo; }
    const QList<PosRegisterInfo> &registers() const { return m_registers; }
    std::optional<qint64> reportRegisterId() const { return m_reportRegisterId; }
    std::optional<qint64> boundRegisterId() const { return m_boundRegisterId; }
    const std::optional<DailyReportView> &dailyView() const { return m_dailyView; }
    const std::optional<RangeReportView> &rangeView() const { return m_rangeView; }
    const std::optional<PosReportEntity> &debtsReport() const { return m_debtsReport; }
    const std::optional<PosReportEntity> &kitchenVoidsReport() const { return m_kitchenVoidsReport; }
    const std::optional<PosReportEntity> &stationSalesReport() const { return m_stationSalesReport; }
    // The section has no answer yet while its first load runs.
    bool sectionEmptyWhileLoading(PosSettingsNav nav) const;

    // What each report section is given (pos_settings_reports_inputs.cpp).
    PosReportsSectionInputs reportsInputs() const;
    PosDebtsSectionInputs debtsInputs() const;
    PosStationSalesSectionInputs stationSalesInputs() const;
    PosKitchenVoidsSectionInputs kitchenVoidsInputs() const;

private:
    QCoro::Task<void> loadInvoicesReport(QString from, QString to, quint64 rangeGeneration);
    // The range's invoices asked again, for the range on show.
    QCoro::Task<void> retryRangeInvoices();
    bool mayReport() const;
    bool refusedForRegister(bool silent);
    bool registerFilterLocked() const;
    bool allowAllRegisters() const;
    bool showRegisterFilter() const;
    bool marketPos() const { return m_ctx.marketPos(); }
    DailyReportView activeDailyView() const;
    std::pair<std::optional<QString>, std::optional<QString>> rangeQuery() const;
    QString displayCurrencySymbol() const;
    QString displayBaseCurrencyName() const;
    ReportMoneyFormatter moneyFormatter() const;
    PosPeriodFilterInputs filterInputs(bool loading, const QString &periodLabel) const;
    void notifyReports() { m_ctx.notify(); }
    void run(QCoro::Task<void> task) { PosSettingsPageContext::run(std::move(task)); }
    void snack(const QString &text) const { m_ctx.snack(text); }
    void failureSnack(const std::exception_ptr &error) const { m_ctx.failureSnack(error); }

    // Prints (pos_settings_reports_print_reports.cpp).
    QCoro::Task<void> printDrawerOrDaily(bool drawer);
    QCoro::Task<PosReceiptLayout> reportReceiptLayout();
    void setSectionPrinting(PosSettingsNav nav, bool printing);
    // What a report section's load and print share.
    struct SectionSlot
    {
        quint64 *generation;
        bool *loadRunning;
        bool *printRunning;
        std::optional<PosReportEntity> *report;
        bool *unreadable;
        void (PosSettingsReportsController::*setBusy)(bool);
    };
    SectionSlot sectionSlot(PosSettingsNav nav);
    // Maps a section's answer as its section will, and keeps it when it reads. One that does not
    // read (an id, a quantity, an amount or a count outside the rules) is refused at its load: the
    // section shows the error in place of its figures (and has nothing to print), and the failure
    // is returned to be told like any failed load, never drawn as an empty report.
    std::exception_ptr takeSectionAnswer(PosSettingsNav nav, const PosReportEntity &answer);
    QCoro::Task<void> runSectionPrint(PosSettingsNav nav, std::function<QCoro::Task<bool>()> print, QString sent);

    const PosSettingsPageContext m_ctx;
    PosSettingsReportsController *const m_controller;

    ReportsMode m_reportsMode = ReportsMode::shift;
    QDate m_rangeFrom;
    QDate m_rangeTo;
    QString m_shiftStart = QStringLiteral("00:00");
    QString m_shiftEnd = QStringLiteral("23:59");
    QString m_baseCurrency = QStringLiteral("IQD");
    QString m_currencySymbol = QStringLiteral("د.ع");
    QString m_baseCurrencyName;
    QList<PosRegisterInfo> m_registers;
    std::optional<qint64> m_reportRegisterId;
    std::optional<qint64> m_boundRegisterId;
    std::optional<DailyReportView> m_dailyView;
    std::optional<InvoicesReportView> m_shiftInvoices;
    std::optional<RangeReportView> m_rangeView;
    std::optional<InvoicesReportView> m_rangeInvoices;
    // The range on show, its invoices on their way or the failure of their load.
    std::pair<QString, QString> m_rangeInvoicesQuery;
    bool m_rangeInvoicesLoading = false;
    std::exception_ptr m_rangeInvoicesFailure;
    std::optional<PosReportEntity> m_debtsReport;
    std::optional<PosReportEntity> m_kitchenVoidsReport;
    std::optional<PosReportEntity> m_stationSalesReport;
    // The newest answer of the shift or of the range does not read.
    bool m_shiftUnreadable = false;
    bool m_rangeUnreadable = false;
    bool m_debtsUnreadable = false;
    bool m_kitchenVoidsUnreadable = false;
    bool m_stationSalesUnreadable = false;

    // Overlapping loads of one kind: only the newest stores its answer and ends the busy state.
    quint64 m_registersGeneration = 0;
    quint64 m_shiftGeneration = 0;
    quint64 m_rangeGeneration = 0;
    quint64 m_debtsGeneration = 0;
    quint64 m_stationSalesGeneration = 0;
    quint64 m_kitchenVoidsGeneration = 0;
    // Loading and printing share a section's busy flag.
    bool m_debtsLoadRunning = false;
    bool m_stationSalesLoadRunning = false;
    bool m_stationSalesPrintRunning = false;
    bool m_kitchenVoidsLoadRunning = false;
    bool m_kitchenVoidsPrintRunning = false;
    bool m_dailyPrintRunning = false;
};
