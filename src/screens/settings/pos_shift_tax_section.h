#pragma once

#include "domain/view_models/pos_settings_form_view.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class PosEditableText;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

struct PosShiftTaxSectionInputs
{
    std::optional<QString> settingsError;
    PosEditableText *shiftStart = nullptr;
    PosEditableText *shiftEnd = nullptr;
    PosEditableText *usdRate = nullptr;
    PosEditableText *eurRate = nullptr;
    QList<ExchangeCurrencyView> exchangeCurrencies;
    // One rate text per currency code, in the order they were first loaded.
    QList<std::pair<QString, PosEditableText *>> rateTexts;
    QString baseCurrency;
    bool stateTaxEnabled = false;
    bool serviceTaxEnabled = false;
    PosEditableText *stateTaxLabel = nullptr;
    PosEditableText *stateTaxRate = nullptr;
    PosEditableText *serviceTaxLabel = nullptr;
    PosEditableText *serviceTaxRate = nullptr;
    std::function<void(bool)> onStateTaxChanged;
    std::function<void(bool)> onServiceTaxChanged;
    // The text to write the picked time into, and the picker's title (none: "reports.pickTime").
    std::function<void(PosEditableText *, std::optional<QString>)> onPickTime;
};

// Shift times, exchange rates and the two taxes, each field bound to the screen's text. The panels
// and the tax cards stand side by side from 760 logical pixels of form width, else one under the
// other. Nothing here is built again while the user types.
class PosShiftTaxSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sideBySideWidth = 760;

    explicit PosShiftTaxSection(QWidget *parent = nullptr);
    void setInputs(const PosShiftTaxSectionInputs &inputs);
    const PosShiftTaxSectionInputs &inputs() const { return m_inputs; }

    // The rate field shown for a currency code ("USD", "EUR" or another exchange currency), or
    // the fixed dollar and euro fields while no exchange currency is configured; none when the
    // code has no field.
    QWidget *rateField(const QString &code) const;
    QPushButton *timeTile(bool start) const { return start ? m_startTile : m_endTile; }
    // The 12-hour time a tile shows.
    QString timeTileText(bool start) const;
    QWidget *shiftPanel() const { return m_shiftPanel; }
    QWidget *ratesPanel() const { return m_ratesPanel; }
    QWidget *taxCard(bool state) const { return state ? m_stateCard : m_serviceCard; }
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildRates();
    void applyTexts();
    void arrange();
    QWidget *buildTaxCard(bool state);

    PosShiftTaxSectionInputs m_inputs;
    QWidget *m_form;
    QWidget *m_error = nullptr;
    QVBoxLayout *m_errorHolder;
    QLabel *m_shiftLabel;
    QLabel *m_taxesLabel;
    QLabel *m_taxesHint;
    QPushButton *m_startTile;
    QPushButton *m_endTile;
    QWidget *m_shiftPanel;
    QWidget *m_shiftMetrics = nullptr;
    QVBoxLayout *m_shiftColumn;
    QString m_metricsSignature;
    QWidget *m_ratesPanel;
    QWidget *m_rates;
    QVBoxLayout *m_ratesColumn;
    QList<std::pair<QString, QWidget *>> m_rateFields;
    QString m_ratesSignature;
    QGridLayout *m_panels;
    QGridLayout *m_taxes;
    QWidget *m_stateCard = nullptr;
    QWidget *m_serviceCard = nullptr;
    bool m_sideBySide = false;
    bool m_arranged = false;
};
