// The restaurant settings of the settings and reports screen: loading them into the shift-and-tax
// form, saving the form, and the time picker.
#include "screens/settings/pos_settings_reports_screen.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/shift_time_picker_dialog.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_editable_text.h"

#include <QLocale>

namespace {

const QString settingsFormRight = QStringLiteral("pos.settings");
const QString settingsFormReportsRight = QStringLiteral("pos.reports");

// The shortest decimal form that reads back as the same number, always with a point: 1500 is
// "1500.0", 10.5 is "10.5".
QString settingsFormNumber(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

PosEditableText *PosSettingsReportsScreen::rateText(const QString &code) const
{
    for (const auto &[c, text] : m_rateTexts)
        if (c == code)
            return text;
    return nullptr;
}

PosEditableText *PosSettingsReportsScreen::ensureRateText(const QString &code)
{
    if (PosEditableText *known = rateText(code))
        return known;
    auto *text = new PosEditableText(QString(), this);
    m_rateTexts.append({code, text});
    return text;
}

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
            if (m_nav && !PosSettingsNavRules::allowed(*m_nav, m_perms, m_marketPos))
                m_nav = PosSettingsNavRules::startSection(m_perms, m_marketPos);
            notifyReports();
        }
        co_await syncReportRegisters();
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
        co_await refreshShiftReports(true);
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
    const PosL10n &l10n = posL10n();

    m_shiftStart = view.shiftStart;
    m_shiftEnd = view.shiftEnd;
    m_shiftStartText->setText(view.shiftStart);
    m_shiftEndText->setText(view.shiftEnd);
    m_usdRateText->setText(view.usdRate ? settingsFormNumber(*view.usdRate) : QString());
    m_eurRateText->setText(view.eurRate ? settingsFormNumber(*view.eurRate) : QString());
    m_baseCurrency = view.baseCurrency;
    m_baseCurrencyName = view.baseCurrencyName.isEmpty() ? view.currencySymbol : view.baseCurrencyName;
    m_exchangeCurrencies = view.exchangeCurrencies;
    for (const ExchangeCurrencyView &currency : view.exchangeCurrencies) {
        const QString rate = settingsFormNumber(currency.rate);
        ensureRateText(currency.code)->setText(rate);
        if (currency.code == QLatin1String("USD"))
            m_usdRateText->setText(rate);
        else if (currency.code == QLatin1String("EUR"))
            m_eurRateText->setText(rate);
    }
    m_currencySymbol = view.currencySymbol;
    m_stateTaxEnabled = view.stateTax.enabled;
    m_stateTaxRateText->setText(settingsFormNumber(view.stateTax.rate));
    m_stateTaxLabelText->setText(view.stateTax.label.isEmpty() ? l10n.t(QStringLiteral("settings.taxStateDefault"))
                                                               : view.stateTax.label);
    m_serviceTaxEnabled = view.serviceTax.enabled;
    m_serviceTaxRateText->setText(settingsFormNumber(view.serviceTax.rate));
    m_serviceTaxLabelText->setText(view.serviceTax.label.isEmpty()
                                       ? l10n.t(QStringLiteral("settings.taxServiceDefault"))
                                       : view.serviceTax.label);
    if (daily)
        m_dailyView = daily;
    m_settingsLoaded = true;
    notifyReports();
}

QCoro::Task<void> PosSettingsReportsScreen::saveSettings()
{
    // The defaults of a form that was never loaded (00:00 to 23:59, taxes off) must never reach
    // the server.
    if (!m_perms.hasExplicit(settingsFormRight) || !m_settingsLoaded || m_saveRunning)
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    m_saveRunning = true;
    m_controller->setSaving(true);

    // Each rate as the form shows it: an exchange currency's own field while the server lists
    // that currency, else the fixed dollar or euro field; only the listed currencies are sent.
    auto shown = [this](const QString &code) -> QString {
        for (const ExchangeCurrencyView &currency : std::as_const(m_exchangeCurrencies))
            if (currency.code == code) {
                if (PosEditableText *text = rateText(code))
                    return text->text().trimmed();
                break;
            }
        return (code == QLatin1String("EUR") ? m_eurRateText : m_usdRateText)->text().trimmed();
    };
    const QString usd = shown(QStringLiteral("USD"));
    const QString eur = shown(QStringLiteral("EUR"));
    QList<std::pair<QString, QString>> rates;
    for (const ExchangeCurrencyView &currency : std::as_const(m_exchangeCurrencies)) {
        if (currency.code == QLatin1String("USD"))
            rates.append({currency.code, usd});
        else if (currency.code == QLatin1String("EUR"))
            rates.append({currency.code, eur});
        else
            rates.append({currency.code, shown(currency.code)});
    }
    const PosSettingsUpdateInput input = PosSettingsMapper::shiftTaxInput(
        m_shiftStartText->text().trimmed(), m_shiftEndText->text().trimmed(), usd, eur, rates, m_stateTaxEnabled,
        m_stateTaxRateText->text().trimmed(), m_stateTaxLabelText->text().trimmed(), m_serviceTaxEnabled,
        m_serviceTaxRateText->text().trimmed(), m_serviceTaxLabelText->text().trimmed());

    try {
        co_await repos->useCases->commands.updatePosSettings.execute(input);
        if (!self)
            co_return;
        posRunDetached(repos->cacheInvalidation.onSettingsUpdated(), QStringLiteral("PosSettingsReportsScreen: "));
        snack(posL10n().t(QStringLiteral("settings.settingsSaved")));
        co_await loadSettings();
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        failureSnack(std::current_exception());
    }
    m_saveRunning = false;
    m_controller->setSaving(m_saveRunning || m_dailyPrintRunning);
}

QCoro::Task<void> PosSettingsReportsScreen::pickTime(PosEditableText *text, std::optional<QString> title)
{
    if (!text)
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    QPointer<PosEditableText> target(text);
    const QString heading = title.value_or(posL10n().t(QStringLiteral("reports.pickTime")));
    const std::optional<QString> picked = co_await ShiftTimePickerDialog::pick24(this, text->text(), heading);
    if (!self || !target || !picked)
        co_return;
    target->setText(*picked);
    notifyReports();
}

void PosSettingsReportsScreen::setStateTaxEnabled(bool enabled)
{
    m_stateTaxEnabled = enabled;
    notifyReports();
}

void PosSettingsReportsScreen::setServiceTaxEnabled(bool enabled)
{
    m_serviceTaxEnabled = enabled;
    notifyReports();
}

PosShiftTaxSectionInputs PosSettingsReportsScreen::shiftTaxInputs() const
{
    PosShiftTaxSectionInputs in;
    in.settingsError = m_controller->error();
    in.shiftStart = m_shiftStartText;
    in.shiftEnd = m_shiftEndText;
    in.usdRate = m_usdRateText;
    in.eurRate = m_eurRateText;
    in.exchangeCurrencies = m_exchangeCurrencies;
    in.rateTexts = m_rateTexts;
    in.baseCurrency = m_baseCurrency;
    in.stateTaxEnabled = m_stateTaxEnabled;
    in.serviceTaxEnabled = m_serviceTaxEnabled;
    in.stateTaxLabel = m_stateTaxLabelText;
    in.stateTaxRate = m_stateTaxRateText;
    in.serviceTaxLabel = m_serviceTaxLabelText;
    in.serviceTaxRate = m_serviceTaxRateText;
    QPointer<PosSettingsReportsScreen> self(const_cast<PosSettingsReportsScreen *>(this));
    in.onStateTaxChanged = [self](bool on) {
        if (self)
            self->setStateTaxEnabled(on);
    };
    in.onServiceTaxChanged = [self](bool on) {
        if (self)
            self->setServiceTaxEnabled(on);
    };
    in.onPickTime = [self](PosEditableText *text, std::optional<QString> title) {
        if (self)
            self->run(self->pickTime(text, std::move(title)));
    };
    return in;
}
