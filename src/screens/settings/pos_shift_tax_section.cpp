/*
 * Builds the settings form for shift times, exchange rates and the two taxes, and keeps it in step
 * with the inputs its owner hands over. The constructor lays out the fixed frame; the first
 * setInputs adds the tax cards, which need the texts they are bound to. After that, setInputs
 * stores the new inputs and runs rebuildRates, applyTexts and arrange, which read them from
 * m_inputs. Edits flow the other way through the bound texts and the callbacks in those inputs.
 * Signatures of what was last drawn spare the rate fields and the shift figures a rebuild when
 * nothing they show has changed.
 */
#include "screens/settings/pos_shift_tax_section.h"

#include "domain/services/shift_time_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A tappable tile: its label small, a clock, the 12-hour time large and a chevron.
QPushButton *shiftTaxTimeTile(const QString &name, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(name);
    setPosRole(tile, PosRoles::outlinedButton);
    // Enter in a dialog can click an auto-default button, which would open the time picker
    // unasked.
    tile->setAutoDefault(false);
    tile->setMinimumHeight(PosSize::taxTile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(PosPadding::chip);
    row->setSpacing(PosSpace::small);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *caption = PosKit::label(QString(), PosRoles::metricLabel, tile);
    // applyTexts finds "caption", "time" and "chevron" by these names and uses the result without
    // a null check, so a renamed label has to be renamed there too.
    caption->setObjectName(QStringLiteral("caption"));
    auto *timeLine = new QHBoxLayout;
    timeLine->setSpacing(PosSpace::snug);
    auto *clock = PosKit::label(QString(), nullptr, tile);
    clock->setPixmap(PosIcons::icon(PosIcons::schedule, posRoleColor(PosColorRole::accent)).pixmap(20, 20));
    QLabel *time = PosKit::label(QString(), PosRoles::metricValue, tile);
    time->setObjectName(QStringLiteral("time"));
    timeLine->addWidget(clock);
    timeLine->addWidget(time, 1);
    texts->addWidget(caption);
    texts->addLayout(timeLine);
    row->addLayout(texts, 1);
    auto *chevron = PosKit::label(QString(), nullptr, tile);
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron);
    // Comes last, once the labels that cover the button exist as its children.
    PosKit::passTapsThrough(tile);
    return tile;
}

// The name an empty label stands for, shown as the label field's hint: every terminal and receipt
// writes it in its own language.
QString shiftTaxDefaultName(bool state, const PosL10n &l10n)
{
    return l10n.t(state ? QStringLiteral("settings.taxStateDefault") : QStringLiteral("settings.taxServiceDefault"));
}

QString shiftTaxTwelve(const PosEditableText *text)
{
    // A missing text counts as an empty time, so this can be called without checking the pointer
    // first.
    return ShiftTimeFormat::to12Arabic(text ? text->text() : QString(), posL10n());
}

} // namespace

// Creates only what needs no inputs. Labels stay blank and the two grids stay empty until the
// first setInputs fills and places everything.
PosShiftTaxSection::PosShiftTaxSection(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    m_form = new QWidget;
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    // The left and right margins of 20 are the 40 that arrange subtracts from the widget's width;
    // change them together.
    outer->addWidget(PosSettingsUi::settingsScrollPage(m_form, QMargins(20, 16, 20, 28)));

    // An empty layout holds the first place in the column, so setInputs can show or drop the error
    // above everything without moving the other rows.
    m_errorHolder = new QVBoxLayout;
    m_errorHolder->setContentsMargins(PosPadding::none);
    column->addLayout(m_errorHolder);
    m_shiftLabel = PosSettingsUi::sectionLabel(QString());
    column->addWidget(m_shiftLabel);
    column->addSpacing(PosSpace::snug);

    auto *shift = new QWidget;
    m_shiftColumn = new QVBoxLayout(shift);
    m_shiftColumn->setContentsMargins(PosPadding::none);
    m_shiftColumn->setSpacing(PosSpace::wide);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(PosSpace::medium);
    m_startTile = shiftTaxTimeTile(QStringLiteral("shiftStart"), shift);
    m_endTile = shiftTaxTimeTile(QStringLiteral("shiftEnd"), shift);
    tiles->addWidget(m_startTile, 1);
    tiles->addWidget(m_endTile, 1);
    m_shiftColumn->addLayout(tiles);
    // The blank title and subtitle are placeholders: applyTexts finds the panel's labels by their
    // role and writes the words in the current language.
    m_shiftPanel = PosSettingsUi::panel(shift, PosPadding::card, QStringLiteral(" "), QStringLiteral(" "));
    m_shiftPanel->setObjectName(QStringLiteral("shiftPanel"));
    // The callback and the text are read from m_inputs at the moment of the tap, so a later
    // setInputs can replace them without connecting again. No title is passed, which leaves the
    // picker its default one.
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
    m_ratesColumn->setContentsMargins(PosPadding::none);
    m_ratesColumn->setSpacing(PosSpace::medium);
    m_ratesPanel = PosSettingsUi::panel(m_rates, PosPadding::card, QStringLiteral(" "), QStringLiteral(" "));
    m_ratesPanel->setObjectName(QStringLiteral("ratesPanel"));

    // Stays empty here; arrange puts the two panels into it once it knows whether they fit side by
    // side.
    m_panels = new QGridLayout;
    m_panels->setContentsMargins(PosPadding::none);
    column->addLayout(m_panels);
    column->addSpacing(PosSpace::groupGap);
    m_taxesLabel = PosSettingsUi::sectionLabel(QString());
    column->addWidget(m_taxesLabel);
    column->addSpacing(PosSpace::snug);
    m_taxesHint = PosKit::label(QString(), PosRoles::panelSubtitle, m_form);
    m_taxesHint->setObjectName(QStringLiteral("taxesHint"));
    column->addWidget(m_taxesHint);
    column->addSpacing(PosSpace::medium);
    m_taxes = new QGridLayout;
    m_taxes->setContentsMargins(PosPadding::none);
    column->addLayout(m_taxes);
    column->addStretch(1);
    // Every text of the form follows the interface language, once the form is built.
    PosKit::onLanguage(this, [this](const PosL10n &) {
        // The cards are null before the first setInputs, and applyTexts dereferences both.
        if (m_stateCard)
            applyTexts();
    });
}

// Builds the card of one tax, the state tax or the service tax, from the texts in m_inputs, so
// these have to be stored first. The object names given here are the ones applyTexts looks up
// later; what depends on the tax being on or off is left to it as well.
QWidget *PosShiftTaxSection::buildTaxCard(bool state)
{
    const PosL10n &l10n = posL10n();
    auto *card = new PosSettingsFormParts::AccentCard(m_form);
    card->setObjectName(state ? QStringLiteral("stateTaxCard") : QStringLiteral("serviceTaxCard"));
    auto *head = new QHBoxLayout;
    head->setSpacing(PosSpace::regular);
    auto *icon = PosKit::label(QString(), nullptr, card);
    icon->setObjectName(QStringLiteral("icon"));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *title = PosKit::label(l10n.t(state ? QStringLiteral("settings.taxState") : QStringLiteral("settings.taxService")),
                                  PosRoles::panelTitle, card);
    title->setObjectName(QStringLiteral("title"));
    QLabel *hint = PosKit::label(QString(), PosRoles::panelSubtitle, card);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(hint);
    head->addLayout(texts, 1);
    auto *toggle = new QCheckBox(card);
    toggle->setObjectName(state ? QStringLiteral("stateTax") : QStringLiteral("serviceTax"));
    toggle->setMinimumSize(PosTap::minimum, PosTap::minimum);
    head->addWidget(toggle, 0, Qt::AlignTop);
    card->column()->addLayout(head);
    // Only reports the change. The card's accent, its hint and its visible fields follow when the
    // owner answers with setInputs carrying the new state.
    connect(toggle, &QCheckBox::toggled, this, [this, state](bool on) {
        const auto &handler = state ? m_inputs.onStateTaxChanged : m_inputs.onServiceTaxChanged;
        if (handler)
            handler(on);
    });
    PosDecoratedField *label = PosSettingsFormParts::boundField(
        l10n.t(QStringLiteral("settings.taxReceiptLabel")), shiftTaxDefaultName(state, l10n),
        state ? m_inputs.stateTaxLabel : m_inputs.serviceTaxLabel, {}, card);
    label->setObjectName(state ? QStringLiteral("stateTaxLabel") : QStringLiteral("serviceTaxLabel"));
    PosDecoratedField *rate = PosSettingsFormParts::boundField(
        l10n.t(QStringLiteral("settings.taxRate")), l10n.t(QStringLiteral("settings.taxRateHint")),
        state ? m_inputs.stateTaxRate : m_inputs.serviceTaxRate, {}, card);
    rate->setObjectName(state ? QStringLiteral("stateTaxRate") : QStringLiteral("serviceTaxRate"));
    // The cast is unchecked and relies on boundField giving a single-line editor.
    PosSettingsFormParts::useDecimalKeyboard(static_cast<QLineEdit *>(rate->editor()));
    card->column()->addWidget(label);
    card->column()->addSpacing(PosSpace::hairline);
    card->column()->addWidget(rate);
    return card;
}

// Takes a full set of inputs and may be called as often as the owner redraws. The inputs are
// stored before anything is built, since the helpers read m_inputs and not the argument.
void PosShiftTaxSection::setInputs(const PosShiftTaxSectionInputs &inputs)
{
    // Read before the assignment below: a shift start that is still null marks the first call.
    // Callers must therefore pass a non-null one from the start, or the cards would be built again
    // on the next call.
    const bool first = !m_inputs.shiftStart;
    m_inputs = inputs;
    if (first) {
        // Bound once to texts that live as long as the screen.
        m_stateCard = buildTaxCard(true);
        m_serviceCard = buildTaxCard(false);
        // A picked time is written into its text, and this brings it to the tiles and figures
        // without a new setInputs. With the section as context, the connection ends when the
        // section goes, though the texts live on.
        for (PosEditableText *time : {inputs.shiftStart, inputs.shiftEnd})
            connect(time, &PosEditableText::textChanged, this, [this] { applyTexts(); });
    }
    // The error block is made anew on each call, so a changed message needs no comparison.
    // Deleting the widget also takes it out of the holder's layout.
    if (m_error) {
        delete m_error;
        m_error = nullptr;
    }
    if (inputs.settingsError) {
        // Above everything, with a gap of 14 below.
        m_error = new QWidget;
        auto *errorColumn = new QVBoxLayout(m_error);
        errorColumn->setContentsMargins(QMargins(PosSpace::none, PosSpace::none, PosSpace::none, PosSpace::wide));
        QWidget *block = PosSettingsUi::errorState(*inputs.settingsError);
        errorColumn->addWidget(block);
        m_error->setObjectName(QStringLiteral("settingsError"));
        m_errorHolder->addWidget(m_error);
    }
    rebuildRates();
    applyTexts();
    // Comes after the cards exist, because it places them. On the first call this is what puts the
    // panels and cards into their grids.
    arrange();
}

// Writes the texts, icons and on/off states into widgets that already exist, for new inputs, a
// changed time or a new language. The form's input fields are never created again here, so focus
// and cursor stay where they are. Rate fields are left to rebuildRates.
void PosShiftTaxSection::applyTexts()
{
    const PosL10n &l10n = posL10n();
    m_shiftLabel->setText(l10n.t(QStringLiteral("settings.sectionShift")));
    m_taxesLabel->setText(l10n.t(QStringLiteral("settings.sectionTaxes")));
    m_taxesHint->setText(l10n.t(QStringLiteral("settings.taxesScopeHint")));
    for (auto [panel, titleKey, subtitleKey] :
         {std::tuple{m_shiftPanel, "settings.shiftTiming", "settings.shiftTimingHint"},
          std::tuple{m_ratesPanel, "settings.exchangeRates", "settings.exchangeRatesHint"}}) {
        // Direct children only, so that labels nested deeper, such as those in the time tiles, are
        // never taken for the panel's own title or subtitle.
        const QList<QLabel *> labels = panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels) {
            const QByteArray role = label->property(PosRoles::property).toByteArray();
            if (role == PosRoles::panelTitle)
                label->setText(l10n.t(QString::fromLatin1(titleKey)));
            else if (role == PosRoles::panelSubtitle)
                label->setText(l10n.t(QString::fromLatin1(subtitleKey)));
        }
    }
    // Points forward in the reading direction, which is to the left in a right-to-left layout.
    const QString chevron = layoutDirection() == Qt::RightToLeft ? PosIcons::chevronLeft : PosIcons::chevronRight;
    for (auto [tile, key, text] : {std::tuple{m_startTile, "settings.shiftStart", m_inputs.shiftStart},
                                   std::tuple{m_endTile, "settings.shiftEnd", m_inputs.shiftEnd}}) {
        tile->findChild<QLabel *>(QStringLiteral("caption"))->setText(l10n.t(QString::fromLatin1(key)));
        // Isolated so that digits and the day-half mark keep their order inside right-to-left
        // text.
        tile->findChild<QLabel *>(QStringLiteral("time"))->setText(PosBidi::isolateLtr(shiftTaxTwelve(text)));
        tile->findChild<QLabel *>(QStringLiteral("chevron"))
            ->setPixmap(PosIcons::icon(chevron, posRoleColor(PosColorRole::mutedText)).pixmap(20, 20));
    }
    // The figures under the tiles: built again only when a time or the language changes.
    const QString start = PosBidi::isolateLtr(shiftTaxTwelve(m_inputs.shiftStart));
    const QString end = PosBidi::isolateLtr(shiftTaxTwelve(m_inputs.shiftEnd));
    // The separator keeps neighbouring values apart: without it "AB" and "C" would give the same
    // signature as "A" and "BC". The translated label stands for the language.
    const QString signature = start + QChar(0x1f) + end + QChar(0x1f) + l10n.t(QStringLiteral("settings.shiftStart"));
    if (signature != m_metricsSignature) {
        m_metricsSignature = signature;
        // Null on the first run, where delete does nothing. The new row is appended to the column,
        // which holds only the tiles besides, so it lands under them again.
        delete m_shiftMetrics;
        m_shiftMetrics = PosSettingsUi::metricsRow({{posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("settings.shiftStart")), start},
                                                    {posRoleColor(PosColorRole::mutedText), l10n.t(QStringLiteral("settings.shiftEnd")), end}});
        m_shiftMetrics->setObjectName(QStringLiteral("shiftMetrics"));
        m_shiftColumn->addWidget(m_shiftMetrics);
    }
    for (bool state : {true, false}) {
        QWidget *card = state ? m_stateCard : m_serviceCard;
        const bool on = state ? m_inputs.stateTaxEnabled : m_inputs.serviceTaxEnabled;
        static_cast<PosSettingsFormParts::AccentCard *>(card)->setOn(on);
        auto *toggle = card->findChild<QCheckBox *>();
        if (toggle->isChecked() != on) {
            // setChecked emits toggled, which would call the owner's handler as if the user had
            // switched the tax.
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(on);
        }
        card->findChild<QLabel *>(QStringLiteral("title"))
            ->setText(l10n.t(state ? QStringLiteral("settings.taxState") : QStringLiteral("settings.taxService")));
        card->findChild<QLabel *>(QStringLiteral("hint"))
            ->setText(on ? l10n.t(state ? QStringLiteral("settings.taxStateHint") : QStringLiteral("settings.taxServiceHint"))
                         : l10n.t(QStringLiteral("settings.taxDisabledHint")));
        card->findChild<QLabel *>(QStringLiteral("icon"))
            ->setPixmap(PosIcons::icon(state ? PosIcons::accountBalance : PosIcons::roomService,
                                       on ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText))
                            .pixmap(24, 24));
        // Looked up by name because the card holds two fields of this type.
        auto *labelField = card->findChild<PosDecoratedField *>(state ? QStringLiteral("stateTaxLabel")
                                                                       : QStringLiteral("serviceTaxLabel"));
        auto *rateField = card->findChild<PosDecoratedField *>(state ? QStringLiteral("stateTaxRate")
                                                                      : QStringLiteral("serviceTaxRate"));
        // Set again on every pass, since the field's label and hint were translated when the card
        // was built and the language may have changed since.
        labelField->setDecoration(PosSettingsUi::fieldDecoration(l10n.t(QStringLiteral("settings.taxReceiptLabel")),
                                                                 shiftTaxDefaultName(state, l10n)));
        rateField->setDecoration(PosSettingsUi::fieldDecoration(l10n.t(QStringLiteral("settings.taxRate")),
                                                                l10n.t(QStringLiteral("settings.taxRateHint"))));
        // A tax that is off hides its label and rate but leaves their texts alone, so what was
        // typed is there again when the tax is switched back on.
        PosKit::setShown(labelField, on);
        PosKit::setShown(rateField, on);
    }
}

// Gives the label's text as applyTexts wrote it, which means after isolateLtr; compare it with
// that in mind. It is empty before the first setInputs.
QString PosShiftTaxSection::timeTileText(bool start) const
{
    return timeTile(start)->findChild<QLabel *>(QStringLiteral("time"))->text();
}

void PosShiftTaxSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs on every resize, but returns early unless the width has crossed the limit.
    arrange();
}

// Side by side in equal halves from 760 of form width (16 apart), else one under the other.
void PosShiftTaxSection::arrange()
{
    // Before the first setInputs there are no cards to place.
    if (!m_stateCard)
        return;
    // The 40 is the scroll page's left and right margin of 20 each. A widget 800 wide leaves a
    // form of 760 and goes side by side; at 799 the form is 759 and stacks.
    const int formWidth = width() - 40;
    const bool side = formWidth >= sideBySideWidth;
    // m_sideBySide starts as false, so without m_arranged a narrow first layout would look already
    // done and nothing would be placed.
    if (m_arranged && side == m_sideBySide)
        return;
    m_arranged = true;
    m_sideBySide = side;
    auto place = [side](QGridLayout *grid, QWidget *first, QWidget *second, int stackedGap) {
        // Both leave their old cells before they are added at the new ones. On the first run they
        // are not in the grid yet, and removing them does nothing.
        grid->removeWidget(first);
        grid->removeWidget(second);
        grid->addWidget(first, 0, 0, Qt::AlignTop);
        // The second widget goes to row 0, column 1 when side by side, and to row 1, column 0 when
        // stacked.
        grid->addWidget(second, side ? 0 : 1, side ? 1 : 0, Qt::AlignTop);
        grid->setHorizontalSpacing(PosSpace::large);
        grid->setVerticalSpacing(stackedGap);
        grid->setColumnStretch(0, 1);
        // Reset to 0 when stacked, because an empty column with a stretch would still claim half
        // the width.
        grid->setColumnStretch(1, side ? 1 : 0);
    };
    place(m_panels, m_shiftPanel, m_ratesPanel, 14);
    place(m_taxes, m_stateCard, m_serviceCard, 12);
}

// One field per exchange currency, or the two fixed fields when there is none; built again only
// when the list of currencies changes, so a rate being typed survives every redraw.
void PosShiftTaxSection::rebuildRates()
{
    const PosL10n &l10n = posL10n();
    QStringList parts;
    for (const ExchangeCurrencyView &c : m_inputs.exchangeCurrencies)
        parts << c.code << c.name << c.symbol;
    // The base currency appears in the hints, and the translated dollar label stands for the
    // language, so a change in either also rebuilds the fields at the next setInputs.
    parts << m_inputs.baseCurrency << l10n.t(QStringLiteral("settings.usdLabel"));
    const QString signature = parts.join(QLatin1Char('\x1f'));
    // The texts themselves are not part of the signature, so a currency code has to keep the same
    // text object for as long as its field stands.
    if (signature == m_ratesSignature)
        return;
    m_ratesSignature = signature;
    // Deletes the field widgets, which also leave the column's layout; the texts belong to the
    // owner and keep the typed rates.
    for (const auto &[code, field] : std::as_const(m_rateFields))
        delete field;
    m_rateFields.clear();
    // The first entry with the code wins. A code without an entry falls back on the fixed euro
    // text for EUR and on the dollar text otherwise, so each further currency needs its own entry
    // to keep its rate apart.
    auto textFor = [this](const QString &code) -> PosEditableText * {
        for (const auto &[c, text] : std::as_const(m_inputs.rateTexts))
            if (c == code)
                return text;
        return code == QLatin1String("EUR") ? m_inputs.eurRate : m_inputs.usdRate;
    };
    // The fixed fields are stored under their codes too, so rateField finds them in the same way
    // as configured ones.
    if (m_inputs.exchangeCurrencies.isEmpty()) {
        m_rateFields.append({QStringLiteral("USD"),
                             PosSettingsFormParts::boundField(l10n.t(QStringLiteral("settings.usdLabel")) + QStringLiteral(" $"),
                                                              l10n.t(QStringLiteral("settings.rateHintUsd")), m_inputs.usdRate,
                                                              {}, m_rates)});
        m_rateFields.append({QStringLiteral("EUR"),
                             PosSettingsFormParts::boundField(l10n.t(QStringLiteral("settings.eurLabel")) + QStringLiteral(" €"),
                                                              l10n.t(QStringLiteral("settings.rateHintEur")), m_inputs.eurRate,
                                                              {}, m_rates)});
    } else {
        for (const ExchangeCurrencyView &c : m_inputs.exchangeCurrencies) {
            const QString hint = l10n.t(QStringLiteral("settings.rateToBaseHint"),
                                        {{QStringLiteral("base"), m_inputs.baseCurrency}, {QStringLiteral("code"), c.code}});
            // A name "Euro" with the symbol "€" is labelled "Euro (€)".
            m_rateFields.append({c.code, PosSettingsFormParts::boundField(c.name + QStringLiteral(" (") + c.symbol
                                                                              + QStringLiteral(")"),
                                                                          hint, textFor(c.code), {}, m_rates)});
        }
    }
    // Shared by both branches. The list's order is the order on screen, and the field for USD is
    // named "rate_USD".
    for (const auto &[code, field] : std::as_const(m_rateFields)) {
        field->setObjectName(QStringLiteral("rate_") + code);
        PosSettingsFormParts::useDecimalKeyboard(field->findChild<QLineEdit *>());
        m_ratesColumn->addWidget(field);
    }
}

// The widget returned lives only until the currencies or the language change and the fields are
// rebuilt, so ask again rather than keep it.
QWidget *PosShiftTaxSection::rateField(const QString &code) const
{
    for (const auto &[c, field] : m_rateFields)
        if (c == code)
            return field;
    return nullptr;
}

#include "moc_pos_shift_tax_section.cpp"
