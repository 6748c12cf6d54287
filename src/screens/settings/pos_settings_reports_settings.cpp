// The settings load the screen's pages share: market mode, the registers, the restaurant
// settings (the shift-and-tax form and the reports' shift and currency) and the shift's reports.
#include "screens/settings/pos_settings_reports_screen.h"

#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "util/pos_network_errors.h"

namespace {

const QString settingsFormRight = QStringLiteral("pos.settings");
const QString settingsFormReportsRight = QStringLiteral("pos.reports");

} // namespace

QCoro::Task<void> PosSettingsReportsScreen::loadSettings()
{
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    const quint64 generation = ++m_settingsGeneration;
    m_controller->setLoading(true);
    m_controller->setError(std::nullopt);

    // Market mode and the registers; a failure here leaves both as they were.
    try {
        const PosMenuCatalogEntity menu = co_await repos->cachedQueries.getMenuCatalog();
        if (!self)
            co_return;
        const bool market = menu.marketPos();
        if (generation == m_settingsGeneration && market != m_marketPos) {
            m_marketPos = market;
            if (m_marketPos && m_nav == PosSettingsNav::itemNotes)
                m_nav = PosSettingsNavRules::marketCorrection(m_perms);
            notifyReports();
        }
        co_await m_reports->syncRegisters();
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
    }
    if (!m_registersSyncedOnce) {
        m_registersSyncedOnce = true;
        emit firstRegisterSyncEnded();
    }

    bool failed = false;
    if (m_perms.hasExplicit(settingsFormRight)) {
        try {
            const PosSettingsEntity settings = co_await repos->cachedQueries.getPosSettings(true);
            if (!self)
                co_return;
            // An older load that answers late changes nothing: the newest one fills the form.
            if (generation == m_settingsGeneration)
                applySettingsForm(settings);
        } catch (...) {
            if (!self)
                co_return;
            failed = true;
            if (generation == m_settingsGeneration)
                m_controller->setError(PosNetworkErrors::friendlyMessage(std::current_exception()));
        }
    }
    if (!failed && generation == m_settingsGeneration && m_perms.hasExplicit(settingsFormReportsRight)) {
        co_await m_reports->refreshShiftReports(true);
        if (!self)
            co_return;
    }
    if (generation == m_settingsGeneration)
        m_controller->setLoading(false);
}

void PosSettingsReportsScreen::applySettingsForm(const PosSettingsEntity &settings)
{
    // Read whole before anything is written, so that an answer that cannot be read leaves the form
    // as it was.
    const PosSettingsFormView view = PosSettingsMapper::fromEntity(settings);
    const Json summary = settings.summaryRaw();
    std::optional<DailyReportView> daily;
    if (!summary.is_null())
        daily = ReportMapper::dailyReportFromSummary(summary);

    m_shiftTax->apply(view);
    m_reports->takeSettings(view.shiftStart, view.shiftEnd, view.baseCurrency, view.currencySymbol,
                            view.baseCurrencyName.isEmpty() ? view.currencySymbol : view.baseCurrencyName, daily);
    notifyReports();
}
