#pragma once

#include "domain/entities/pos_register_info.h"
#include "domain/entities/pos_snapshot_entity.h"
#include "domain/view_models/pos_report_views.h"
#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_report_printer_port.h"
#include "screens/settings/pos_settings_nav.h"
#include "screens/settings/pos_settings_nav_region.h"
#include "screens/settings/pos_settings_page.h"
#include "screens/settings/pos_settings_pages.h"
#include "screens/settings/pos_settings_reports_model.h"
#include "screens/settings/pos_shift_tax_page.h"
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
// the user's rights allow, and the chosen section with its header and save bar. Each section is a
// page registered by id that loads and saves its own data (pos_settings_pages.h,
// pos_shift_tax_page.h, the report pages' shared state in pos_settings_reports_model.h); the
// screen navigates, runs the settings load they share and keeps the print configuration. Every
// action checks the user's rights again when it starts.
class PosSettingsReportsScreen : public QWidget
{
    Q_OBJECT

public:
    using ReportsMode = PosSettingsReportsModel::ReportsMode;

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
    PosSettingsReportsModel *reports() const { return m_reports; }
    PosShiftTaxPage *shiftTax() const { return m_shiftTax; }

    // Navigation and the settings.
    QCoro::Task<void> selectNav(PosSettingsNav nav);
    // The refresh button: the section's report, else the settings.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadSettings();
    // Refused (nothing sent) without "pos.settings" as such, before a settings load has succeeded
    // and while a save runs.
    QCoro::Task<void> saveSettings() { return m_shiftTax->saveSettings(); }
    QCoro::Task<void> pickTime(PosEditableText *text, std::optional<QString> title = std::nullopt)
    {
        return m_shiftTax->pickTime(text, std::move(title));
    }
    void setStateTaxEnabled(bool enabled) { m_shiftTax->setStateTaxEnabled(enabled); }
    void setServiceTaxEnabled(bool enabled) { m_shiftTax->setServiceTaxEnabled(enabled); }
    bool settingsLoaded() const { return m_shiftTax->loaded(); }

    // The print configuration: loaded the first time a print section is shown (after the first
    // register sync, so that the terminal's own cashier printer is known), saved by the footer.
    PosPrintConfigStore *printStore() const { return m_print.get(); }
    QCoro::Task<void> ensurePrintLoaded();
    // Refused (nothing sent) without "pos.settings" as such and while a save runs.
    QCoro::Task<void> savePrint();
    std::optional<qint64> openCategoryId() const { return m_openCategoryId; }
    QWidget *openSectionTile() const { return m_navRegion->openSectionTile(); }
    void openCategory(qint64 id);
    void closeCategory();
    // True when the restaurant has registers or this terminal is bound to one.
    bool useLocalCashierPrinter() const;

    // Reports (the report pages' shared state).
    QCoro::Task<void> refreshShiftReports(bool silent = false) { return m_reports->refreshShiftReports(silent); }
    QCoro::Task<void> loadRangeReport() { return m_reports->loadRangeReport(); }
    QCoro::Task<void> loadDebtsReport(std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt)
    {
        return m_reports->loadDebtsReport(std::move(from), std::move(to));
    }
    QCoro::Task<void> loadStationSalesReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt)
    {
        return m_reports->loadStationSalesReport(std::move(from), std::move(to));
    }
    QCoro::Task<void> loadKitchenVoidsReport(std::optional<QString> from = std::nullopt,
                                             std::optional<QString> to = std::nullopt)
    {
        return m_reports->loadKitchenVoidsReport(std::move(from), std::move(to));
    }
    QCoro::Task<ReportInvoiceDetailView> loadInvoiceDetail(qint64 orderId) { return m_reports->loadInvoiceDetail(orderId); }
    void onReportsShiftMode() { m_reports->onReportsShiftMode(); }
    void onReportsRangeMode() { m_reports->onReportsRangeMode(); }
    void onRangeFromChanged(const QDate &day) { m_reports->onRangeFromChanged(day); }
    void onRangeToChanged(const QDate &day) { m_reports->onRangeToChanged(day); }
    void searchToday() { m_reports->searchToday(); }
    QCoro::Task<void> onReportsToday() { return m_reports->onReportsToday(); }
    QCoro::Task<void> onReportRegisterChanged(std::optional<qint64> registerId)
    {
        return m_reports->onReportRegisterChanged(registerId);
    }
    QCoro::Task<void> printDailyReport() { return m_reports->printDailyReport(); }
    QCoro::Task<void> printCashDrawerReport() { return m_reports->printCashDrawerReport(); }
    QCoro::Task<void> printStationSalesReport() { return m_reports->printStationSalesReport(); }
    QCoro::Task<void> printSingleStationSales(StationSalesStationView station)
    {
        return m_reports->printSingleStationSales(std::move(station));
    }
    QCoro::Task<void> printKitchenVoidsReport() { return m_reports->printKitchenVoidsReport(); }
    QString money(std::optional<double> amount) const { return m_reports->money(amount); }
    QString filterPeriodLabel(const std::optional<ReportPeriodView> &period) const
    {
        return m_reports->filterPeriodLabel(period);
    }
    std::optional<qint64> apiRegisterId() const { return m_reports->apiRegisterId(); }
    ReportsMode reportsMode() const { return m_reports->reportsMode(); }
    QDate rangeFrom() const { return m_reports->rangeFrom(); }
    QDate rangeTo() const { return m_reports->rangeTo(); }
    const QList<PosRegisterInfo> &registers() const { return m_reports->registers(); }
    std::optional<qint64> reportRegisterId() const { return m_reports->reportRegisterId(); }
    std::optional<qint64> boundRegisterId() const { return m_reports->boundRegisterId(); }
    const std::optional<DailyReportView> &dailyView() const { return m_reports->dailyView(); }
    const std::optional<RangeReportView> &rangeView() const { return m_reports->rangeView(); }
    const std::optional<PosReportEntity> &debtsReport() const { return m_reports->debtsReport(); }
    const std::optional<PosReportEntity> &kitchenVoidsReport() const { return m_reports->kitchenVoidsReport(); }
    const std::optional<PosReportEntity> &stationSalesReport() const { return m_reports->stationSalesReport(); }

    // The shift-and-tax form.
    PosEditableText *shiftStartText() const { return m_shiftTax->shiftStartText(); }
    PosEditableText *shiftEndText() const { return m_shiftTax->shiftEndText(); }
    PosEditableText *usdRateText() const { return m_shiftTax->usdRateText(); }
    PosEditableText *eurRateText() const { return m_shiftTax->eurRateText(); }
    PosEditableText *stateTaxRateText() const { return m_shiftTax->stateTaxRateText(); }
    PosEditableText *stateTaxLabelText() const { return m_shiftTax->stateTaxLabelText(); }
    PosEditableText *serviceTaxRateText() const { return m_shiftTax->serviceTaxRateText(); }
    PosEditableText *serviceTaxLabelText() const { return m_shiftTax->serviceTaxLabelText(); }
    // The rate text kept for a currency code; none when none was ever loaded.
    PosEditableText *rateText(const QString &code) const { return m_shiftTax->rateText(code); }
    const QList<ExchangeCurrencyView> &exchangeCurrencies() const { return m_shiftTax->exchangeCurrencies(); }

    // The page's parts, as drawn now.
    QWidget *sidebar() const { return m_navRegion->sidebar(); }
    QWidget *compactBar() const { return m_navRegion->compactBar(); }
    // The sidebar's tiles and group labels in their order, and the section of each tile.
    QList<std::pair<PosSettingsNav, PosSidebarTile *>> sidebarTiles() const { return m_navRegion->tiles(); }
    QList<QLabel *> sidebarGroupLabels() const { return m_navRegion->groupLabels(); }
    QList<std::pair<PosSettingsNav, PosStyledButton *>> navChips() const { return m_navRegion->chips(); }
    QToolButton *backButton() const;
    QToolButton *refreshButton() const { return m_navRegion->refreshButton(); }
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
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Frame (pos_settings_reports_screen.cpp).
    void buildFrame();
    void registerPages();
    PosSettingsPageContext pageContext();
    void refreshPage();
    // A tap: the two pages involved and the two tiles, nothing else, on the next turn.
    void queueSwitch();
    void switchPage();
    int footerHeight() const;
    void applyNarrow();
    void refreshMain();
    void placeFooter();
    QString navLabel(PosSettingsNav nav) const;
    QString navSubtitle(PosSettingsNav nav) const;
    void notifyReports();
    void goBack();
    void onLocaleChanged();
    void run(QCoro::Task<void> task);
    void savingChanged();

    // Settings (pos_settings_reports_settings.cpp).
    void applySettingsForm(const PosSettingsEntity &settings);

    // Print (pos_settings_reports_print.cpp).
    bool printNav() const;
    PosPrintPageHooks printHooks();
    QToolButton *headerBackButton();
    // The open menu section's name in the sidebar; none while no section is open.
    std::optional<QString> openSectionName() const;

    const std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    const std::function<QDate()> m_today;
    const PosReportPrinterPort m_printer;
    PosSettingsReportsController *m_controller;
    std::optional<PosSettingsNav> m_nav;
    bool m_marketPos = false;
    bool m_narrow = false;

    // The pages, and the state the report pages share.
    PosSettingsPageRegistry m_pages;
    PosSettingsReportsModel *m_reports = nullptr;
    PosShiftTaxPage *m_shiftTax = nullptr;
    // Counts the page's refreshes: a page shown again takes its inputs only when it moved on.
    quint64 m_revision = 0;
    bool m_switchQueued = false;
    // Overlapping settings loads: only the newest fills the form and ends the busy state.
    quint64 m_settingsGeneration = 0;
    bool m_registersSyncedOnce = false;

    // The page.
    QBoxLayout *m_root = nullptr;
    PosSettingsNavRegion *m_navRegion = nullptr;
    QStackedWidget *m_main = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_ringPage = nullptr;
    PosProgressRing *m_ring = nullptr;
    QWidget *m_contentPage = nullptr;
    QFrame *m_pageHeader = nullptr;
    QHash<int, QFrame *> m_headerByNav;
    QStackedWidget *m_bodies = nullptr;
    QWidget *m_sectionRing = nullptr;
    PosSaveFooter *m_footer = nullptr;

    // Print.
    std::unique_ptr<PosPrintConfigStore> m_print;
    std::optional<qint64> m_openCategoryId;
};
