#pragma once

#include "domain/entities/pos_register_info.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/view_models/pos_report_views.h"
#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_report_printer_port.h"
#include "screens/settings/pos_settings_nav.h"
#include "screens/settings/pos_app_orders_history_section.h"
#include "screens/settings/pos_report_sections.h"
#include "screens/settings/pos_reports_section.h"
#include "screens/settings/pos_settings_sections.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PosEditableText;
class PosLanguageButton;
class PosProgressRing;
class PosRepositories;
class PosSaveFooter;
class PosSettingsEntity;
class PosSettingsReportsController;
class PosSidebarTile;
class PosStyledButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The page on which owners and permitted staff read and print reports and edit the restaurant's
// settings: a sidebar (a chip bar below 760 logical pixels of its own width) with the sections
// the user's rights allow, and the chosen section with its header and save bar. It keeps the
// report state (period, range, register, the answers) and the shift-and-tax form, loads and
// saves them, and prints the reports. Every action checks the user's rights again when it starts.
class PosSettingsReportsScreen : public QWidget
{
    Q_OBJECT

public:
    enum class ReportsMode { shift, range };

    struct Options
    {
        // Today's local date (the range's end, the date fields' upper bound).
        std::function<QDate()> today;
        // The printing service; the terminal's own when not given.
        std::optional<PosReportPrinterPort> printer;
    };

    PosSettingsReportsScreen(std::shared_ptr<const PosRepositories> repositories, PosPermissions permissions,
                             QWidget *parent = nullptr, Options options = {});
    ~PosSettingsReportsScreen() override;

    PosSettingsReportsController *controller() const { return m_controller; }
    const PosPermissions &permissions() const { return m_perms; }
    std::optional<PosSettingsNav> nav() const { return m_nav; }
    bool marketPos() const { return m_marketPos; }
    bool isNarrow() const { return m_narrow; }

    // Navigation and the settings.
    QCoro::Task<void> selectNav(PosSettingsNav nav);
    // The refresh button: the section's report, else the settings.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadSettings();
    // Refused (nothing sent) without "pos.settings" as such, before a settings load has succeeded
    // and while a save runs.
    QCoro::Task<void> saveSettings();
    QCoro::Task<void> pickTime(PosEditableText *text, std::optional<QString> title = std::nullopt);
    void setStateTaxEnabled(bool enabled);
    void setServiceTaxEnabled(bool enabled);
    bool settingsLoaded() const { return m_settingsLoaded; }

    // The print configuration: loaded the first time a print section is shown (after the first
    // register sync, so that the terminal's own cashier printer is known), saved by the footer.
    PosPrintConfigStore *printStore() const { return m_print.get(); }
    QCoro::Task<void> ensurePrintLoaded();
    // Refused (nothing sent) without "pos.settings" as such and while a save runs.
    QCoro::Task<void> savePrint();
    std::optional<qint64> openCategoryId() const { return m_openCategoryId; }
    QWidget *openSectionTile() const { return m_openSectionTile; }
    void openCategory(qint64 id);
    void closeCategory();
    // True when the restaurant has registers or this terminal is bound to one.
    bool useLocalCashierPrinter() const;

    // Reports. Every load and print needs "pos.reports" as such; in market mode a user who is not
    // the owner reports on the terminal's register only, and nothing is sent without one.
    QCoro::Task<void> refreshShiftReports(bool silent = false);
    QCoro::Task<void> loadRangeReport();
    QCoro::Task<void> loadDebtsReport(std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt);
    QCoro::Task<void> loadStationSalesReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt);
    QCoro::Task<void> loadKitchenVoidsReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt);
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

    // The shift-and-tax form.
    PosEditableText *shiftStartText() const { return m_shiftStartText; }
    PosEditableText *shiftEndText() const { return m_shiftEndText; }
    PosEditableText *usdRateText() const { return m_usdRateText; }
    PosEditableText *eurRateText() const { return m_eurRateText; }
    PosEditableText *stateTaxRateText() const { return m_stateTaxRateText; }
    PosEditableText *stateTaxLabelText() const { return m_stateTaxLabelText; }
    PosEditableText *serviceTaxRateText() const { return m_serviceTaxRateText; }
    PosEditableText *serviceTaxLabelText() const { return m_serviceTaxLabelText; }
    // The rate text kept for a currency code; none when none was ever loaded.
    PosEditableText *rateText(const QString &code) const;
    const QList<ExchangeCurrencyView> &exchangeCurrencies() const { return m_exchangeCurrencies; }

    // The page's parts, as drawn now.
    QWidget *sidebar() const { return m_sidebar; }
    QWidget *compactBar() const { return m_compactBar; }
    // The sidebar's tiles and group labels in their order, and the section of each tile.
    QList<std::pair<PosSettingsNav, PosSidebarTile *>> sidebarTiles() const { return m_tiles; }
    QList<QLabel *> sidebarGroupLabels() const { return m_groupLabels; }
    QList<std::pair<PosSettingsNav, PosStyledButton *>> navChips() const { return m_chips; }
    QToolButton *backButton() const;
    QToolButton *refreshButton() const { return m_refreshButton; }
    PosLanguageButton *languageButton() const;
    QFrame *pageHeader() const { return m_pageHeader; }
    PosSaveFooter *footer() const { return m_footer; }
    PosProgressRing *loadingRing() const { return m_ring; }
    // The body shown in the main area; none while the ring or the empty page shows.
    QWidget *currentBody() const;
    template<typename T>
    T *section() const
    {
        return qobject_cast<T *>(currentBody());
    }

signals:
    // The page was brought up to date with the state (once per turn at most).
    void refreshed();
    // The first settings load has read the registers (or failed to).
    void firstRegisterSyncEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Frame (pos_settings_reports_screen.cpp).
    void buildFrame();
    void refreshPage();
    void applyNarrow();
    void refreshSidebar();
    void refreshChips();
    void refreshMain();
    QWidget *bodyFor(PosSettingsNav nav);
    void refreshBody(QWidget *body);
    QString navLabel(PosSettingsNav nav) const;
    QString navSubtitle(PosSettingsNav nav) const;
    void snack(const QString &text);
    void failureSnack(const std::exception_ptr &error);
    void notifyReports();
    void goBack();
    void onLocaleChanged();
    void run(QCoro::Task<void> task);

    // Settings (pos_settings_reports_settings.cpp).
    void applySettingsForm(const PosSettingsEntity &settings);
    PosEditableText *ensureRateText(const QString &code);
    PosShiftTaxSectionInputs shiftTaxInputs() const;

    // Print (pos_settings_reports_print.cpp).
    bool printNav() const;
    QWidget *printBodyFor(PosSettingsNav nav);
    bool refreshPrintBody(QWidget *body);
    QString openCategoryTitle() const;
    QToolButton *headerBackButton();
    void addOpenSectionGroup();

    // Reports (pos_settings_reports_reports.cpp).
    QCoro::Task<void> syncReportRegisters();
    QCoro::Task<void> loadInvoicesReport(QString from, QString to, quint64 rangeGeneration);
    QCoro::Task<void> printDrawerOrDaily(bool drawer);
    QCoro::Task<PosReceiptLayout> reportReceiptLayout();
    bool mayReport() const;
    bool refusedForRegister(bool silent);
    bool registerFilterLocked() const;
    bool allowAllRegisters() const;
    bool showRegisterFilter() const;
    DailyReportView activeDailyView() const;
    std::pair<std::optional<QString>, std::optional<QString>> rangeQuery() const;
    QString displayCurrencySymbol() const;
    QString displayBaseCurrencyName() const;
    ReportMoneyFormatter moneyFormatter() const;
    PosPeriodFilterInputs filterInputs(bool loading, const QString &periodLabel) const;
    PosReportsSectionInputs reportsInputs() const;
    PosDebtsSectionInputs debtsInputs() const;
    PosStationSalesSectionInputs stationSalesInputs() const;
    PosKitchenVoidsSectionInputs kitchenVoidsInputs() const;
    // The section's own load with the period given (none: without dates).
    QCoro::Task<void> loadSection(PosSettingsNav nav, std::optional<QString> from, std::optional<QString> to);
    void setSectionPrinting(PosSettingsNav nav, bool printing);
    // What a report section's load and print share.
    struct SectionSlot
    {
        quint64 *generation;
        bool *loadRunning;
        bool *printRunning;
        std::optional<PosReportEntity> *report;
        void (PosSettingsReportsController::*setBusy)(bool);
    };
    SectionSlot sectionSlot(PosSettingsNav nav);
    QCoro::Task<void> runSectionPrint(PosSettingsNav nav, std::function<QCoro::Task<bool>()> print, QString sent);

    const std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    const std::function<QDate()> m_today;
    const PosReportPrinterPort m_printer;
    PosSettingsReportsController *m_controller;
    std::optional<PosSettingsNav> m_nav;
    bool m_marketPos = false;
    bool m_narrow = false;
    bool m_settingsLoaded = false;

    // The shift-and-tax form.
    PosEditableText *m_shiftStartText;
    PosEditableText *m_shiftEndText;
    PosEditableText *m_usdRateText;
    PosEditableText *m_eurRateText;
    PosEditableText *m_stateTaxRateText;
    PosEditableText *m_stateTaxLabelText;
    PosEditableText *m_serviceTaxRateText;
    PosEditableText *m_serviceTaxLabelText;
    QList<std::pair<QString, PosEditableText *>> m_rateTexts;
    QList<ExchangeCurrencyView> m_exchangeCurrencies;
    QString m_baseCurrency = QStringLiteral("IQD");
    bool m_stateTaxEnabled = false;
    bool m_serviceTaxEnabled = false;
    QString m_currencySymbol = QStringLiteral("د.ع");
    QString m_baseCurrencyName;
    bool m_saveRunning = false;
    bool m_dailyPrintRunning = false;

    // Reports.
    ReportsMode m_reportsMode = ReportsMode::shift;
    QDate m_rangeFrom;
    QDate m_rangeTo;
    QString m_shiftStart = QStringLiteral("00:00");
    QString m_shiftEnd = QStringLiteral("23:59");
    QList<PosRegisterInfo> m_registers;
    std::optional<qint64> m_reportRegisterId;
    std::optional<qint64> m_boundRegisterId;
    std::optional<DailyReportView> m_dailyView;
    std::optional<InvoicesReportView> m_shiftInvoices;
    std::optional<RangeReportView> m_rangeView;
    std::optional<InvoicesReportView> m_rangeInvoices;
    std::optional<PosReportEntity> m_debtsReport;
    std::optional<PosReportEntity> m_kitchenVoidsReport;
    std::optional<PosReportEntity> m_stationSalesReport;

    // Overlapping loads of one kind: only the newest stores its answer and ends the busy state.
    quint64 m_settingsGeneration = 0;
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

    // The page.
    QBoxLayout *m_root = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_sidebarEdge = nullptr;
    QVBoxLayout *m_sidebarNav = nullptr;
    QLabel *m_sidebarTitle = nullptr;
    QToolButton *m_sidebarBack = nullptr;
    QToolButton *m_refreshButton = nullptr;
    PosLanguageButton *m_sidebarLanguage = nullptr;
    QWidget *m_compactBar = nullptr;
    QLabel *m_compactTitle = nullptr;
    QToolButton *m_compactBack = nullptr;
    PosLanguageButton *m_compactLanguage = nullptr;
    QWidget *m_chipRow = nullptr;
    QBoxLayout *m_chipLayout = nullptr;
    QList<std::pair<PosSettingsNav, PosSidebarTile *>> m_tiles;
    QList<QLabel *> m_groupLabels;
    QList<std::pair<PosSettingsNav, PosStyledButton *>> m_chips;
    QString m_sidebarSignature;
    QString m_chipsSignature;
    QStackedWidget *m_main = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_ringPage = nullptr;
    PosProgressRing *m_ring = nullptr;
    QWidget *m_contentPage = nullptr;
    QFrame *m_pageHeader = nullptr;
    QHash<int, QFrame *> m_headerByNav;
    QStackedWidget *m_bodies = nullptr;
    QHash<int, QWidget *> m_bodyByNav;
    QWidget *m_reportsError = nullptr;
    QString m_reportsErrorText;
    QWidget *m_sectionRing = nullptr;
    PosSaveFooter *m_footer = nullptr;
    QPointer<PosAppOrdersHistorySection> m_history;

    // Print.
    std::unique_ptr<PosPrintConfigStore> m_print;
    std::optional<qint64> m_openCategoryId;
    bool m_registersSyncedOnce = false;
    QPointer<PosPrintCategoryItemsSection> m_openCategoryBody;
    QPointer<QWidget> m_openSectionTile;
};
