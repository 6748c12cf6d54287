#include "screens/settings/pos_settings_sections.h"

#include "domain/services/shift_time_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_editable_text.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A scrolling white page whose column the body fills.
QVBoxLayout *sectionsScrollColumn(QWidget *body)
{
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QScrollArea *page = PosSettingsUi::settingsScrollPage(content);
    outer->addWidget(page);
    return column;
}

// A line edit inside the settings field look, two-way bound to an editable text.
QWidget *sectionsBoundField(const QString &label, const QString &hint, PosEditableText *text, QWidget *parent)
{
    auto *edit = new QLineEdit;
    edit->setText(text ? text->text() : QString());
    auto *field = new PosDecoratedField(edit, PosSettingsUi::fieldDecoration(label, hint), parent);
    // A finger's height, also where the page is short and scrolls.
    field->frame()->setMinimumHeight(44);
    if (text) {
        QObject::connect(edit, &QLineEdit::textEdited, text, &PosEditableText::setText);
        QObject::connect(text, &PosEditableText::textChanged, edit, [edit](const QString &value) {
            if (edit->text() != value)
                edit->setText(value);
        });
    }
    return field;
}

QPushButton *sectionsOutlinedButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    setPosRole(button, PosRoles::outlinedButton);
    button->setMinimumHeight(48);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction)
{
    const qsizetype blank = money.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return PosBidi::isolateAmount(money, QString(), direction);
    return PosBidi::isolateAmount(money.left(blank), money.mid(blank + 1), direction);
}

PosShiftTaxSection::PosShiftTaxSection(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = sectionsScrollColumn(this);
    m_errorHolder = new QVBoxLayout;
    column->addLayout(m_errorHolder);

    auto *times = new QWidget;
    auto *timesRow = new QHBoxLayout(times);
    timesRow->setContentsMargins(0, 0, 0, 0);
    timesRow->setSpacing(12);
    m_startTile = sectionsOutlinedButton(times);
    m_startTile->setObjectName(QStringLiteral("shiftStart"));
    m_endTile = sectionsOutlinedButton(times);
    m_endTile->setObjectName(QStringLiteral("shiftEnd"));
    timesRow->addWidget(m_startTile, 1);
    timesRow->addWidget(m_endTile, 1);
    column->addWidget(PosSettingsUi::panel(times));
    connect(m_startTile, &QPushButton::clicked, this, [this] {
        if (m_inputs.onPickTime)
            m_inputs.onPickTime(m_inputs.shiftStart, std::nullopt);
    });
    connect(m_endTile, &QPushButton::clicked, this, [this] {
        if (m_inputs.onPickTime)
            m_inputs.onPickTime(m_inputs.shiftEnd, std::nullopt);
    });

    m_rates = new QWidget;
    m_ratesColumn = new QVBoxLayout(m_rates);
    m_ratesColumn->setContentsMargins(0, 0, 0, 0);
    m_ratesColumn->setSpacing(12);
    column->addWidget(PosSettingsUi::panel(m_rates));

    auto *taxes = new QWidget;
    auto *taxesColumn = new QVBoxLayout(taxes);
    taxesColumn->setContentsMargins(0, 0, 0, 0);
    taxesColumn->setSpacing(10);
    column->addWidget(PosSettingsUi::panel(taxes));
    m_taxes = taxes;
}

void PosShiftTaxSection::setInputs(const PosShiftTaxSectionInputs &inputs)
{
    const bool first = !m_inputs.shiftStart;
    m_inputs = inputs;
    if (first) {
        // The tax switches and fields, bound once to texts that live as long as the screen.
        const PosL10n &l10n = posL10n();
        auto *taxesColumn = static_cast<QVBoxLayout *>(m_taxes->layout());
        auto addTax = [&](const QString &titleKey, PosEditableText *label, PosEditableText *rate, bool state) {
            auto *box = new QCheckBox(l10n.t(titleKey));
            box->setObjectName(state ? QStringLiteral("stateTax") : QStringLiteral("serviceTax"));
            box->setMinimumHeight(44);
            taxesColumn->addWidget(box);
            connect(box, &QCheckBox::toggled, this, [this, state](bool on) {
                const auto &handler = state ? m_inputs.onStateTaxChanged : m_inputs.onServiceTaxChanged;
                if (handler)
                    handler(on);
            });
            QWidget *labelField = sectionsBoundField(l10n.t(QStringLiteral("settings.taxReceiptLabel")), QString(), label,
                                                     m_taxes);
            labelField->setObjectName(state ? QStringLiteral("stateTaxLabel") : QStringLiteral("serviceTaxLabel"));
            QWidget *rateField = sectionsBoundField(l10n.t(QStringLiteral("settings.taxRate")),
                                                    l10n.t(QStringLiteral("settings.taxRateHint")), rate, m_taxes);
            rateField->setObjectName(state ? QStringLiteral("stateTaxRate") : QStringLiteral("serviceTaxRate"));
            taxesColumn->addWidget(labelField);
            taxesColumn->addWidget(rateField);
        };
        addTax(QStringLiteral("settings.taxState"), inputs.stateTaxLabel, inputs.stateTaxRate, true);
        addTax(QStringLiteral("settings.taxService"), inputs.serviceTaxLabel, inputs.serviceTaxRate, false);
        for (PosEditableText *time : {inputs.shiftStart, inputs.shiftEnd})
            connect(time, &PosEditableText::textChanged, this, [this] { applyTexts(); });
    }
    if (m_error) {
        delete m_error;
        m_error = nullptr;
    }
    if (inputs.settingsError) {
        m_error = PosSettingsUi::errorState(*inputs.settingsError);
        m_error->setObjectName(QStringLiteral("settingsError"));
        m_errorHolder->addWidget(m_error);
    }
    rebuildRates();
    applyTexts();
}

void PosShiftTaxSection::applyTexts()
{
    const PosL10n &l10n = posL10n();
    m_startTile->setText(l10n.t(QStringLiteral("settings.shiftStart")) + QStringLiteral(": ")
                         + PosBidi::isolateLtr(ShiftTimeFormat::to12Arabic(m_inputs.shiftStart->text(), l10n)));
    m_endTile->setText(l10n.t(QStringLiteral("settings.shiftEnd")) + QStringLiteral(": ")
                       + PosBidi::isolateLtr(ShiftTimeFormat::to12Arabic(m_inputs.shiftEnd->text(), l10n)));
    auto *state = findChild<QCheckBox *>(QStringLiteral("stateTax"));
    auto *service = findChild<QCheckBox *>(QStringLiteral("serviceTax"));
    const QSignalBlocker quietState(state);
    const QSignalBlocker quietService(service);
    state->setChecked(m_inputs.stateTaxEnabled);
    service->setChecked(m_inputs.serviceTaxEnabled);
    findChild<QWidget *>(QStringLiteral("stateTaxLabel"))->setVisible(m_inputs.stateTaxEnabled);
    findChild<QWidget *>(QStringLiteral("stateTaxRate"))->setVisible(m_inputs.stateTaxEnabled);
    findChild<QWidget *>(QStringLiteral("serviceTaxLabel"))->setVisible(m_inputs.serviceTaxEnabled);
    findChild<QWidget *>(QStringLiteral("serviceTaxRate"))->setVisible(m_inputs.serviceTaxEnabled);
}

// One field per exchange currency, or the two fixed fields when there is none; built again only
// when the list of currencies changes, so a rate being typed survives every redraw.
void PosShiftTaxSection::rebuildRates()
{
    const PosL10n &l10n = posL10n();
    QStringList parts;
    for (const ExchangeCurrencyView &c : m_inputs.exchangeCurrencies)
        parts << c.code << c.name << c.symbol;
    parts << m_inputs.baseCurrency << l10n.t(QStringLiteral("settings.usdLabel"));
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature == m_ratesSignature)
        return;
    m_ratesSignature = signature;
    for (const auto &[code, field] : std::as_const(m_rateFields))
        delete field;
    m_rateFields.clear();
    auto textFor = [this](const QString &code) -> PosEditableText * {
        for (const auto &[c, text] : std::as_const(m_inputs.rateTexts))
            if (c == code)
                return text;
        return code == QLatin1String("EUR") ? m_inputs.eurRate : m_inputs.usdRate;
    };
    if (m_inputs.exchangeCurrencies.isEmpty()) {
        m_rateFields.append({QStringLiteral("USD"),
                             sectionsBoundField(l10n.t(QStringLiteral("settings.usdLabel")) + QStringLiteral(" $"),
                                                l10n.t(QStringLiteral("settings.rateHintUsd")), m_inputs.usdRate, m_rates)});
        m_rateFields.append({QStringLiteral("EUR"),
                             sectionsBoundField(l10n.t(QStringLiteral("settings.eurLabel")) + QStringLiteral(" €"),
                                                l10n.t(QStringLiteral("settings.rateHintEur")), m_inputs.eurRate, m_rates)});
    } else {
        for (const ExchangeCurrencyView &c : m_inputs.exchangeCurrencies) {
            const QString hint = l10n.t(QStringLiteral("settings.rateToBaseHint"),
                                        {{QStringLiteral("base"), m_inputs.baseCurrency}, {QStringLiteral("code"), c.code}});
            m_rateFields.append(
                {c.code, sectionsBoundField(c.name + QStringLiteral(" (") + c.symbol + QStringLiteral(")"), hint,
                                            textFor(c.code), m_rates)});
        }
    }
    for (const auto &[code, field] : std::as_const(m_rateFields)) {
        field->setObjectName(QStringLiteral("rate_") + code);
        m_ratesColumn->addWidget(field);
    }
}

QWidget *PosShiftTaxSection::rateField(const QString &code) const
{
    for (const auto &[c, field] : m_rateFields)
        if (c == code)
            return field;
    return nullptr;
}

PosSectionPlaceholder::PosSectionPlaceholder(const QString &iconGlyph, const QString &textKey, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = sectionsScrollColumn(this);
    QFrame *empty = PosSettingsUi::emptyState(iconGlyph, QString());
    m_text = empty->findChild<QLabel *>(QStringLiteral("text"));
    column->addWidget(empty);
    PosKit::onLanguage(this, [this, textKey](const PosL10n &l10n) { m_text->setText(l10n.t(textKey)); });
}

PosDebtAccountsSection::PosDebtAccountsSection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent)
    : PosSectionPlaceholder(PosIcons::peopleOutline, QStringLiteral("settings.debtAccountsSubtitle"), parent)
    , m_repositories(std::move(repositories))
{
}

PosItemNotePresetsSection::PosItemNotePresetsSection(std::shared_ptr<const PosRepositories> repositories,
                                                     QWidget *parent)
    : PosSectionPlaceholder(PosIcons::stickyNote, QStringLiteral("settings.itemNotesSubtitle"), parent)
    , m_repositories(std::move(repositories))
{
}

PosReceiptLayoutSection::PosReceiptLayoutSection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent)
    : PosSectionPlaceholder(PosIcons::receiptLong, QStringLiteral("settings.receiptLayoutSubtitle"), parent)
    , m_repositories(std::move(repositories))
{
}

PosPrintStationsSection::PosPrintStationsSection(QWidget *parent)
    : PosSectionPlaceholder(PosIcons::print, QStringLiteral("settings.printStationsSubtitle"), parent)
{
}

void PosPrintStationsSection::setInputs(bool marketPos, bool useLocalCashierPrinter)
{
    m_marketPos = marketPos;
    m_useLocalCashierPrinter = useLocalCashierPrinter;
}

PosPrintCategoriesListSection::PosPrintCategoriesListSection(QWidget *parent)
    : PosSectionPlaceholder(PosIcons::category, QStringLiteral("settings.categoriesPickSubtitle"), parent)
{
}
