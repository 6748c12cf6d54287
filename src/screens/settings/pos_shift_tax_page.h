#pragma once

#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_settings_page.h"
#include "screens/settings/pos_settings_page_context.h"
#include "screens/settings/pos_shift_tax_section.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class PosEditableText;
class PosSettingsEntity;

// The shift-and-tax page: the form's texts (kept while the screen lives, so that what the user
// typed survives a switch), filled by the settings load and saved by the save bar.
class PosShiftTaxPage : public QObject, public PosSettingsPage
{
    Q_OBJECT

public:
    // reloadSettings: the screen's settings load, run again after a save.
    PosShiftTaxPage(PosSettingsPageContext context, std::function<QCoro::Task<void>()> reloadSettings,
                    QObject *parent = nullptr);

    // Fills the form from a settings answer already read whole.
    void apply(const PosSettingsFormView &view);
    bool loaded() const { return m_loaded; }
    bool saving() const { return m_saveRunning; }
    // Refused (nothing sent) without "pos.settings" as such, before a settings load has succeeded
    // and while a save runs.
    QCoro::Task<void> saveSettings();
    QCoro::Task<void> pickTime(PosEditableText *text, std::optional<QString> title = std::nullopt);
    void setStateTaxEnabled(bool enabled);
    void setServiceTaxEnabled(bool enabled);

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

    // The page.
    bool waiting() const override;
    QWidget *build(QStackedWidget *stack) override;
    void show(QWidget *body) override;
    std::optional<SaveBar> saveBar() const override;
    QCoro::Task<void> save() override;
    QCoro::Task<void> reload() override;

private:
    PosEditableText *ensureRateText(const QString &code);
    PosShiftTaxSectionInputs inputs() const;

    const PosSettingsPageContext m_ctx;
    const std::function<QCoro::Task<void>()> m_reloadSettings;
    PosShiftTaxSection *m_body = nullptr;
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
    bool m_loaded = false;
    bool m_saveRunning = false;
};
