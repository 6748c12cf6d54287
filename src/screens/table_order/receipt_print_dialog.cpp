/*
 * Lets the user pick a receipt's language and currency, then hands both back through a coroutine.
 * The constructor builds one chip per language and one tile per currency and keeps each button's
 * code at the same index of a parallel list. A click stores the code in m_lang or m_currency, and
 * refresh() redraws the whole choice from these two strings, so no button decides for itself
 * whether it is chosen. submit() freezes the pair into m_result and accepts; show() opens the
 * dialog in sizes picked from the window's layout and reads m_result once the overlay ends.
 */
#include "screens/table_order/receipt_print_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_painted_alignment.h"
#include "theme/pos_theme.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int receiptTileCompactPadding = PosSpace::snug;
// As wide as a desktop dialog, on compact windows too, and the desktop's distance from the
// window's edges on every window.
constexpr double receiptDialogMaxWidth = 440;
constexpr QMargins receiptDialogInsets{32, 40, 32, 40};
// The chips' and the tiles' least heights, full and compact.
constexpr int receiptChipHeight = 40;
constexpr int receiptChipCompactHeight = 36;
constexpr int receiptTileCompactHeight = 40;

// Windows lower than this take the compact choices: the full ones need about 650 of the 560 the
// dialog may take there.
constexpr double receiptCompactBelowHeight = 900;

// Selection changes the colours only and compact changes the padding only, so choosing a chip
// leaves the measures of its look alone.
PosButtonLook receiptChipLook(bool selected, bool compact)
{
    PosButtonLook look;
    look.background = posRoleColor(selected ? PosColorRole::accent : PosColorRole::pageGround);
    look.foreground = posRoleColor(selected ? PosColorRole::onAccent : PosColorRole::text);
    look.radius = PosRadius::tile;
    look.verticalPadding = compact ? 6 : 8;
    look.horizontalPadding = 12;
    return look;
}

PosButtonLook receiptTileLook(bool selected, bool compact)
{
    PosButtonLook look;
    look.background = selected ? posRoleColor(PosColorRole::accent, 0.08) : posRoleColor(PosColorRole::pageGround);
    look.foreground = posRoleColor(PosColorRole::text);
    look.radius = PosRadius::control;
    look.verticalPadding = compact ? receiptTileCompactPadding : 12;
    look.horizontalPadding = 12;
    return look;
}

// A currency row: its icon at the start, the name taking the rest, and the check mark at the end
// while chosen, all following the page's direction.
class ReceiptCurrencyTile : public PosStyledButton
{
public:
    ReceiptCurrencyTile(const QString &text, const QString &glyph, bool compact, QWidget *parent)
        : PosStyledButton(text, receiptTileLook(false, compact), parent)
        , m_tileGlyph(glyph)
        , m_compact(compact)
    {
    }

    void setSelected(bool selected)
    {
        setLook(receiptTileLook(selected, m_compact));
        // paintEvent() reads m_selected for the check mark, the icon's colour and the label's
        // width, so a change needs its own repaint.
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

    QSize sizeHint() const override
    {
        // Room for an icon and a check mark is counted whether or not the tile is selected, so a
        // choice doesn't change the width. A text of 100 gives 2 * 12 + 2 * (20 + 10) + 100 + 1 =
        // 185; the extra pixel leaves a little slack before the text is elided.
        const QFontMetrics metrics(font());
        const int width = 2 * receiptTilePadding + 2 * (receiptTileGlyph + receiptTileGap)
                          + metrics.horizontalAdvance(text()) + 1;
        return {width, std::max(metrics.height(), receiptTileGlyph) + 2 * look().verticalPadding};
    }
    QSize minimumSizeHint() const override
    {
        // Without the text, 84 pixels: a tile narrower than the hint shortens the label, not the
        // icon or the check mark.
        return {2 * receiptTilePadding + 2 * (receiptTileGlyph + receiptTileGap), sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), look().radius, look().radius);
        QColor fill = look().background;
        if (isDown())
            fill = fill.darker(108);
        painter.fillPath(path, fill);
        // All rectangles are worked out for left to right and mirrored later. On a 185 wide tile
        // the icon spans 12 to 31, the check mark starts at 153 and the label runs from 42 to 143
        // when selected, 101 pixels for a text of 100; unselected, it runs on to 173.
        const QRect inner = rect().adjusted(receiptTilePadding, 0, -receiptTilePadding, 0);
        const int glyphTop = (height() - receiptTileGlyph) / 2;
        const QRect icon(inner.left(), glyphTop, receiptTileGlyph, receiptTileGlyph);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and below.
        const QRect check(inner.right() + 1 - receiptTileGlyph, glyphTop, receiptTileGlyph, receiptTileGlyph);
        const int textLeft = icon.right() + 1 + receiptTileGap;
        const int textRight = m_selected ? check.left() - receiptTileGap : inner.right() + 1;
        const QRect label(textLeft, 0, std::max(0, textRight - textLeft), height());
        const Qt::LayoutDirection direction = layoutDirection();
        // visualRect() keeps the rectangle on a left-to-right page and flips it within the tile on
        // a right-to-left one: the icon at 12 of a 185 wide tile moves to 153.
        PosIcons::paint(painter, QStyle::visualRect(direction, rect(), icon), m_tileGlyph,
                        posRoleColor(m_selected ? PosColorRole::accent : PosColorRole::mutedText), receiptTileGlyph);
        if (m_selected)
            PosIcons::paint(painter, QStyle::visualRect(direction, rect(), check), PosIcons::checkCircle,
                            posRoleColor(PosColorRole::accent), receiptTileGlyph);
        const QRect text = QStyle::visualRect(direction, rect(), label);
        painter.setPen(posRoleColor(PosColorRole::text));
        painter.drawText(text, int(posPaintedAlignment(Qt::AlignLeading | Qt::AlignVCenter, direction)),
                         QFontMetrics(font()).elidedText(this->text(), Qt::ElideRight, text.width()));
    }

private:
    static constexpr int receiptTilePadding = 12;
    static constexpr int receiptTileGlyph = 20;
    static constexpr int receiptTileGap = 10;

    QString m_tileGlyph;
    bool m_compact;
    bool m_selected = false;
};

} // namespace

ReceiptPrintDialog::ReceiptPrintDialog(std::optional<int> partialLineCount, QString baseCode, QString baseName,
                                       QString baseSymbol, bool compact, QWidget *parent)
    : PosFormDialog(parent)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("receiptPrint"));
    const PosL10n &l10n = posL10n();
    // Only an empty code falls back to IQD, and only an empty name to the translated one, each
    // independently of the other.
    const QString code = baseCode.isEmpty() ? QStringLiteral("IQD") : baseCode;
    const QString name = baseName.isEmpty() ? l10n.t(QStringLiteral("order.iqd")) : baseName;
    m_lang = PosLocales::code(PosLocaleController::instance().locale());
    m_currency = code;

    auto *choices = new QVBoxLayout(this);
    choices->setContentsMargins(PosPadding::none);
    const int gap = compact ? PosSpace::snug : PosSpace::small;
    choices->setSpacing(gap);
    // Tests whether a count was given, not its value, so 0 shows the hint as well. Without a count
    // m_partial stays null, and partialHint() returns null.
    if (partialLineCount) {
        m_partial = PosKit::label(l10n.t(QStringLiteral("receipt.printPartialHint"),
                                         {{QStringLiteral("n"), QString::number(*partialLineCount)}}),
                                  PosRoles::receiptPartialHint, this);
        m_partial->setObjectName(QStringLiteral("partialHint"));
        m_partial->setWordWrap(true);
        choices->addWidget(m_partial);
    }
    choices->addWidget(PosKit::label(l10n.t(QStringLiteral("receipt.printLanguage")), PosRoles::receiptSection, this));
    auto *chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("receiptChoices"));
    auto *flow = new PosFlowLayout(chips, gap, gap);
    for (const PosLocale locale : {PosLocale::ar, PosLocale::ku, PosLocale::fa, PosLocale::en, PosLocale::tr}) {
        const QString langCode = PosLocales::code(locale);
        auto *chip = new PosStyledButton(PosLocales::nativeName(locale), receiptChipLook(false, compact), chips);
        chip->setObjectName(QStringLiteral("lang_") + langCode);
        PosKit::setRole(chip, PosRoles::receiptChoice);
        // Keeps a chip from becoming a dialog's default button, which Enter would press.
        chip->setAutoDefault(false);
        chip->setMinimumHeight(compact ? receiptChipCompactHeight : receiptChipHeight);
        flow->addWidget(chip);
        // The button and its code go in together, because refresh() pairs the two lists by index.
        m_chips.append(chip);
        m_langCodes.append(langCode);
        connect(chip, &QPushButton::clicked, this, [this, langCode] { setLang(langCode); });
    }
    choices->addWidget(chips);
    choices->addSpacing(gap);
    choices->addWidget(PosKit::label(l10n.t(QStringLiteral("receipt.printCurrency")), PosRoles::receiptSection, this));
    // Without a symbol the code goes in the brackets: the name Dinar with the code IQD gives
    // "Dinar (IQD)".
    const QString sign = baseSymbol.isEmpty() ? code : baseSymbol;
    const QList<std::pair<QString, QString>> tiles = {
        {code, name + QStringLiteral(" (") + sign + QLatin1Char(')')},
        {QStringLiteral("USD"), l10n.t(QStringLiteral("order.usd"))},
        {QStringLiteral("EUR"), l10n.t(QStringLiteral("order.eur"))},
        {QStringLiteral("both"), l10n.t(QStringLiteral("order.iqdUsd"), {{QStringLiteral("base"), name}})},
        {QStringLiteral("both_eur"), l10n.t(QStringLiteral("order.iqdEur"), {{QStringLiteral("base"), name}})}};
    // One glyph per entry of tiles, in the same order; the loop below indexes both with i.
    m_currencyGlyphs = {QStringLiteral("payments"), QStringLiteral("attach_money"), QStringLiteral("euro"),
                        QStringLiteral("swap_horiz"), QStringLiteral("swap_horiz")};
    for (int i = 0; i < tiles.size(); ++i) {
        const QString tileCode = tiles[i].first;
        auto *tile = new ReceiptCurrencyTile(tiles[i].second, m_currencyGlyphs[i], compact, this);
        tile->setObjectName(QStringLiteral("currency_") + tileCode);
        PosKit::setRole(tile, PosRoles::receiptChoice);
        tile->setAutoDefault(false);
        tile->setMinimumHeight(compact ? receiptTileCompactHeight : PosTap::action);
        choices->addWidget(tile);
        m_tiles.append(tile);
        m_currencyCodes.append(tileCode);
        connect(tile, &QPushButton::clicked, this, [this, tileCode] { setCurrency(tileCode); });
    }
    choices->addStretch(1);

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::quietAction(), QStringLiteral("cancel"), 1);
    m_confirm = addAction(l10n.t(QStringLiteral("receipt.printConfirm")), TableOrderDialogLooks::primaryAction(),
                          QStringLiteral("confirm"), 2);
    m_confirm->setGlyph(QStringLiteral("print"), 20);

    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
    // Last, once the lists are filled, so that the starting language and currency are shown as
    // chosen.
    refresh();
}

QCoro::Task<std::optional<ReceiptPrintDialog::Answer>> ReceiptPrintDialog::show(QWidget *context, QString baseCode,
                                                                                 QString baseName, QString baseSymbol,
                                                                                 std::optional<int> partialLineCount)
{
    if (!context)
        co_return std::nullopt;
    // Decided once, when the dialog opens: a window 899 high gets the compact form, one of 900 the
    // full form, and a later resize doesn't switch it.
    auto *dialog = new ReceiptPrintDialog(partialLineCount, baseCode, baseName, baseSymbol,
                                          PosLayout::of(context).height() < receiptCompactBelowHeight);
    // Its own sizing, not the frame's: the choices are laid out for these heights. The compact form
    // also closes up the gaps between the dialog's parts.
    PosDialogSizing sizing;
    sizing.insets = [](const PosLayout &) { return receiptDialogInsets; };
    sizing.maxSize = [](const PosLayout &layout) {
        // The tests run in order and the first that holds sets the height cap, so a layout that is
        // both phone and compact gets 420.
        const double height = layout.isPhone() ? 420 : layout.isCompact() ? 480 : layout.isMedium() ? 520 : 560;
        return QSize(int(layout.dialogConstraints().width()), int(height));
    };
    sizing.dense = dialog->isCompact();
    PosOverlay *overlay = dialog->openFramed(context, posL10n().t(QStringLiteral("receipt.printTitle")),
                                             posL10n().t(QStringLiteral("receipt.printHint")),
                                             QStringLiteral("print"), receiptDialogMaxWidth, sizing);
    dialog->frame()->setObjectName(QStringLiteral("receiptPrintFrame"));
    // Guards the late read: if the dialog is destroyed first, the answer is empty, as it is when
    // submit() never ran.
    QPointer<ReceiptPrintDialog> alive = dialog;
    QCoro::Task<std::optional<Answer>> answer = PosOverlay::result<Answer>(
        overlay, [alive]() -> std::optional<Answer> { return alive ? alive->m_result : std::nullopt; });
    co_return co_await std::move(answer);
}

void ReceiptPrintDialog::setLang(const QString &code)
{
    // Expects a code from m_langCodes: it isn't checked here, and one without a chip would leave
    // no chip highlighted.
    m_lang = code;
    refresh();
}

void ReceiptPrintDialog::setCurrency(const QString &code)
{
    m_currency = code;
    refresh();
}

void ReceiptPrintDialog::submit()
{
    // Only the first submit counts, so a second click while the dialog closes can't change the
    // answer.
    if (m_result)
        return;
    m_result = Answer{m_currency, m_lang};
    acceptDialog();
}

void ReceiptPrintDialog::refresh()
{
    // Goes over all buttons, which clears the previous choice without having to remember it.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setLook(receiptChipLook(m_langCodes[i] == m_lang, m_compact));
    // The cast holds because the constructor fills m_tiles with ReceiptCurrencyTile objects only.
    for (int i = 0; i < m_tiles.size(); ++i)
        static_cast<ReceiptCurrencyTile *>(m_tiles[i])->setSelected(m_currencyCodes[i] == m_currency);
}

#include "moc_receipt_print_dialog.cpp"
