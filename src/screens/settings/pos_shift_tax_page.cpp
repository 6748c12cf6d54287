// The shift-and-tax page: the form filled from the settings, its save, and the time picker.
#include "screens/settings/pos_shift_tax_page.h"

#include "data/pos_repositories.h"
#include "domain/mappers/pos_settings_mapper.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/shift_time_picker_dialog.h"
#include "widgets/pos_editable_text.h"

#include <QLocale>
#include <QPointer>
#include <QStackedWidget>

namespace {

// Checked twice: by saveBar to enable the button and by saveSettings before anything is sent.
const QString shiftTaxPageRight = QStringLiteral("pos.settings");

// The shortest decimal form that reads back as the same number, always with a point: 1500 is
// "1500.0", 10.5 is "10.5".
QString shiftTaxPageNumber(double value)
{
    // The 'f' format keeps large rates free of an exponent: 1000000 comes out as "1000000" and
    // leaves here as "1000000.0". QString::number ignores the user's locale, so the test for a
    // point holds in any language.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// The texts are children of the page and live as long as it does. Their starting values are
// placeholders until apply runs.
PosShiftTaxPage::PosShiftTaxPage(PosSettingsPageContext context, std::function<QCoro::Task<void>()> reloadSettings,
                                 QObject *parent)
    : QObject(parent)
    , PosSettingsPage(PosSettingsNav::shiftTax)
    , m_ctx(std::move(context))
    , m_reloadSettings(std::move(reloadSettings))
    , m_shiftStartText(new PosEditableText(QStringLiteral("00:00"), this))
    , m_shiftEndText(new PosEditableText(QStringLiteral("23:59"), this))
    , m_usdRateText(new PosEditableText(QString(), this))
    , m_eurRateText(new PosEditableText(QString(), this))
    , m_stateTaxRateText(new PosEditableText(QString(), this))
    , m_stateTaxLabelText(new PosEditableText(QString(), this))
    , m_serviceTaxRateText(new PosEditableText(QString(), this))
    , m_serviceTaxLabelText(new PosEditableText(QString(), this))
{
}

PosEditableText *PosShiftTaxPage::rateText(const QString &code) const
{
    for (const auto &[c, text] : m_rateTexts)
        if (c == code)
            return text;
    return nullptr;
}

PosEditableText *PosShiftTaxPage::ensureRateText(const QString &code)
{
    // One text per code, reused on later loads, so a section already holding the pointer sees the
    // new rate.
    if (PosEditableText *known = rateText(code))
        return known;
    auto *text = new PosEditableText(QString(), this);
    m_rateTexts.append({code, text});
    return text;
}

void PosShiftTaxPage::apply(const PosSettingsFormView &view)
{
    m_shiftStartText->setText(view.shiftStart);
    m_shiftEndText->setText(view.shiftEnd);
    // A rate the settings lack empties the field instead of showing zero.
    m_usdRateText->setText(view.usdRate ? shiftTaxPageNumber(*view.usdRate) : QString());
    m_eurRateText->setText(view.eurRate ? shiftTaxPageNumber(*view.eurRate) : QString());
    m_baseCurrency = view.baseCurrency;
    m_exchangeCurrencies = view.exchangeCurrencies;
    // Runs after the fixed fields are filled, so a listed rate wins: with usdRate 1300 and a
    // listed USD of 1310, both dollar texts end as "1310.0". Texts of codes no longer listed stay
    // in m_rateTexts, but a save skips them.
    for (const ExchangeCurrencyView &currency : view.exchangeCurrencies) {
        const QString rate = shiftTaxPageNumber(currency.rate);
        ensureRateText(currency.code)->setText(rate);
        if (currency.code == QLatin1String("USD"))
            m_usdRateText->setText(rate);
        else if (currency.code == QLatin1String("EUR"))
            m_eurRateText->setText(rate);
    }
    m_stateTaxEnabled = view.stateTax.enabled;
    m_stateTaxRateText->setText(shiftTaxPageNumber(view.stateTax.rate));
    // A label as the restaurant keeps it: an empty one stays empty (the field shows the tax's name
    // as its hint), so that a save never writes this owner's language over it.
    m_stateTaxLabelText->setText(view.stateTax.label);
    m_serviceTaxEnabled = view.serviceTax.enabled;
    m_serviceTaxRateText->setText(shiftTaxPageNumber(view.serviceTax.rate));
    m_serviceTaxLabelText->setText(view.serviceTax.label);
    // Set last, once the whole form is filled, because it opens the way for saving.
    m_loaded = true;
}

QCoro::Task<void> PosShiftTaxPage::saveSettings()
{
    // The defaults of a form that was never loaded (00:00 to 23:59, taxes off) must never reach
    // the server.
    if (!m_ctx.perms.hasExplicit(shiftTaxPageRight) || !m_loaded || m_saveRunning)
        co_return;
    // The page can be destroyed while a request is awaited, so self is tested after each co_await
    // before any member is touched.
    QPointer<PosShiftTaxPage> self(this);
    const auto repos = m_ctx.repos;
    // Set before the first co_await, so a second call made during the save returns at the guard
    // above.
    m_saveRunning = true;
    m_ctx.controller->setSaving(true);

    // Each rate as the form shows it: an exchange currency's own field while the server lists
    // that currency, else the fixed dollar or euro field; only the listed currencies are sent.
    auto shown = [this](const QString &code) -> QString {
        for (const ExchangeCurrencyView &currency : std::as_const(m_exchangeCurrencies))
            if (currency.code == code) {
                // apply creates a text for each currency it lists, so a listed code finds its own
                // field here.
                if (PosEditableText *text = rateText(code))
                    return text->text().trimmed();
                break;
            }
        // Reached for USD or EUR when the server does not list them. With no currencies listed and
        // "1310.0" in the dollar field, usd becomes "1310.0" while rates stays empty.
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
    // The input is built before the request starts, so typing during the save does not change what
    // is sent.
    const PosSettingsUpdateInput input = PosSettingsMapper::shiftTaxInput(
        m_shiftStartText->text().trimmed(), m_shiftEndText->text().trimmed(), usd, eur, rates, m_stateTaxEnabled,
        m_stateTaxRateText->text().trimmed(), m_stateTaxLabelText->text().trimmed(), m_serviceTaxEnabled,
        m_serviceTaxRateText->text().trimmed(), m_serviceTaxLabelText->text().trimmed());

    try {
        co_await repos->useCases->commands.updatePosSettings.execute(input);
        if (!self)
            co_return;
        // Started without being awaited, so the success message does not wait for it.
        PosSettingsPageContext::run(repos->cacheInvalidation.onSettingsUpdated());
        m_ctx.snack(posL10n().t(QStringLiteral("settings.settingsSaved")));
        // Awaited while m_saveRunning is still true, so no new save can start until the reload
        // ends. If the reload throws, the failure message follows the success message.
        co_await m_reloadSettings();
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        m_ctx.failureSnack(std::current_exception());
    }
    // Reached after success and failure alike, and cleared before savingChanged so that whatever
    // it triggers can save again.
    m_saveRunning = false;
    m_ctx.savingChanged();
}

QCoro::Task<void> PosShiftTaxPage::pickTime(PosEditableText *text, std::optional<QString> title)
{
    if (!text)
        co_return;
    QPointer<PosShiftTaxPage> self(this);
    // The field gets a guard of its own, since it may go away while the dialog is open even if the
    // page remains.
    QPointer<PosEditableText> target(text);
    const QString heading = title.value_or(posL10n().t(QStringLiteral("reports.pickTime")));
    const std::optional<QString> picked = co_await ShiftTimePickerDialog::pick24(m_ctx.host, text->text(), heading);
    // Without a picked time the field keeps its text.
    if (!self || !target || !picked)
        co_return;
    target->setText(*picked);
    m_ctx.notify();
}

void PosShiftTaxPage::setStateTaxEnabled(bool enabled)
{
    // Changes only the form; the server learns of it with the next save.
    m_stateTaxEnabled = enabled;
    m_ctx.notify();
}

void PosShiftTaxPage::setServiceTaxEnabled(bool enabled)
{
    m_serviceTaxEnabled = enabled;
    m_ctx.notify();
}

PosShiftTaxSectionInputs PosShiftTaxPage::inputs() const
{
    // The texts go out as pointers, not copies, so what the user types in the section is what
    // saveSettings reads.
    PosShiftTaxSectionInputs in;
    in.settingsError = m_ctx.controller->error();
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
    // The callbacks change the page, hence the const_cast, and may outlive it, hence the guarded
    // pointer that each one tests.
    QPointer<PosShiftTaxPage> self(const_cast<PosShiftTaxPage *>(this));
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
            PosSettingsPageContext::run(self->pickTime(text, std::move(title)));
    };
    return in;
}

// The page.

bool PosShiftTaxPage::waiting() const
{
    return m_ctx.controller->loading();
}

QWidget *PosShiftTaxPage::build(QStackedWidget *stack)
{
    // Built on the first call and reused afterwards; addWidget makes the stack its owner.
    if (!m_body) {
        m_body = new PosShiftTaxSection;
        stack->addWidget(m_body);
    }
    return m_body;
}

void PosShiftTaxPage::show(QWidget *)
{
    // Needs build to have run first, as it uses m_body and not the widget passed in.
    m_body->setInputs(inputs());
}

std::optional<PosSettingsPage::SaveBar> PosShiftTaxPage::saveBar() const
{
    // Busy comes from the controller's saving flag, which saveSettings raises, and it switches the
    // label as well as disabling the button.
    const bool busy = m_ctx.controller->saving();
    // Nothing to save over until the settings have been read.
    return SaveBar{posL10n().t(busy ? QStringLiteral("settings.saving") : QStringLiteral("settings.saveSettings")), busy,
                   !busy && m_loaded && m_ctx.perms.hasExplicit(shiftTaxPageRight)};
}

QCoro::Task<void> PosShiftTaxPage::save()
{
    return saveSettings();
}

QCoro::Task<void> PosShiftTaxPage::reload()
{
    // The same callback that refills the form after a save.
    return m_reloadSettings();
}

#include "moc_pos_shift_tax_page.cpp"
