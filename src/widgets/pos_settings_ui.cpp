/*
 * Draws and builds the pieces that settings pages are put together from: sidebar tiles, cards,
 * banners, figure rows, headers and a save bar. The functions at the end compose labels, icons and
 * layouts, and hand back new elements; a widget they create here gets no parent, so the caller
 * must place it in a layout or own it. Looks come from roles set on each widget, from palette
 * colours and from a few hand-written paint handlers. Taps leave through callbacks the caller
 * passes in, while selection and busy state come back in through setSelected and setBusy. The
 * tile's label box and the row of figure boxes place their children by hand, so they answer layout
 * requests themselves and pass them on only when their own needs change.
 */
#include "widgets/pos_settings_ui.h"

#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_current_user_chip.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A white card with a thin accent strip along its top edge.
class SettingsSummaryFrame : public QFrame
{
public:
    SettingsSummaryFrame(const QColor &accent, QWidget *parent = nullptr)
        : QFrame(parent)
        , m_accent(accent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-pixel inset lets the 1-wide outline fill whole pixels: on a card 100 wide the
        // path runs from 0.5 to 99.5 and the pen covers 0 to 100. Without it the outer half of the
        // line would fall outside the widget.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::card, PosRadius::card);
        painter.fillPath(card, posRoleColor(PosColorRole::surface));
        painter.save();
        // The clip cuts the strip's ends to the rounded corners. It has to be gone again before
        // the outline is drawn, or the outer half of that line would be clipped away.
        painter.setClipPath(card);
        painter.fillRect(QRect(0, 0, width(), 4), m_accent);
        painter.restore();
        painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
        painter.drawPath(card);
    }

private:
    QColor m_accent;
};

// A box in the background colour with an outline of the foreground colour at 20 %.
class SettingsBannerFrame : public QFrame
{
public:
    SettingsBannerFrame(const QColor &background, const QColor &foreground, QWidget *parent = nullptr)
        : QFrame(parent)
        , m_background(background)
        , m_foreground(foreground)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::tile, PosRadius::tile);
        painter.fillPath(box, m_background);
        // The outline comes after the fill and on the same path, so the translucent line blends
        // with the background colour along its inner half.
        painter.setPen(QPen(PosColors::withAlpha(m_foreground, 0.20), 1));
        painter.drawPath(box);
    }

private:
    QColor m_background;
    QColor m_foreground;
};

// A sidebar tile's two label looks, one over the other at the same size; only the one for the
// selection shows. The box has no layout, so a switch between them lays nothing out again; it asks
// its tile for a new layout only when what the labels need changed (a new font, a new language).
class SidebarTileLabels : public QWidget
{
public:
    // Takes over two labels that were made with another parent. It sets no visibility itself: the
    // tile must call setSelected afterwards, or both labels would show on top of each other.
    SidebarTileLabels(PosElidedLabel *plain, PosElidedLabel *bold, QWidget *parent)
        : QWidget(parent)
        , m_plain(plain)
        , m_bold(bold)
    {
        plain->setParent(this);
        bold->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // The larger of the two needs, whichever label shows: if the plain text fits in 20 pixels and
    // the bold one wraps to 40, the answer is 40 in both states, and selecting a tile does not
    // shift the tiles below it.
    int heightForWidth(int width) const override
    {
        return std::max(m_plain->heightForWidth(width), m_bold->heightForWidth(width));
    }
    QSize sizeHint() const override { return m_plain->sizeHint().expandedTo(m_bold->sizeHint()); }
    QSize minimumSizeHint() const override { return m_plain->minimumSizeHint().expandedTo(m_bold->minimumSizeHint()); }

protected:
    bool event(QEvent *event) override
    {
        // With no layout here, a child's changed geometry arrives as this event, and so does
        // showing or hiding a label. Comparing the needs with the remembered ones tells a real
        // change from a mere switch of selection; only the former goes up to the tile's layout.
        if (event->type() == QEvent::LayoutRequest) {
            const QSize hint = sizeHint();
            const QSize minimum = minimumSizeHint();
            const int height = heightForWidth(width());
            if (hint != m_hint || minimum != m_minimum || height != m_height) {
                m_hint = hint;
                m_minimum = minimum;
                m_height = height;
                updateGeometry();
            }
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The hidden label gets the same rectangle as the visible one, so it is already in place
        // when the selection changes.
        m_plain->setGeometry(rect());
        m_bold->setGeometry(rect());
        // Remembers the need at the new width. If a label needs 20 pixels at the old width and 40
        // at the new, a stale 20 would make the next layout request look like a change of content.
        m_height = heightForWidth(width());
    }

private:
    PosElidedLabel *const m_plain;
    PosElidedLabel *const m_bold;
    // These three hold the needs last reported or measured. They start out invalid, so the first
    // layout request normally differs from them and is passed on.
    QSize m_hint;
    QSize m_minimum;
    int m_height = -1;
};

// Only the text colour of the label's palette is replaced; its other colours stay as they were.
QLabel *settingsColouredLabel(const QString &text, const char *role, const QColor &color, QWidget *parent)
{
    QLabel *label = PosKit::label(text, role, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

PosSidebarTile::PosSidebarTile(const QString &iconGlyph, const QString &label, bool selected, bool dense,
                               QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    // The button's own text is not painted, since paintEvent draws just the tile's ground and the
    // labels show the words. It keeps the caption available through text().
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // As tall as its label's lines (a button's own Fixed height would cut the second).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(dense ? PosPadding::slimRow : PosPadding::box);
    row->setSpacing(PosSpace::regular);
    m_icon = new PosIconView(iconGlyph, dense ? 18 : 22, posRoleColor(PosColorRole::mutedText), this);
    // Both looks are built and styled once and the selection switches between them: changing one
    // label's role would re-polish it on every tap. Their box is as large as the larger of the two,
    // so a switch moves nothing.
    m_plain = new PosElidedLabel(label, 2, this);
    // Both labels carry the same object name, so a search by name may find the hidden one;
    // labelView() tells which one shows.
    m_plain->setObjectName(QStringLiteral("label"));
    setPosRole(m_plain, dense ? PosRoles::sidebarLabelDense : PosRoles::sidebarLabel);
    m_bold = new PosElidedLabel(label, 2, this);
    m_bold->setObjectName(QStringLiteral("label"));
    setPosRole(m_bold, dense ? PosRoles::sidebarLabelDenseSelected : PosRoles::sidebarLabelSelected);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(new SidebarTileLabels(m_plain, m_bold, this), 1);
    PosKit::passTapsThrough(this);
    // Starts from the opposite state so that setSelected does not return early. For selected =
    // true, m_selected is first false, and the call then colours the icon, hides the plain label
    // and shows the bold one.
    m_selected = !selected;
    setSelected(selected);
}

// The answer changes with the selection: a pointer kept across a call of setSelected may point to
// the hidden label.
PosElidedLabel *PosSidebarTile::labelView() const
{
    return m_selected ? m_bold : m_plain;
}

void PosSidebarTile::setSelected(bool selected)
{
    // Setting the state a tile already has costs no repaint, so a caller may run over a whole
    // sidebar and set each tile.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_icon->setColor(selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText));
    m_plain->setVisible(!selected);
    m_bold->setVisible(selected);
    update();
}

void PosSidebarTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::tile, PosRadius::tile);
    // Selection wins over the pressed look, so a selected tile does not change while it is held
    // down. A tile that is neither paints nothing and lets its parent's ground show through.
    if (m_selected) {
        painter.fillPath(path, posRoleColor(PosColorRole::accent, 0.08));
        painter.setPen(QPen(posRoleColor(PosColorRole::accent, 0.30), 1));
        painter.drawPath(path);
    } else if (isDown()) {
        painter.fillPath(path, posRoleColor(PosColorRole::text, 0.06));
    }
}

PosSaveFooter::PosSaveFooter(bool fullWidth, const QString &label, std::function<void()> onSave, bool busy,
                             QWidget *parent)
    : QFrame(parent)
    , m_fullWidth(fullWidth)
    , m_onSave(std::move(onSave))
{
    setPosRole(this, PosRoles::settingsFooterBar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(fullWidth ? PosPadding::settingsBar : PosPadding::settingsBarSlim);
    m_button = new PosStyledButton(label,
                                   PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                                 .border = std::nullopt, .radius = PosRadius::tile,
                                                 .verticalPadding = fullWidth ? 14 : 10, .horizontalPadding = 18},
                                   this);
    m_button->setObjectName(QStringLiteral("save"));
    setPosRole(m_button, fullWidth ? PosRoles::saveButtonFull : PosRoles::saveButton);
    m_button->setGlyph(PosIcons::save, 20);
    // While busy the ring stands where the icon was; the caption keeps its place.
    m_ring = new PosProgressRing(18, posRoleColor(PosColorRole::onAccent), 2.2, m_button);
    m_ring->hide();
    // The footer watches the button because the icon's place depends on the button's size,
    // direction, font and style, which can change without the footer being resized.
    m_button->installEventFilter(this);
    // In the full form the button takes the whole row. In the short form it takes no stretch, and
    // the empty stretch after it holds it at the start side.
    row->addWidget(m_button, fullWidth ? 1 : 0);
    if (!fullWidth)
        row->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // An empty callback is allowed: the tap then does nothing. The busy test backs up the
        // disabled button, so a save does not start while one is running.
        if (!m_busy && m_onSave)
            m_onSave();
    });
    // Comes last because it touches both the button and the ring, which must exist by then.
    setBusy(busy);
}

// There is no early return for an unchanged state, so the constructor can use it to set up the
// first look. The footer does not leave the busy state by itself: whoever set it must call this
// with false when the work ends, on failure too, or the button stays disabled.
void PosSaveFooter::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setEnabled(!busy);
    m_button->setGlyphVisible(!busy);
    // The ring is placed before it is shown, so it does not appear at an outdated spot first.
    placeRing();
    PosKit::setShown(m_ring, busy);
}

// Where the style draws the icon: before the caption at the leading side, the pair centred.
void PosSaveFooter::placeRing()
{
    // Keeps the ring's own size and moves only its centre onto the icon's, so the two may differ
    // in size.
    QRect ring(QPoint(), m_ring->size());
    ring.moveCenter(m_button->glyphRect().center());
    m_ring->setGeometry(ring);
}

void PosSaveFooter::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The short form is at most 300 wide, at the start side.
    if (!m_fullWidth) {
        const QMargins m = layout()->contentsMargins();
        // With side margins of 16 each, a footer 500 wide has 468 left and the button gets 300;
        // one 250 wide gives it 218. The lower bound of 0 covers a footer narrower than its
        // margins, where the difference is negative.
        m_button->setFixedWidth(std::max(0, std::min(300, width() - m.left() - m.right())));
    }
}

bool PosSaveFooter::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks on: the event still goes to the base class and then to the button, so the button
    // handles its own resize or font change as usual.
    if (watched == m_button
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange
            || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        placeRing();
    return QFrame::eventFilter(watched, event);
}

void PosSaveFooter::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_fullWidth)
        return;
    // The light shadow cast upward, drawn inside the bar's top edge.
    QPainter painter(this);
    // The shade fades from 6 % of the text colour to nothing within 6 pixels. It is painted after
    // the frame, so it lies over the bar's ground, and it starts one pixel down, leaving the top
    // row as the frame drew it.
    QLinearGradient shade(0, 0, 0, 6);
    shade.setColorAt(0, posRoleColor(PosColorRole::text, 0.06));
    shade.setColorAt(1, posRoleColor(PosColorRole::text, 0.0));
    painter.fillRect(QRect(0, 1, width(), 6), shade);
}

PosMetricsRow::PosMetricsRow(const QList<Metric> &metrics, QWidget *parent)
    : QWidget(parent)
{
    for (const Metric &metric : metrics) {
        auto *box = new QFrame(this);
        setPosRole(box, PosRoles::metricBox);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(PosPadding::box);
        column->setSpacing(PosSpace::tight);
        QLabel *label = PosKit::label(metric.label, PosRoles::metricLabel, box);
        label->setObjectName(QStringLiteral("label"));
        label->setWordWrap(true);
        column->addWidget(label);
        QLabel *value = settingsColouredLabel(metric.value, PosRoles::metricValue, metric.accent, box);
        value->setObjectName(QStringLiteral("value"));
        value->setWordWrap(true);
        column->addWidget(value);
        // The order of this list is the order on screen, from the start side; place() counts on
        // it.
        m_boxes << box;
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// For 350 pixels and 4 boxes: three gaps take 30, and each box gets 320 / 4 = 80. The result stays
// fractional, and place() does the rounding. An empty row gives 0 instead of a division by zero.
double PosMetricsRow::boxWidth(double available, int count)
{
    if (count <= 0)
        return 0;
    return (available - gap * (count - 1)) / count;
}

int PosMetricsRow::wholeWordBoxWidth() const
{
    if (m_boxes.isEmpty())
        return 0;
    int widest = 0;
    for (QWidget *box : m_boxes) {
        // The style may set the fonts and frame only when a widget is polished, which normally
        // happens at its first show. Forcing it here keeps a measurement made before that from
        // using the default font.
        box->ensurePolished();
        int word = 0;
        for (QLabel *text : box->findChildren<QLabel *>()) {
            text->ensurePolished();
            const QFontMetrics metrics(text->font());
            for (const QString &piece : text->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                word = std::max(word, metrics.horizontalAdvance(piece));
        }
        // A word of 60 pixels in a box with side margins of 12 and a frame of 1 needs 60 + 24 + 2
        // + 1 = 87.
        const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
        const auto *frame = qobject_cast<const QFrame *>(box);
        const int border = frame ? 2 * frame->frameWidth() : 0;
        // A pixel to spare: a label wraps a word that fills its width exactly.
        widest = std::max(widest, word + margins.left() + margins.right() + border + 1);
    }
    return widest;
}

QSize PosMetricsRow::sizeHint() const
{
    // The row keeps a fixed height: the one its boxes need at the width it was given (the window's
    // until it is laid out).
    const int width = int(PosLayout::of(this).width());
    // Until a size has been set, width() is just Qt's default and says nothing about the room, so
    // the height is worked out for the window's width instead.
    return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
}

QSize PosMetricsRow::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the row below the window's width it hints at,
    // while the height its boxes need is still kept.
    return {0, sizeHint().height()};
}

int PosMetricsRow::heightForWidth(int width) const
{
    // Rounded down on purpose of safety in wrapping: place() makes no box narrower than this whole
    // number, so a text does not wrap into more lines than were counted. At 321 pixels and 3 boxes
    // the share is 100.33, measured as 100, and the placed boxes are 100, 101 and 100 wide.
    const int each = int(boxWidth(width, int(m_boxes.size())));
    int height = 0;
    for (const QWidget *box : m_boxes) {
        const int wrapped = box->heightForWidth(each);
        // A negative answer means the box's height does not depend on its width; its plain size
        // hint counts then. A row without boxes ends up with height 0.
        height = std::max(height, wrapped < 0 ? box->sizeHint().height() : wrapped);
    }
    return height;
}

bool PosMetricsRow::event(QEvent *event)
{
    // A box's text changed (the boxes are placed by hand, outside a layout): the row asks for a
    // new height only when the tallest box needs one. Changed while out of sight, no request
    // came: the height is checked again when the row shows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        // Asks the parent for a new height only on a difference. Once the row has been given the
        // height it needs, the comparison holds and the requests stop.
        if (heightForWidth(width()) != height())
            updateGeometry();
        // The boxes are placed even when the row's height stays the same, because a new height may
        // not come and no resize would then place them.
        place();
        // A layout request is fully dealt with here, while a show event must go on to the base
        // class for its normal handling.
        if (event->type() == QEvent::LayoutRequest)
            return true;
    }
    return QWidget::event(event);
}

void PosMetricsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change how the texts wrap, and with it the height needed. The boxes are
    // still placed at the present height; if the parent grants another one, this runs again.
    if (heightForWidth(width()) != height())
        updateGeometry();
    place();
}

void PosMetricsRow::place()
{
    const int count = int(m_boxes.size());
    const double each = boxWidth(width(), count);
    for (int i = 0; i < count; ++i) {
        // Both edges are rounded from the exact position, not the width added up box by box, so
        // errors do not pile up. At 321 pixels and 3 boxes the edges are 0–100, 110–211 and
        // 221–321, and the last one meets the row's end exactly.
        const int left = int(std::round(i * (each + gap)));
        const int right = int(std::round(i * (each + gap) + each));
        const QRect logical(left, 0, right - left, height());
        // The positions are counted from the start side and mirrored here on a right-to-left page:
        // the first box of that row, 0–100, then lands at 221–321.
        m_boxes.at(i)->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
    }
}

PosSidebarTile *PosSettingsUi::sidebarTile(const QString &iconGlyph, const QString &label, std::function<void()> onTap,
                                           bool selected, bool dense)
{
    auto *tile = new PosSidebarTile(iconGlyph, label, selected, dense);
    // The tile does not select itself on a tap; the callback's owner has to call setSelected on
    // the tiles. The callback lives in a connection bound to the tile and goes away with it.
    QObject::connect(tile, &QAbstractButton::clicked, tile, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return tile;
}

QLabel *PosSettingsUi::sectionLabel(const QString &text)
{
    // The label holds the upper-cased text, so reading text() back does not return the string
    // passed in.
    QLabel *label = PosKit::label(text.toUpper(), PosRoles::sectionLabel);
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    label->setFont(spaced);
    return label;
}

// The role decides only which icon is shown; it does not appear as text. The name takes the
// remaining width and is limited to one line.
QFrame *PosSettingsUi::userCard(const QString &displayName, const QString &role)
{
    auto *card = new QFrame;
    setPosRole(card, PosRoles::userCard);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(PosPadding::box);
    row->setSpacing(PosSpace::small);
    auto *icon = new PosIconView(PosCurrentUserChip::roleGlyph(role), 20, posRoleColor(PosColorRole::accent), card);
    icon->setObjectName(QStringLiteral("icon"));
    auto *name = new PosElidedLabel(displayName, 1, card);
    name->setObjectName(QStringLiteral("name"));
    setPosRole(name, PosRoles::userCardName);
    row->addWidget(icon);
    row->addWidget(name, 1);
    return card;
}

// The subtitle comes before the title among the parameters. Both are strings, so swapping them
// compiles without a warning.
QFrame *PosSettingsUi::pageHeader(const QString &iconGlyph, QWidget *leading, const QString &subtitle,
                                  const QString &title)
{
    auto *bar = new QFrame;
    setPosRole(bar, PosRoles::settingsHeaderBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(PosPadding::settingsBar);
    row->setSpacing(PosSpace::medium);
    // The leading widget is optional. When given, it becomes a child of the bar and is deleted
    // with it, so the caller must not delete it separately.
    if (leading) {
        leading->setParent(bar);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto *icon = new PosIconView(iconGlyph, 22, posRoleColor(PosColorRole::accent), bar);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setBadge(40, posRoleColor(PosColorRole::accent, 0.10), PosRadius::tile);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    auto *titleLabel = new PosElidedLabel(title, 1, bar);
    titleLabel->setObjectName(QStringLiteral("title"));
    setPosRole(titleLabel, PosRoles::pageTitle);
    auto *subtitleLabel = new PosElidedLabel(subtitle, 2, bar);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    setPosRole(subtitleLabel, PosRoles::pageSubtitle);
    subtitleLabel->setLineHeight(1.45);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    return bar;
}

PosSaveFooter *PosSettingsUi::saveFooter(bool fullWidth, const QString &label, std::function<void()> onSave, bool busy)
{
    return new PosSaveFooter(fullWidth, label, std::move(onSave), busy);
}

QScrollArea *PosSettingsUi::settingsScrollPage(QWidget *content, std::optional<QMargins> margins)
{
    // The page, resized to at least the viewport, paints the white: the viewport under it paints
    // nothing (one fill fewer on every paint, the same pixels).
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, and since there is no sideways scroll bar, content
    // whose minimum width exceeds the viewport is cut at the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    posEnableFingerScroll(scroll);
    auto *page = new QWidget;
    page->setAttribute(Qt::WA_StyledBackground);
    setPosRole(page, PosRoles::settingsPage);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margins.value_or(PosPadding::card));
    column->addWidget(content);
    // Takes up the spare height when the content is shorter than the viewport, so the content
    // stays at the top instead of being spread out.
    column->addStretch(1);
    // Set only after the page has its layout and content, because the scroll area sizes the widget
    // from them.
    scroll->setWidget(page);
    return scroll;
}

// Unlike the scroll page, this one neither scrolls nor adds margins, gaps or a closing stretch:
// the widgets lie edge to edge in list order, become the page's children and share any spare
// height by their own size policies.
QWidget *PosSettingsUi::settingsListPage(const QList<QWidget *> &column)
{
    auto *page = new QWidget;
    page->setAttribute(Qt::WA_StyledBackground);
    setPosRole(page, PosRoles::settingsPage);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(PosPadding::none);
    layout->setSpacing(PosSpace::none);
    for (QWidget *w : column)
        layout->addWidget(w);
    return page;
}

QFrame *PosSettingsUi::panel(QWidget *content, QMargins margins, const QString &title, const QString &subtitle)
{
    auto *card = new QFrame;
    setPosRole(card, PosRoles::settingsPanel);
    // Maximum makes the size hint the upper limit, so a panel in a tall column does not grow
    // beyond what its content asks for.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(margins);
    column->setSpacing(PosSpace::tight);
    // The title governs the whole heading: with an empty title the subtitle and the extra space
    // are left out too, even if a subtitle was passed.
    if (!title.isEmpty()) {
        QLabel *titleLabel = PosKit::label(title, PosRoles::panelTitle, card);
        titleLabel->setObjectName(QStringLiteral("title"));
        titleLabel->setWordWrap(true);
        QLabel *subtitleLabel = PosKit::label(subtitle, PosRoles::panelSubtitle, card);
        subtitleLabel->setObjectName(QStringLiteral("subtitle"));
        subtitleLabel->setWordWrap(true);
        column->addWidget(titleLabel);
        column->addWidget(subtitleLabel);
        column->addSpacing(10);
    }
    // Content may be null, which gives a panel with just its heading.
    if (content)
        column->addWidget(content);
    return card;
}

QFrame *PosSettingsUi::summaryHeader(const QString &note, const QString &caption, const QString &value,
                                     std::optional<QColor> accent, const QString &periodLabel)
{
    // One colour serves both the strip along the top and the period text, so the two match;
    // without an accent from the caller it is the theme's.
    const QColor colour = accent.value_or(posRoleColor(PosColorRole::accent));
    auto *card = new SettingsSummaryFrame(colour);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(PosPadding::summaryCard);
    column->setSpacing(PosSpace::tight);
    QLabel *captionLabel = PosKit::label(caption, PosRoles::summaryCaption, card);
    captionLabel->setObjectName(QStringLiteral("caption"));
    QLabel *valueLabel = PosKit::label(value, PosRoles::summaryValue, card);
    valueLabel->setObjectName(QStringLiteral("value"));
    column->addWidget(captionLabel);
    column->addWidget(valueLabel);
    // An empty note or period adds no label at all, because an empty one would still take a line's
    // height and spacing.
    if (!note.isEmpty()) {
        QLabel *noteLabel = PosKit::label(note, PosRoles::summaryNote, card);
        noteLabel->setObjectName(QStringLiteral("note"));
        noteLabel->setWordWrap(true);
        column->addWidget(noteLabel);
    }
    if (!periodLabel.isEmpty()) {
        QLabel *period = settingsColouredLabel(periodLabel, PosRoles::summaryPeriod, colour, card);
        period->setObjectName(QStringLiteral("period"));
        column->addWidget(period);
    }
    return card;
}

PosMetricsRow *PosSettingsUi::metricsRow(const QList<PosMetricsRow::Metric> &metrics)
{
    return new PosMetricsRow(metrics);
}

QFrame *PosSettingsUi::infoBanner(const QColor &background, const QColor &foreground, const QString &iconGlyph,
                                  const QString &text)
{
    auto *banner = new SettingsBannerFrame(background, foreground);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(PosPadding::box);
    row->setSpacing(PosSpace::regular);
    auto *icon = new PosIconView(iconGlyph, 20, foreground, banner);
    icon->setObjectName(QStringLiteral("icon"));
    // Aligned to the top so that the icon stays beside the first line when the text wraps to
    // several.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel *label = settingsColouredLabel(text, PosRoles::bannerText, foreground, banner);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return banner;
}

QWidget *PosSettingsUi::introText(const QString &text)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    // The holder exists for its bottom margin: the gap below the banner is part of the returned
    // widget, so pages need not add spacing after it.
    column->setContentsMargins(0, 0, 0, PosSpace::medium);
    column->addWidget(infoBanner(posRoleColor(PosColorRole::chipGround), posRoleColor(PosColorRole::mutedText), PosIcons::info, text));
    return holder;
}

QFrame *PosSettingsUi::emptyState(const QString &iconGlyph, const QString &text)
{
    auto *box = new QFrame;
    setPosRole(box, PosRoles::settingsPanel);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(PosPadding::emptyPanel);
    column->setSpacing(PosSpace::regular);
    auto *icon = new PosIconView(iconGlyph, 56, posRoleColor(PosColorRole::mutedText, 0.35), box);
    icon->setObjectName(QStringLiteral("icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *label = PosKit::label(text, PosRoles::emptyText, box);
    label->setObjectName(QStringLiteral("text"));
    // The label fills the column's width, so its text must be centred inside it; the icon is
    // centred by the layout instead.
    PosKit::setAlignment(label, Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return box;
}

QLabel *PosSettingsUi::tableHead(const QString &text, bool alignEnd)
{
    QLabel *label = PosKit::label(text, PosRoles::tableHead);
    // Leading and trailing follow the layout direction, so on a right-to-left page a head aligned
    // to the end stands at the left, over its column's figures.
    PosKit::setAlignment(label, (alignEnd ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
    return label;
}

QWidget *PosSettingsUi::errorState(const QString &message)
{
    return PosAppErrorState::fromMessage(message);
}

// Returns a description of the field, not a widget. The helper text is left empty and no fill
// colour is set; a caller that needs either can change the returned value.
PosFieldDecoration PosSettingsUi::fieldDecoration(const QString &label, const QString &hint, const QString &suffixIcon)
{
    return PosFieldDecoration{.label = label, .hint = hint, .helperText = QString(), .suffixIcon = suffixIcon,
                              .fillColor = std::nullopt, .look = PosFieldLook::settings};
}

#include "moc_pos_settings_ui.cpp"
