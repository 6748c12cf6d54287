/*
 * Builds a form of three cards whose controls are tied to layout fields by name. Edits travel
 * outwards as signals: sliders, paper chips, two-way choices and print-method tiles send a Changes
 * value with just their own field filled in, while flag tiles send a field name and a bool. Values
 * travel inwards through showLayout, which walks the slider and flag lists that the build methods
 * filled. The constructor builds everything up front, so showLayout and the lookups can rely on
 * the controls being there.
 */
#include "screens/settings/pos_receipt_layout_editor.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace {

// Turns a key into the caption in the current language. Captions are fetched while the cards are
// built; showLayout sets values only and does not fetch them again.
QString receiptLayoutText(const QString &key)
{
    return posL10n().t(key);
}

// A white card with an icon and a title over its content.
QFrame *receiptLayoutCard(const QString &glyph, const QString &title, QWidget *content)
{
    using namespace PosLayouting;
    // The card starts without a parent; the constructor places the finished card in one of its
    // layouts.
    auto *card = new QFrame;
    setPosRole(card, PosRoles::kitCard);
    QLabel *titleLabel = PosKit::label(title, PosRoles::panelTitle, card);
    // Translated titles vary in length, so they wrap instead of forcing the card wider.
    titleLabel->setWordWrap(true);
    Column{Margins{PosPadding::section}, Spacing{PosSpace::medium},
           Row{Spacing{PosSpace::small}, Item{new PosIconView(glyph, 20, posRoleColor(PosColorRole::accent), card), 0, Qt::AlignVCenter},
               Item{titleLabel, 1}},
           content}
        .attachTo(card);
    return card;
}

// A bare widget for a card's content, with its column.
QWidget *receiptLayoutBody(int spacing, QVBoxLayout **column)
{
    using namespace PosLayouting;
    // Hands back two things: the body as the result, and its column through the out parameter,
    // which must not be null. The caller fills the column and then passes the body to
    // receiptLayoutCard.
    auto *body = new QWidget;
    *column = Column{Spacing{spacing}}.attachTo(body);
    return body;
}

QWidget *receiptLayoutLabelled(const QString &label, QWidget *control)
{
    using namespace PosLayouting;
    auto *box = new QWidget;
    QLabel *title = PosKit::label(label, PosRoles::optionTitle, box);
    title->setWordWrap(true);
    Column{Spacing{PosSpace::snug}, title, control}.attachTo(box);
    return box;
}

} // namespace

// m_marketPos is set in the initializer list because the build methods called below read it for
// captions and to drop flags. It is const, so switching the mode takes a new editor.
PosReceiptLayoutEditor::PosReceiptLayoutEditor(bool marketPos, QWidget *parent)
    : QWidget(parent)
    , m_marketPos(marketPos)
{
    using namespace PosLayouting;
    setObjectName(QStringLiteral("editorColumn"));
    auto *cards = new QWidget(this);
    auto *cardsLayout = new PosTwoPaneLayout(520, 3, 5, PosSpace::medium, false, cards);
    QWidget *paperCard = buildPaperCard();
    paperCard->setObjectName(QStringLiteral("paperCard"));
    QWidget *methodCard = buildMethodCard();
    methodCard->setObjectName(QStringLiteral("methodCard"));
    cardsLayout->addWidget(paperCard);
    cardsLayout->addWidget(methodCard);
    QWidget *displayCard = buildDisplayCard();
    displayCard->setObjectName(QStringLiteral("displayCard"));
    Column{Spacing{PosSpace::medium}, cards, displayCard}.attachTo(this);
}

// Picks the market wording in market mode and the plain wording otherwise. Captions that are the
// same in both modes go through receiptLayoutText instead.
QString PosReceiptLayoutEditor::trMarket(const QString &key) const
{
    return m_marketPos ? posL10n().tMarket(key) : posL10n().t(key);
}

// Creates a slider and registers it under its field name. That name is also the object name and
// the key used by slider() and showLayout. The change function turns the slider's number into a
// Changes value, which is then emitted as edited, so each caller decides which field its slider
// writes.
PosLabelledSlider *PosReceiptLayoutEditor::addSlider(const QString &field, const QString &label, const QString &hint,
                                                     int min, int max, const QString &unit,
                                                     std::function<PosReceiptLayout::Changes(double)> change,
                                                     QWidget *parent)
{
    auto *slider = new PosLabelledSlider(label, hint, min, max, unit,
                                         [this, change](double v) { emit edited(change(v)); }, parent);
    slider->setObjectName(field);
    // Being in this list is what makes showLayout update the slider. A new field that is not a
    // margin also needs its own branch there.
    m_sliders.append({field, slider});
    return slider;
}

QWidget *PosReceiptLayoutEditor::buildPaperCard()
{
    const auto tr_ = receiptLayoutText;
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(PosSpace::medium, &column);
    m_paperChips = new PosPaperChips([this](int paper) {
        PosReceiptLayout::Changes c;
        c.paperMm = paper;
        emit edited(c);
    }, body);
    // These captions use the same keys as PosReceiptLayoutRules::paperLabel, so a paper size added
    // here needs an entry there too.
    m_paperChips->chip(58)->setLabel(tr_(QStringLiteral("receiptLayout.paper58")));
    m_paperChips->chip(80)->setLabel(tr_(QStringLiteral("receiptLayout.paper80")));
    m_paperChips->chip(210)->setLabel(tr_(QStringLiteral("receiptLayout.paperA4")));
    column->addWidget(m_paperChips);

    m_paperWrap = new QWidget(body);
    m_paperWrap->setObjectName(QStringLiteral("paperControls"));
    auto *wrap = new PosColumnRuleLayout(3, 200, PosSpace::regular, m_paperWrap);
    wrap->addWidget(addSlider(QStringLiteral("fontSizePt"), tr_(QStringLiteral("receiptLayout.font")),
                              tr_(QStringLiteral("receiptLayout.fontSizeHint")), 5, 28, tr_(QStringLiteral("receiptLayout.pointUnit")), [](double v) {
                                  PosReceiptLayout::Changes c;
                                  c.fontSizePt = v;
                                  return c;
                              }));
    // Line spacing may go below zero, from -12 to 24, unlike the other sliders, whose ranges start
    // at zero or above.
    wrap->addWidget(addSlider(QStringLiteral("lineSpacingPt"), tr_(QStringLiteral("receiptLayout.lineSpacing")),
                              tr_(QStringLiteral("receiptLayout.lineSpacingHint")), -12, 24, tr_(QStringLiteral("receiptLayout.pointUnit")),
                              [](double v) {
                                  PosReceiptLayout::Changes c;
                                  c.lineSpacingPt = v;
                                  return c;
                              }));
    // A two-way choice of one text field, labelled, in the wrap.
    auto addSegments = [this, wrap, tr_](const QString &name, const QString &labelKey,
                                         const QList<std::pair<QString, QString>> &options,
                                         std::optional<QString> PosReceiptLayout::Changes::*field) {
        // The pointer to member says which optional text field the choice writes. With
        // &Changes::density, picking "compact" emits a Changes whose density is "compact" and
        // whose align is left unset.
        auto *choice = new PosSegmentChoice(options, [this, field](const QString &value) {
            PosReceiptLayout::Changes c;
            c.*field = value;
            emit edited(c);
        });
        choice->setObjectName(name);
        wrap->addWidget(receiptLayoutLabelled(tr_(labelKey), choice));
        return choice;
    };
    // The first string of each pair is the stored value that showLayout passes back to showValue;
    // only the second is translated. Changing the first would break the match with layouts that
    // hold the old value.
    m_density = addSegments(QStringLiteral("density"), QStringLiteral("receiptLayout.density"),
                            {{QStringLiteral("compact"), tr_(QStringLiteral("receiptLayout.densityCompact"))},
                             {QStringLiteral("normal"), tr_(QStringLiteral("receiptLayout.densityNormal"))}},
                            &PosReceiptLayout::Changes::density);
    m_align = addSegments(QStringLiteral("align"), QStringLiteral("receiptLayout.align"),
                          {{QStringLiteral("center"), tr_(QStringLiteral("receiptLayout.alignCenter"))},
                           {QStringLiteral("start"), tr_(QStringLiteral("receiptLayout.alignStart"))}},
                          &PosReceiptLayout::Changes::align);
    column->addWidget(m_paperWrap);

    QLabel *margins = PosKit::label(tr_(QStringLiteral("receiptLayout.margins")), PosRoles::panelTitle, body);
    margins->setWordWrap(true);
    column->addWidget(margins);
    QLabel *marginsHint = PosKit::label(tr_(QStringLiteral("receiptLayout.marginsHint")), PosRoles::optionSubtitle, body);
    marginsHint->setWordWrap(true);
    column->addWidget(marginsHint);
    auto *marginWrapHolder = new QWidget(body);
    marginWrapHolder->setObjectName(QStringLiteral("marginControls"));
    auto *marginWrap = new PosColumnRuleLayout(2, 240, PosSpace::regular, marginWrapHolder);
    for (const auto &[field, key] : posLayoutMarginSides()) {
        // The handler runs long after this loop has ended, so it captures its own copy of the
        // side's name instead of the loop's reference.
        const QString side = field;
        // One slider per side, from 0 to 48, with no hint or unit. Moving one to 12 calls
        // posLayoutSetMargin with that side and 12 on a fresh Changes, so the other sides are not
        // part of the edit.
        marginWrap->addWidget(addSlider(field, tr_(key), QString(), 0, 48, QString(), [side](double v) {
            PosReceiptLayout::Changes c;
            posLayoutSetMargin(c, side, v);
            return c;
        }));
    }
    column->addWidget(marginWrapHolder);
    return receiptLayoutCard(PosIcons::receiptLong, tr_(QStringLiteral("receiptLayout.paper")), body);
}

QWidget *PosReceiptLayoutEditor::buildMethodCard()
{
    const auto tr_ = receiptLayoutText;
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(PosSpace::small, &column);
    // Both tiles share this handler and differ only in the text they send, "dialog" or "direct".
    // Which tile looks chosen is set from the layout in showLayout.
    auto setMethod = [this](const QString &method) {
        PosReceiptLayout::Changes c;
        c.printMethod = method;
        emit edited(c);
    };
    m_dialogTile = new PosRadioTile(tr_(QStringLiteral("receiptLayout.printDialog")),
                                    [setMethod] { setMethod(QStringLiteral("dialog")); }, body);
    m_dialogTile->setObjectName(QStringLiteral("methodDialog"));
    m_directTile = new PosRadioTile(tr_(QStringLiteral("receiptLayout.printDirect")),
                                    [setMethod] { setMethod(QStringLiteral("direct")); }, body);
    m_directTile->setObjectName(QStringLiteral("methodDirect"));
    column->addWidget(m_dialogTile);
    column->addWidget(m_directTile);
    // The stretch takes up spare height, so the two tiles stay together at the top when the card
    // is taller than they need.
    column->addStretch(1);
    return receiptLayoutCard(PosIcons::print, tr_(QStringLiteral("receiptLayout.printMethod")), body);
}

// Makes one tile per flag and adds it to m_flags. Both flag groups pass through here, so flagTile
// and showLayout cover them with a single list.
QWidget *PosReceiptLayoutEditor::buildFlagGrid(const QList<PosReceiptLayoutFlag> &flags)
{
    auto *grid = new QWidget;
    auto *layout = new PosColumnRuleLayout(3, 200, PosSpace::small, grid);
    for (const PosReceiptLayoutFlag &flag : flags) {
        // A skipped flag gets no tile and no entry in m_flags, so flagTile returns null for it.
        // Its value in the layout is not touched here; forMarket is what switches such fields off.
        if (m_marketPos && flag.hiddenInMarket)
            continue;
        const QString field = flag.field;
        // The handler reports the field's name and new state, the same pair that
        // PosReceiptLayoutRules::withFlag takes to produce a changed layout.
        auto *tile = new PosFlagTile(flag.marketVariant ? trMarket(flag.textKey) : receiptLayoutText(flag.textKey),
                                     [this, field](bool on) { emit flagToggled(field, on); }, grid);
        tile->setObjectName(field);
        layout->addWidget(tile);
        m_flags.append({field, tile});
    }
    return grid;
}

QWidget *PosReceiptLayoutEditor::buildDisplayCard()
{
    const auto tr_ = receiptLayoutText;
    QVBoxLayout *column = nullptr;
    QWidget *body = receiptLayoutBody(PosSpace::regular, &column);
    column->addWidget(PosSettingsUi::sectionLabel(trMarket(QStringLiteral("receiptLayout.sectionRestaurant"))));
    column->addWidget(buildFlagGrid(PosReceiptLayoutRules::restaurantFlags()));
    // The pointer is kept apart from the slider list because showLayout also shows or hides this
    // slider according to showLogo.
    m_logoSize = addSlider(QStringLiteral("logoSizePt"), tr_(QStringLiteral("receiptLayout.logoSize")),
                           tr_(QStringLiteral("receiptLayout.logoSizeHint")), 24, 120, tr_(QStringLiteral("receiptLayout.pointUnit")),
                           [](double v) {
                               PosReceiptLayout::Changes c;
                               c.logoSizePt = v;
                               return c;
                           },
                           body);
    column->addWidget(m_logoSize);
    column->addWidget(PosSettingsUi::sectionLabel(trMarket(QStringLiteral("receiptLayout.sectionReceipt"))));
    // Only this second grid is kept, for flagGrid(); the tiles of the first are reached through
    // flagTile.
    m_receiptFlags = buildFlagGrid(PosReceiptLayoutRules::receiptFlags());
    m_receiptFlags->setObjectName(QStringLiteral("receiptFlags"));
    column->addWidget(m_receiptFlags);
    return receiptLayoutCard(PosIcons::tune, tr_(QStringLiteral("receiptLayout.display")), body);
}

// Copies a layout into the controls. It has to be called again after the layout changes for the
// controls to follow, since the edit handlers here only emit signals.
void PosReceiptLayoutEditor::showLayout(const PosReceiptLayout &layout)
{
    const PosReceiptLayout::Values &v = layout.values();
    m_paperChips->showPaper(v.paperMm);
    // as_const keeps the range loop from detaching the list, which would copy it if its data were
    // shared. Names other than the three tested below are taken as margin sides.
    for (const auto &[field, slider] : std::as_const(m_sliders)) {
        double value = 0;
        if (field == QLatin1String("fontSizePt"))
            value = v.fontSizePt;
        else if (field == QLatin1String("lineSpacingPt"))
            value = v.lineSpacingPt;
        else if (field == QLatin1String("logoSizePt"))
            value = v.logoSizePt;
        else
            value = posLayoutMargin(v, field);
        slider->showValue(value);
    }
    m_density->showValue(v.density);
    m_align->showValue(v.align);
    // Anything other than "direct", an empty text included, shows the dialog tile as chosen, so
    // exactly one of the two is marked.
    m_dialogTile->showChosen(v.printMethod != QLatin1String("direct"));
    m_directTile->showChosen(v.printMethod == QLatin1String("direct"));
    for (const auto &[field, tile] : std::as_const(m_flags))
        tile->showOn(PosReceiptLayoutRules::flagValue(layout, field));
    // The slider has already received its value in the loop above, even when hidden, so it is up
    // to date once the logo is switched on.
    PosKit::setShown(m_logoSize, v.showLogo);
}

// Searches by field name, such as "fontSizePt" or a margin side. Returns null for an unknown name,
// so callers must check.
PosLabelledSlider *PosReceiptLayoutEditor::slider(const QString &field) const
{
    for (const auto &[f, s] : m_sliders)
        if (f == field)
            return s;
    return nullptr;
}

// Follows the same rule as showLayout: only "direct" gives the direct tile, and any other text
// gives the dialog tile, never null.
PosRadioTile *PosReceiptLayoutEditor::methodTile(const QString &method) const
{
    return method == QLatin1String("direct") ? m_directTile : m_dialogTile;
}

PosFlagTile *PosReceiptLayoutEditor::flagTile(const QString &field) const
{
    for (const auto &[f, tile] : m_flags)
        if (f == field)
            return tile;
    return nullptr;
}

#include "moc_pos_receipt_layout_editor.cpp"
