/*
 * Builds a dialog as one vertical column (head row, subtitle, scrolling body, optional actions)
 * and paints its rounded ground, head band and outline itself. Window layouts reach applyLayout
 * from the window watch and from open; it restyles the column for the size class, and the setters
 * force a full pass by resetting m_sizeIndex to -1 first. The column's gaps are found by position,
 * so the constructor, setHead, attachActions and applyLayout must agree on the order of its items.
 * open settles the width rule, density and head before the overlay takes the frame. The body
 * enters the scroll area late, at reparenting, polish or the first size query.
 */
#include "widgets/pos_dialog_frame.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_fitting_scroll_area.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_window_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Phone, compact or desktop (medium and large alike): 0, 1 or 2.
int sizeIndex(const PosLayout &layout)
{
    // The result indexes the per-class tables below, which therefore list their entries as phone,
    // compact, desktop.
    if (layout.isPhone())
        return 0;
    return layout.isCompact() ? 1 : 2;
}

// The gaps after the subtitle and before the actions on desktops; elsewhere, and dense, both 12.
constexpr int kSubtitleGapDesktop = PosSpace::large;
constexpr int kActionsGapDesktop = PosSpace::dialogActions;
constexpr int kGapSmall = PosSpace::medium;
// Between the buttons of the frame's own action row.
constexpr int kActionSpacing = PosSpace::small;

} // namespace

// The body must not be null. Body and actions are reparented into the frame's widget tree, so Qt
// deletes them with it. The text roles and gaps given here are the desktop ones; applyLayout at
// the end replaces them with those of the actual size class.
PosDialogFrame::PosDialogFrame(const QString &title, const QString &subtitle, const QString &iconGlyph,
                               QWidget *body, QWidget *actions, double maxWidth, QWidget *parent)
    : QFrame(parent)
    , m_maxWidth(maxWidth)
    , m_layout(PosLayout::fromConstraints(PosLayout::unbounded, PosLayout::unbounded))
    , m_body(body)
{
    using namespace PosLayouting;
    m_badge = new PosIconView(iconGlyph, PosSize::dialogBadgeGlyph, posRoleColor(PosColorRole::accent), this);
    m_badge->setObjectName(QStringLiteral("badge"));
    // A hidden widget takes no room in a Qt layout, so without a glyph the title moves to the
    // start of the row.
    m_badge->setVisible(!iconGlyph.isEmpty());
    m_title = PosKit::label(title, PosRoles::dialogTitleDesktop, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    m_close = PosKit::iconButton(PosIcons::close, posRoleColor(PosColorRole::mutedText), PosSize::dialogClose, QString(), this);
    m_close->setObjectName(QStringLiteral("close"));
    // 0 sets no line limit: the subtitle wraps as far as it needs, until setHead caps it at two
    // lines.
    m_subtitle = new PosElidedLabel(subtitle, 0, this);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    setPosRole(m_subtitle, PosRoles::dialogSubtitleDesktop);

    m_scroll = new PosFittingScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport stays unfilled so that the ground painted by paintEvent shows behind the body.
    m_scroll->viewport()->setAutoFillBackground(false);
    posEnableFingerScroll(m_scroll);
    // Handed to the scroll area once the frame has its parent: setWidget measures, and so
    // polishes, the whole body, and moving a polished tree into the overlay polishes it again.
    body->setParent(m_scroll->viewport());

    // Painted here rather than by a style-sheet border radius, which clips every child's paint.
    // The spacers after the subtitle (3) and before the actions (5) follow the size class.
    // The titles stand in a column of their own, so that a caption or band head can put the
    // subtitle under the title beside the badge.
    m_titles = Column{Spacing{PosSpace::none}, m_title}.build();
    m_headRow = Row{Spacing{PosSpace::medium}, Item{m_badge, 0, Qt::AlignVCenter}, m_titles, Item{m_close, 0, Qt::AlignTop}}
                    .build();
    // The titles take the row's spare width, which keeps the close button at the far end.
    m_headRow->setStretchFactor(m_titles, 1);
    // Places in this column: head row 0, gap 1, subtitle 2, gap 3, scroll area 4, then the
    // actions' gap 5 and the actions 6. applyLayout reaches the gaps by these numbers, so an item
    // inserted ahead of them would make it miss its spacer or resize another.
    m_column = Column{Spacing{PosSpace::none}, m_headRow, Space{PosSpace::snug}, m_subtitle, Space{kSubtitleGapDesktop},
                      Item{m_scroll, 1}}
                   .attachTo(this);
    if (actions)
        attachActions(actions);

    // The overlay is looked up at the click, since the frame is built before an overlay holds it;
    // outside one the click cancels nothing.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    PosKit::onLanguage(m_close, [close = m_close](const PosL10n &l10n) {
        close->setToolTip(l10n.t(QStringLiteral("common.close")));
    });
    auto *watch = new PosWindowWatch(this, [this](const PosLayout &layout) { applyLayout(layout); });
    // Applied here as well, so that a size query before the first window change meets a finished
    // layout. m_sizeIndex starts at -1, which matches no size class.
    applyLayout(watch->layout());
}

// With wide, the 94 % is taken of the whole window: a maxWidth of 900 gives 900 in a window 1000
// wide (940 allowed) and 752 in one 800 wide. On a phone wide has no effect.
double PosDialogFrame::maxWidthFor(const PosLayout &layout, double maxWidth, bool wide)
{
    if (layout.isPhone())
        return layout.dialogMaxWidth();
    constexpr double share = 0.94;
    return std::min(maxWidth, wide ? share * layout.width() : layout.dialogMaxWidth(share));
}

// A window 800 high allows 752 on phone and compact, 704 on desktop.
double PosDialogFrame::maxHeightFor(const PosLayout &layout)
{
    return (layout.isPhone() || layout.isCompact() ? 0.94 : 0.88) * layout.height();
}

QColor PosDialogFrame::barrierColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.35f);
}

QMargins PosDialogFrame::insetPadding(const PosLayout &layout)
{
    static const QMargins insets[] = {PosPadding::dialogInsetPhone, PosPadding::dialogInsetCompact, PosPadding::dialogInsetDesktop};
    return insets[sizeIndex(layout)];
}

// True says that a dialog was open, not that it closed: with the close button hidden or disabled
// it stays open and the result is still true.
bool PosDialogFrame::closeTopForBack(const QWidget *anyWidgetOfWindow)
{
    const QList<PosOverlay *> open = PosOverlay::openIn(anyWidgetOfWindow);
    if (open.isEmpty())
        return false;
    PosOverlay *top = open.last();
    // The overlay's content may be the frame itself or a widget that holds one deeper inside.
    auto *frame = qobject_cast<PosDialogFrame *>(top->content());
    if (!frame)
        frame = top->content()->findChild<PosDialogFrame *>();
    if (frame) {
        // Clicking, rather than cancelling the overlay directly, also runs whatever else is
        // connected to the button.
        if (frame->m_close->isVisible() && frame->m_close->isEnabled())
            frame->m_close->click();
    } else if (top->options().dismissOnEscape) {
        top->cancel();
    }
    return true;
}

QMargins PosDialogFrame::contentPadding(const PosLayout &layout)
{
    static const QMargins padding[] = {PosPadding::panel, PosPadding::dialogCompact, PosPadding::dialogDesktop};
    return padding[sizeIndex(layout)];
}

// Appends the gap and the row as places 5 and 6, so it must run after the column is built and once
// per frame. The gap starts at the desktop size; a full applyLayout pass corrects it.
void PosDialogFrame::attachActions(QWidget *actions)
{
    m_actions = actions;
    m_column->addSpacing(kActionsGapDesktop);
    actions->setParent(this);
    m_column->addWidget(actions);
}

void PosDialogFrame::addAction(QWidget *action, int stretch)
{
    // Without actions from the constructor, the first call makes the row; later calls find
    // m_actions set and add to it.
    if (!m_actions) {
        auto *row = new QWidget;
        PosLayouting::Row{PosLayouting::Spacing{kActionSpacing}}.attachTo(row);
        attachActions(row);
        // The gap above the row follows the size class.
        m_sizeIndex = -1;
        // The layout is the same as before, but the reset index makes this a full pass, which now
        // finds the spacer at place 5.
        applyLayout(m_layout);
    }
    action->setParent(m_actions);
    // An actions widget handed to the constructor needs a box layout of its own for this cast to
    // hold.
    static_cast<QBoxLayout *>(m_actions->layout())->addWidget(action, stretch);
}

// Const because sizeHint has to call it, hence the mutable flag. Whichever caller comes first does
// the work.
void PosDialogFrame::attachBody() const
{
    if (m_bodyAttached)
        return;
    // Set before setWidget, so that a size query arriving from inside that call returns at once
    // instead of attaching again.
    m_bodyAttached = true;
    m_scroll->setWidget(m_body);
    // setWidget turns the body's own background on; the dialog's white shows through instead.
    m_body->setAutoFillBackground(false);
}

// ParentChange covers the move into an overlay, Polish a frame that is shown without being moved.
bool PosDialogFrame::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)
        attachBody();
    return QFrame::event(event);
}

// The width asked for is the largest allowed, not the content's own, and the height is what the
// column needs at that width. The body is attached first, or the scroll area would be measured
// empty.
QSize PosDialogFrame::sizeHint() const
{
    attachBody();
    // Rounded down as the default cap in open is, so that hint and cap agree: a limit of 413.6
    // gives 413 in both.
    const int width = int(std::floor(maxWidthFor(m_layout, m_maxWidth, m_wide)));
    const int height = hasHeightForWidth() ? heightForWidth(width) : QFrame::sizeHint().height();
    return {width, height};
}

// The flag counts on desktops only; in the other size classes the full pass yields the same values
// as before.
void PosDialogFrame::setDense(bool dense)
{
    if (dense == m_dense)
        return;
    m_dense = dense;
    m_sizeIndex = -1;
    applyLayout(m_layout);
}

// Works one way: the subtitle leaves the main column and is not put back, and a call with standard
// is ignored because the constructor already builds that head.
void PosDialogFrame::setHead(PosDialogHead head)
{
    if (head == m_head || head == PosDialogHead::standard)
        return;
    m_head = head;
    // The subtitle moves under the title; a spacer keeps the column's places.
    const int at = m_column->indexOf(m_subtitle);
    m_column->removeWidget(m_subtitle);
    // The subtitle stood at place 2; with the empty spacer there, the gaps remain at 3 and 5,
    // where applyLayout looks for them.
    m_column->insertSpacing(at, 0);
    m_titles->addSpacing(PosSpace::hairline);
    m_titles->addWidget(m_subtitle);
    m_subtitle->setMaxLines(2);
    const bool band = head == PosDialogHead::band;
    const QColor ink = posRoleColor(band ? PosColorRole::onAccent : PosColorRole::mutedText);
    m_close->setIcon(PosIcons::icon(PosIcons::close, ink));
    // applyLayout restyles the badge's tile and size but not its glyph colour, so the colour is
    // set here.
    m_badge->setColor(band ? posRoleColor(PosColorRole::onAccent) : posRoleColor(PosColorRole::text));
    m_sizeIndex = -1;
    applyLayout(m_layout);
}

// Reads the head row's geometry, so the result holds once the column has been laid out at the
// current width.
QRect PosDialogFrame::headBand() const
{
    if (m_head == PosDialogHead::standard)
        return {};
    // As much below the head as there is above it.
    const int top = m_column->contentsMargins().top();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a top margin of 20
    // and a head row 40 high, the row ends at 59 and the band is 59 + 1 + 20 = 80 high.
    return QRect(0, 0, width(), m_headRow->geometry().bottom() + 1 + top);
}

void PosDialogFrame::applyLayout(const PosLayout &layout)
{
    // Compared before m_layout is overwritten, since the old window size is needed here.
    const bool resized = layout.width() != m_layout.width() || layout.height() != m_layout.height();
    m_layout = layout;
    const int size = sizeIndex(layout);
    // Restyled only when the size class changes; within one, only the largest width moves.
    if (size == m_sizeIndex) {
        // The styling still holds, but sizeHint depends on the window's size, so the parent has to
        // ask for it again.
        if (resized)
            updateGeometry();
        return;
    }
    m_sizeIndex = size;
    const bool desktop = size == 2;
    // A frame marked dense keeps the normal compact or phone look when its window shrinks to that
    // class.
    const bool dense = desktop && m_dense;
    QMargins padding = contentPadding(layout);
    if (dense) {
        // The phone's padding above and below.
        padding.setTop(PosPadding::panel.top());
        padding.setBottom(PosPadding::panel.bottom());
    }
    m_column->setContentsMargins(padding);
    const int badge = desktop ? PosSize::dialogBadge : PosSize::dialogBadgeCompact;
    m_badge->setGlyphSize(desktop ? PosSize::dialogBadgeGlyph : PosSize::dialogBadgeGlyphCompact);
    static const char *const titleRoles[] = {PosRoles::dialogTitlePhone, PosRoles::dialogTitleCompact,
                                             PosRoles::dialogTitleDesktop};
    int subtitleGap = desktop && !dense ? kSubtitleGapDesktop : kGapSmall;
    switch (m_head) {
    case PosDialogHead::standard:
        m_badge->setBadge(badge, posRoleColor(PosColorRole::accent, 0.10), PosRadius::control);
        PosKit::setRole(m_title, titleRoles[size]);
        PosKit::setRole(m_subtitle, desktop ? PosRoles::dialogSubtitleDesktop : PosRoles::dialogSubtitle);
        break;
    case PosDialogHead::caption:
    case PosDialogHead::band: {
        const bool band = m_head == PosDialogHead::band;
        m_badge->setBadge(badge, band ? posRoleColor(PosColorRole::onAccent, 0.18) : posRoleColor(PosColorRole::chipGround),
                          PosRadius::control);
        PosKit::setRole(m_title, band ? PosRoles::dialogBandTitle : PosRoles::dialogHeadTitle);
        PosKit::setRole(m_subtitle, band ? PosRoles::dialogBandName : PosRoles::dialogHeadName);
        // The subtitle now stands under the title, so the gap that led to it closes to nothing.
        if (auto *gap = m_column->itemAt(1)->spacerItem())
            gap->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // Below the band as much room as above the head, then the body's own gap.
        subtitleGap += padding.top();
        break;
    }
    }
    // For a caption in a compact window with a top margin of 16, this gap is 12 + 16 = 28: the
    // first 16 lie under the band, the other 12 separate it from the body.
    if (auto *gap = m_column->itemAt(3)->spacerItem())
        gap->changeSize(0, subtitleGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (m_actions) {
        if (auto *gap = m_column->itemAt(5)->spacerItem())
            gap->changeSize(0, desktop && !dense ? kActionsGapDesktop : kGapSmall, QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    }
    // Changing a spacer's size does not tell its layout, so the cached sizes are dropped by hand
    // before the parent measures again.
    m_column->invalidate();
    updateGeometry();
}

// A full paint goes ground, head band, outline, so that the outline ends up on top of the band's
// edges.
void PosDialogFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A caption head stands on a light grey body.
    const QColor ground = posRoleColor(m_head == PosDialogHead::caption ? PosColorRole::softGround : PosColorRole::surface);
    const QRect band = headBand();
    // A child repainting inside (a typed amount), clear of the corners and of the head's band, needs
    // only the ground under it, not the outline.
    if (rect().adjusted(PosRadius::dialog, PosRadius::dialog, -PosRadius::dialog, -PosRadius::dialog).contains(event->rect())
        && !band.intersects(event->rect())) {
        painter.fillRect(event->rect(), ground);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half-pixel inset puts the 1 px pen on pixel centres, so the line fills the outermost
    // pixels instead of blurring over two.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::dialog, PosRadius::dialog);
    painter.fillPath(frame, ground);
    if (!band.isEmpty()) {
        painter.save();
        // The clip rounds the band's upper corners with the frame. It has to be undone before the
        // outline is drawn: the pen straddles this same path and would lose its outer half.
        painter.setClipPath(frame);
        if (m_head == PosDialogHead::band) {
            // From the deep red at the reading start to the accent at the end.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            QLinearGradient shade(rtl ? band.topRight() : band.topLeft(), rtl ? band.bottomLeft() : band.bottomRight());
            shade.setColorAt(0, posRoleColor(PosColorRole::accentDeep));
            shade.setColorAt(1, posRoleColor(PosColorRole::accent));
            painter.fillRect(band, shade);
        } else {
            painter.fillRect(band, posRoleColor(PosColorRole::surface));
            // bottom() is still inside the band: for one 80 high the rule starts at y 79, not at
            // 80 where the body's ground begins.
            painter.fillRect(QRect(band.left(), band.bottom(), band.width(), PosLine::hairline), posRoleColor(PosColorRole::line));
        }
        painter.restore();
    }
    painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
    painter.drawPath(frame);
}

PosOverlay *PosDialogFrame::open(QWidget *opener, bool dismissOnBarrierTap, bool dismissOnEscape)
{
    PosDialogSizing sizing;
    sizing.dismissOnBarrierTap = dismissOnBarrierTap;
    sizing.dismissOnEscape = dismissOnEscape;
    return open(opener, sizing);
}

PosOverlay *PosDialogFrame::open(QWidget *opener, const PosDialogSizing &sizing)
{
    // Stored before the frame is measured, since both sizeHint and the default size cap below read
    // it.
    m_wide = sizing.wide;
    PosOverlayOptions options;
    options.barrier = barrierColor();
    options.dismissOnBarrierTap = sizing.dismissOnBarrierTap;
    options.dismissOnEscape = sizing.dismissOnEscape;
    if (sizing.insets)
        options.insets = sizing.insets;
    else
        options.insets = [](const PosLayout &layout) { return insetPadding(layout); };
    if (sizing.maxSize) {
        options.maxSize = sizing.maxSize;
    } else {
        // Reads the frame's members at the time of the call, so the frame must be alive whenever
        // the overlay asks for its cap.
        options.maxSize = [this](const PosLayout &layout) {
            return QSize(int(std::floor(maxWidthFor(layout, m_maxWidth, m_wide))), int(std::floor(maxHeightFor(layout))));
        };
    }
    // This only switches density on; false leaves an earlier setDense(true) standing.
    if (sizing.dense)
        setDense(true);
    setHead(sizing.head);
    // The opener's window now decides the size class, before the overlay takes the frame. Without
    // an opener the layout found earlier stays.
    if (opener)
        applyLayout(PosLayout::of(opener));
    return PosOverlay::open(opener, this, options);
}

#include "moc_pos_dialog_frame.cpp"
