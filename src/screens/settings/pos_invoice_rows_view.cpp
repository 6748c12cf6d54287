/*
 * Paints the invoice rows in a single widget and puts one child, the detail panel, under the open
 * row. The invoices, the open id and the loaded details belong to the block and are read from it
 * each time; the view keeps animation state and drawing caches. A click goes to the block's
 * toggle(), while openChanged() and detailChanged() bring the view in line with the block. Both
 * refill the panel and end in relayout(), which sets the widget's height and the panel's place
 * from the same row geometry that painting and hit testing use.
 */
#include "screens/settings/pos_invoice_rows_view.h"

#include "screens/settings/pos_report_invoices_block.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_painted_alignment.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor invoicesOpenRow{0xFF, 0xF7, 0xF5};

// The settlement label in at most two lines, the second cut with an ellipsis.
QStringList invoicesTwoLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    // Without any width no line can be laid out, and the badge is drawn without text.
    if (width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // Marks how far the lines reach into the text; whatever lies beyond it did not fit into
        // two lines.
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (consumed < text.size() && !lines.isEmpty()) {
        const QFontMetrics metrics(font);
        // The wrapped line fits by itself and would get no ellipsis, so the rest of the text is
        // joined to it before it is cut to the width.
        lines.last() = metrics.elidedText(lines.last() + text.mid(consumed), Qt::ElideRight, width);
    }
    return lines;
}

// Hospitality goes before debt, the order the settlement chip in the detail panel uses too. An
// invoice with neither flag gets the success colours.
ReportTagLook invoicesBadgeLook(const ReportInvoiceView &invoice)
{
    if (invoice.isHospitality)
        return {posRoleColor(PosColorRole::pending), posRoleColor(PosColorRole::pendingGround), std::nullopt};
    if (invoice.isDebt)
        return {posRoleColor(PosColorRole::accent), posRoleColor(PosColorRole::accent, 0.08), std::nullopt};
    return {posRoleColor(PosColorRole::successStrong), posRoleColor(PosColorRole::successGround), std::nullopt};
}

} // namespace

PosInvoiceRowsView::PosInvoiceRowsView(PosReportInvoicesBlock *block)
    : QWidget(block)
    , m_block(block)
{
    setObjectName(QStringLiteral("invoiceRows"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The rows paint their whole ground, so nothing behind them is painted again on a scroll.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_panel = new PosInvoiceDetailPanel(this);
    m_panel->hide();
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    m_grow.setDuration(growMs);
    m_grow.setEasingCurve(QEasingCurve::InOutCubic);
    // Growing changes heights, so each step lays the rows out again. Turning the arrow moves
    // nothing else, so its animation below asks for a repaint only.
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this] { relayout(); });
    // This signal comes when the animation reaches its end, not when stop() breaks it off. A
    // restart in openChanged() therefore does not lose the closing row it has just set.
    connect(&m_grow, &QVariantAnimation::finished, this, [this] {
        m_closingId.reset();
        relayout();
    });
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(1.0);
    m_turn.setDuration(turnMs);
    m_turn.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_turnFrom = std::nullopt;
}

int PosInvoiceRowsView::rowCount() const
{
    return int(m_block->m_invoices.size());
}

// Gives -1 when the list does not hold the id, which can happen to the open id when the list
// changes. The callers then treat it as having no row and no area.
int PosInvoiceRowsView::indexOf(qint64 orderId) const
{
    const QList<ReportInvoiceView> &rows = m_block->m_invoices;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).orderId == orderId)
            return i;
    return -1;
}

// Measured anew at each call, so it follows new content as well as a new width.
int PosInvoiceRowsView::detailTarget() const
{
    return m_panel->contentHeight(width());
}

// At rest the progress counts as 1: an open area then has its full height and a closing one none,
// whatever start heights are still stored.
double PosInvoiceRowsView::growProgress() const
{
    return m_grow.state() == QAbstractAnimation::Running ? m_grow.currentValue().toDouble() : 1.0;
}

int PosInvoiceRowsView::openDetailHeight() const
{
    if (!m_block->m_expandedId)
        return 0;
    const double p = growProgress();
    // From 60 to a target of 300, a quarter of the way gives 60 + 240 * 0.25 = 120. The target is
    // read at each step, so content that arrives during the movement leads the area to its new
    // height without a restart.
    return int(std::lround(m_openFrom + (detailTarget() - m_openFrom) * p));
}

// An empty optional equals no id, so the two tests also cover the case where nothing is open or
// closing.
int PosInvoiceRowsView::areaHeight(qint64 orderId) const
{
    if (m_block->m_expandedId == orderId)
        return openDetailHeight();
    if (m_closingId == orderId)
        return int(std::lround(m_closingFrom * (1.0 - growProgress())));
    return 0;
}

// A row lies at its index times the row height, pushed down by the areas under the rows above it.
// Its own area starts after it and does not count. With rows 50 high and an area of 200 under row
// 0, row 1 starts at 250.
QRect PosInvoiceRowsView::rowRect(int index) const
{
    int y = index * rowHeight;
    for (const std::optional<qint64> &id : {m_block->m_expandedId, m_closingId}) {
        if (!id)
            continue;
        const int at = indexOf(*id);
        if (at >= 0 && at < index)
            y += areaHeight(*id);
    }
    return QRect(0, y, width(), rowHeight);
}

// Gives -1 for a point in a detail area or below the last row. There must be at least one row,
// since the clamp would otherwise get an upper bound below its lower one.
int PosInvoiceRowsView::rowAt(int y) const
{
    // Rows before the open and closing ones lie at multiples of the row height; at most two areas
    // push the others down.
    int guess = std::clamp(y / rowHeight, 0, rowCount() - 1);
    // Areas only push rows down, so the guess is never too small and the search goes backwards.
    // With rows 50 high and an area of 200 under row 0, y = 260 gives guess 5 and ends at row 1,
    // which starts at 250; y = 100 ends at row 0, which does not contain it, so the result is -1.
    while (guess > 0 && rowRect(guess).top() > y)
        --guess;
    const QRect box = rowRect(guess);
    return box.contains(QPoint(box.left(), y)) ? guess : -1;
}

// A closed row has angle 0, an open one 180. A quarter of the way through, the opening row stands
// at 45 and the closing one at 135. At rest the progress is 1, so a row still noted in m_turnFrom
// is back at 0.
double PosInvoiceRowsView::arrowAngle(qint64 orderId) const
{
    const double p = m_turn.state() == QAbstractAnimation::Running ? m_turn.currentValue().toDouble() : 1.0;
    if (m_block->m_expandedId == orderId)
        return 180.0 * (m_turnFrom == orderId ? 1.0 : p);
    if (m_turnFrom == orderId)
        return 180.0 * (1.0 - p);
    return 0.0;
}

bool PosInvoiceRowsView::isAnimating() const
{
    return m_grow.state() == QAbstractAnimation::Running || m_turn.state() == QAbstractAnimation::Running;
}

void PosInvoiceRowsView::finishAnimations()
{
    // Jumping to the end runs the last step and, for the growth, the finished handler. The end
    // state is also set by hand below, because no signal comes when nothing was running.
    if (m_turn.state() == QAbstractAnimation::Running)
        m_turn.setCurrentTime(turnMs);
    if (m_grow.state() == QAbstractAnimation::Running)
        m_grow.setCurrentTime(growMs);
    m_turn.stop();
    m_grow.stop();
    m_closingId.reset();
    m_openFrom = detailTarget();
    relayout();
}

// The argument is not used: the areas are measured at the widget's current width. An id that is
// not in the list adds nothing, in line with rowRect().
int PosInvoiceRowsView::heightForWidth(int) const
{
    int height = rowCount() * rowHeight;
    for (const std::optional<qint64> &id : {m_block->m_expandedId, m_closingId})
        if (id && indexOf(*id) >= 0)
            height += areaHeight(*id);
    return height;
}

QSize PosInvoiceRowsView::sizeHint() const
{
    return {400, heightForWidth(width())};
}

QSize PosInvoiceRowsView::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

// The block's m_expandedId must already hold the new value, because detailChanged() fills the
// panel from it and areaHeight() goes by it. Only one row can be closing, so a row still shrinking
// from an earlier change loses its area at once.
void PosInvoiceRowsView::openChanged(std::optional<qint64> previous, std::optional<qint64> now)
{
    // The row that closes keeps its area while it shrinks; the one that opens grows from nothing.
    if (previous && indexOf(*previous) >= 0) {
        // This is the height last laid out, less than the full one if the row was still growing,
        // so the shrinking starts where the eye left it. It has to be read before detailChanged(),
        // whose relayout() overwrites it.
        const int current = isVisible() && m_lastOpenId == previous ? m_lastOpenHeight : 0;
        m_closingId = previous;
        m_closingFrom = current;
    } else {
        m_closingId.reset();
    }
    m_openFrom = 0;
    m_turnFrom = previous;
    detailChanged(false);
    if (isVisible()) {
        // start() does nothing on an animation that is already running, so it is stopped first to
        // begin again from 0.
        m_grow.stop();
        m_grow.start();
        m_turn.stop();
        m_turn.start();
    } else {
        // A hidden view skips the movement and takes the end state at once.
        m_closingId.reset();
        m_openFrom = detailTarget();
    }
    relayout();
}

void PosInvoiceRowsView::detailChanged(bool animate)
{
    PosReportInvoicesBlock *b = m_block;
    // Has to be taken before setContent(), which changes the target height.
    const int before = openDetailHeight();
    PosInvoiceDetailPanel::Content content;
    content.baseCurrencyName = b->m_baseCurrencyName;
    if (b->m_expandedId) {
        const int index = indexOf(*b->m_expandedId);
        if (index >= 0) {
            content.isHospitality = b->m_invoices.at(index).isHospitality;
            content.isDebt = b->m_invoices.at(index).isDebt;
        }
        // Loading goes before a stored detail, and a stored detail before the error. If none
        // applies, the state stays empty and the area has no height.
        if (b->m_loadingId == b->m_expandedId) {
            content.state = PosInvoiceDetailPanel::State::loading;
        } else if (const auto it = b->m_details.constFind(*b->m_expandedId); it != b->m_details.constEnd()) {
            content.state = PosInvoiceDetailPanel::State::detail;
            content.detail = *it;
        } else if (b->m_detailError) {
            content.state = PosInvoiceDetailPanel::State::failed;
            content.errorText = *b->detailErrorText();
        }
    }
    m_panel->setContent(content);
    // An area that is already moving is left to run, since openDetailHeight() picks up the new
    // target by itself. Only one at rest is started again, from the height it had before the
    // content changed.
    if (animate && b->m_expandedId && isVisible()) {
        // The area moves from its height now to the new content's.
        if (m_grow.state() != QAbstractAnimation::Running) {
            m_openFrom = before;
            m_closingId.reset();
            m_grow.start();
        }
    } else if (!isVisible()) {
        m_openFrom = detailTarget();
    }
    relayout();
}

void PosInvoiceRowsView::relayout()
{
    const std::optional<qint64> open = m_block->m_expandedId;
    const int index = open ? indexOf(*open) : -1;
    if (index >= 0) {
        const QRect row = rowRect(index);
        m_lastOpenId = open;
        m_lastOpenHeight = areaHeight(*open);
        // QRect::bottom() is the last pixel line inside the row, hence the + 1: a row 50 high at
        // 100 ends at 149 and its area starts at 150.
        m_panel->setGeometry(0, row.bottom() + 1, width(), m_lastOpenHeight);
        m_panel->show();
    } else {
        m_lastOpenId.reset();
        m_lastOpenHeight = 0;
        // The panel belongs to the open row alone. The area of a closing row is bare ground from
        // paintEvent() that gets smaller.
        m_panel->hide();
    }
    const int height = heightForWidth(width());
    // Setting the height makes the surrounding layout work again, so it is done only on a change.
    // The minimum is compared too, because the height may already be right without having been
    // fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    update();
}

void PosInvoiceRowsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The target depends on the width, so at rest the start height follows it. During a movement
    // the start stays as it was set.
    if (m_grow.state() != QAbstractAnimation::Running)
        m_openFrom = detailTarget();
    const std::optional<qint64> open = m_block->m_expandedId;
    const int index = open ? indexOf(*open) : -1;
    if (index >= 0)
        m_panel->setGeometry(0, rowRect(index).bottom() + 1, width(), areaHeight(*open));
}

void PosInvoiceRowsView::mousePressEvent(QMouseEvent *event)
{
    m_pressRow = event->button() == Qt::LeftButton ? rowAt(int(event->position().y())) : -1;
    event->accept();
}

void PosInvoiceRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(int(event->position().y()));
    // Press and release must hit the same row. The test for -1 is needed because both give -1
    // inside a detail area, where they would match and index the list out of range.
    if (event->button() == Qt::LeftButton && row >= 0 && row == m_pressRow)
        m_block->toggle(m_block->m_invoices.at(row).orderId);
    m_pressRow = -1;
    event->accept();
}

void PosInvoiceRowsView::paintEvent(QPaintEvent *event)
{
    const int count = rowCount();
    if (count == 0)
        return;
    QPainter p(this);
    const QRect exposed = event->rect();
    // With WA_OpaquePaintEvent Qt does not clear the widget first, so the whole exposed part is
    // filled here, the areas between the rows included.
    p.fillRect(exposed, posRoleColor(PosColorRole::surface));
    p.setRenderHint(QPainter::Antialiasing);
    int first = rowAt(exposed.top());
    if (first < 0) {
        // The top of the exposed part lies in a detail area: start with the row above it.
        first = std::clamp(exposed.top() / rowHeight, 0, count - 1);
        while (first > 0 && rowRect(first).top() > exposed.top())
            --first;
    }
    for (int i = first; i < count; ++i) {
        const QRect box = rowRect(i);
        if (box.top() > exposed.bottom())
            break;
        const ReportInvoiceView &invoice = m_block->m_invoices.at(i);
        paintRow(p, invoice, box, m_block->m_expandedId == invoice.orderId);
        if (i > 0) {
            p.fillRect(QRect(0, box.top(), width(), 1), posRoleColor(PosColorRole::line));
        }
    }
}

void PosInvoiceRowsView::paintRow(QPainter &p, const ReportInvoiceView &invoice, const QRect &box, bool open) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are counted from the leading edge and mirrored for right-to-left: in a width of
    // 400, x = 12 with w = 100 becomes 400 - 12 - 100 = 288.
    const auto visual = [&](int x, int w) { return rtl ? width() - x - w : x; };
    if (open) {
        p.fillRect(box, invoicesOpenRow);
        // The accent bar on the right edge.
        p.fillRect(QRect(box.right() - 2, box.top(), 3, box.height()), posRoleColor(PosColorRole::accent));
    }
    const int padding = 12;
    const int gap = 8;
    int x = padding;
    // The expand button: a circle with an arrow that turns while the row opens or closes.
    const double angle = arrowAngle(invoice.orderId);
    const double turn = angle / 180.0;
    // The last 8 pixels of the slot are the gap to the first column; the circle is centred in what
    // remains.
    const QRectF circle(visual(x + (expandSlot - 8 - 32) / 2, 32), box.top() + (box.height() - 32) / 2.0, 32, 32);
    QColor fill = posRoleColor(PosColorRole::chipGround);
    const QColor tint = posRoleColor(PosColorRole::accent, 0.12);
    // The tint is first laid over white, which makes it opaque, and the fill then moves towards
    // that colour with the turn. A channel going from 0.90 to 0.94 stands at 0.92 halfway.
    fill = QColor::fromRgbF(fill.redF() + (tint.redF() * tint.alphaF() + (1 - tint.alphaF()) * 1.0 - fill.redF()) * turn,
                            fill.greenF() + (tint.greenF() * tint.alphaF() + (1 - tint.alphaF()) * 1.0 - fill.greenF()) * turn,
                            fill.blueF() + (tint.blueF() * tint.alphaF() + (1 - tint.alphaF()) * 1.0 - fill.blueF()) * turn);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    // The colour switches at the half turn instead of blending, so the cache below needs just two
    // pictures per pixel ratio for a given theme.
    const QColor arrow = turn > 0.5 ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::mutedText);
    // The arrow is drawn once per colour and pixel ratio, then only copied (turned while it turns).
    const qreal ratio = devicePixelRatioF();
    const QString arrowKey = arrow.name() + QString::number(ratio);
    auto glyph = m_arrows.constFind(arrowKey);
    if (glyph == m_arrows.constEnd()) {
        // The picture has as many real pixels as the screen needs for 24 logical ones; with the
        // ratio set on it, painting goes on in logical units.
        QPixmap pixmap(QSize(24, 24) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        PosIcons::paint(painter, QRectF(0, 0, 24, 24), PosIcons::expandMore, arrow, 22);
        painter.end();
        glyph = m_arrows.insert(arrowKey, pixmap);
    }
    // An arrow at rest in a closed row is copied without a transform. Otherwise it is turned about
    // the circle's centre, with the picture shifted by half its size.
    if (angle == 0.0) {
        p.drawPixmap(QPointF(circle.center().x() - 12, circle.center().y() - 12), *glyph);
    } else {
        p.save();
        p.translate(circle.center());
        p.rotate(angle);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QPointF(-12, -12), *glyph);
        p.restore();
    }
    x += expandSlot - gap + gap;

    // What is left for the shared columns: the width less both paddings, the button, the amount
    // column and the five gaps between these six parts.
    const int flexible = std::max(0, width() - 2 * padding - (expandSlot - gap) - amountWidth - 5 * gap);
    // The shares add up to 41. A flexible width of 410 gives 110, 110, 100 and 90; with 400 the
    // division rounds down to 107, 107, 97 and 87, which leaves 2 pixels unused.
    const int shares[] = {11, 11, 10, 9};
    int widths[sharedColumns];
    for (int i = 0; i < sharedColumns; ++i)
        widths[i] = flexible * shares[i] / 41;
    // Under the heads as they were laid out: a head that keeps its whole word widens its column.
    if (m_block->m_header->isVisible() && m_block->m_heads.size() > sharedColumns) {
        // The heads' widths are taken over only if their sum is within sharedColumns pixels of the
        // flexible width. For 410, a sum of 408 is accepted; with 380 the heads were laid out for
        // another width and the shares above stand.
        int laid = 0;
        for (int i = 0; i < sharedColumns; ++i)
            laid += m_block->m_heads.at(i)->width();
        // Laid out over the same width (a layout rounds its shares its own way).
        if (std::abs(laid - flexible) <= sharedColumns)
            for (int i = 0; i < sharedColumns; ++i)
                widths[i] = m_block->m_heads.at(i)->width();
    }

    QFont base = font();
    base.setPixelSize(PosTextSize::body);
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    const auto drawCell = [&](const QString &text, int cellX, int cellWidth, const QFont &f, const QColor &colour,
                              Qt::Alignment align) {
        p.setFont(f);
        p.setPen(colour);
        const QRect cell(visual(cellX, cellWidth), box.top(), cellWidth, box.height());
        QTextOption option(align | Qt::AlignVCenter);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        const QFontMetrics metrics(f);
        p.drawText(cell, metrics.horizontalAdvance(text) <= cellWidth ? text : metrics.elidedText(text, Qt::ElideRight, cellWidth),
                   option);
    };
    const Qt::Alignment startAlign = posPaintedAlignment(Qt::AlignLeading, layoutDirection());
    const Qt::Alignment endAlign = posPaintedAlignment(Qt::AlignTrailing, layoutDirection());
    drawCell(QStringLiteral("#") + QString::number(invoice.orderId), x, widths[0], bold,
             open ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::text), startAlign);
    x += widths[0] + gap;
    drawCell(invoice.tableLabel, x, widths[1], base, posRoleColor(PosColorRole::text), startAlign);
    x += widths[1] + gap;
    drawCell(invoice.dateLabel, x, widths[2], base, posRoleColor(PosColorRole::mutedText), startAlign);
    x += widths[2] + gap;
    // The settlement badge, two lines at most.
    {
        QFont small = base;
        small.setPixelSize(PosTextSize::small);
        small.setWeight(QFont::DemiBold);
        const ReportTagLook look = invoicesBadgeLook(invoice);
        // The tag keeps 6 pixels free on either side of its text.
        const int inner = std::max(0, widths[3] - 12);
        // Wrapping is the costly part of a row: done once per label and width.
        const QString key = invoice.settlementLabel + QLatin1Char('\x1f') + QString::number(inner);
        // The key needs its separator: without it, label "A1" at width 20 and label "A" at width
        // 120 would both be "A120".
        auto cached = m_badgeLines.constFind(key);
        if (cached == m_badgeLines.constEnd())
            cached = m_badgeLines.insert(key, invoicesTwoLines(invoice.settlementLabel, small, inner));
        const QStringList &lines = *cached;
        const QFontMetrics metrics(small);
        int textWidth = 0;
        for (const QString &line : lines)
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        // The tag is as wide as its longest line plus the side room, but no wider than the column.
        // Its height adds 3 pixels above and below: two lines of 14 make 34.
        const int tagWidth = std::min(widths[3], textWidth + 12);
        const int tagHeight = int(lines.size()) * metrics.height() + 6;
        const QRect tag(visual(x, tagWidth), box.top() + (box.height() - tagHeight) / 2, tagWidth, tagHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(look.background);
        p.drawRoundedRect(tag, PosRadius::tag, PosRadius::tag);
        p.setPen(look.foreground);
        p.setFont(small);
        QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(tag.left() + 6, tag.top() + 3 + i * metrics.height(), tag.width() - 12, metrics.height()),
                       lines.at(i), option);
    }
    x += widths[3] + gap;
    // Payment lines stand one under the other rather than being cut.
    const QFontMetrics amountMetrics(bold);
    const QStringList lines = amountTextLines(invoice, amountMetrics, layoutDirection());
    // A single line goes through drawCell(), which cuts it with an ellipsis if it is still too
    // wide.
    if (lines.size() == 1) {
        drawCell(lines.first(), x, amountWidth, bold, posRoleColor(PosColorRole::text), endAlign);
        return;
    }
    // Lines move closer together when they would not fit the row: three lines of 18 in a row of 48
    // get 16 each. The block is then centred in the row.
    const int lineHeight = std::min(amountMetrics.height(), box.height() / int(lines.size()));
    const int top = box.top() + (box.height() - int(lines.size()) * lineHeight) / 2;
    p.setFont(bold);
    p.setPen(posRoleColor(PosColorRole::text));
    QTextOption option(endAlign | Qt::AlignVCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    for (int i = 0; i < lines.size(); ++i) {
        const QRect cell(visual(x, amountWidth), top + i * lineHeight, amountWidth, lineHeight);
        const QString &text = lines.at(i);
        p.drawText(cell, amountMetrics.horizontalAdvance(text) <= amountWidth
                             ? text
                             : amountMetrics.elidedText(text, Qt::ElideRight, amountWidth),
                   option);
    }
}

// The text is split only if it does not fit the amount column as a whole.
QStringList PosInvoiceRowsView::amountTextLines(const ReportInvoiceView &invoice, const QFontMetrics &metrics,
                                               Qt::LayoutDirection direction)
{
    const QString amount = reportAmountText(invoice.amountDisplayLabel(), direction);
    if (metrics.horizontalAdvance(amount) <= amountWidth)
        return {amount};
    return amountLines(amount, metrics, amountWidth);
}

// Fills each line with as many pieces as fit the width and starts the next with the piece that
// does not. The result has one to three lines, since splitting gives at least one piece.
QStringList PosInvoiceRowsView::amountLines(const QString &amount, const QFontMetrics &metrics, int width)
{
    const QString separator = QStringLiteral(" · ");
    QStringList lines;
    for (const QString &piece : amount.split(separator)) {
        const QString part = piece.trimmed();
        if (lines.isEmpty()) {
            lines << part;
            continue;
        }
        const QString joined = lines.last() + separator + part;
        // From the third line on, pieces are added whether they fit or not. Four pieces too wide
        // to pair give "1", "2" and "3 · 4", and paintRow() cuts the last one to the column.
        if (lines.size() >= 3 || metrics.horizontalAdvance(joined) <= width)
            lines.last() = joined;
        else
            lines << part;
    }
    return lines;
}

#include "moc_pos_invoice_rows_view.cpp"
