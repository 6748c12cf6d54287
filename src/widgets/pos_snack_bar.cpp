/*
 * Shows a timed message as a direct child of a window. The public show functions end in the
 * private show(), which retires the bar already on display and constructs the next. The
 * constructor builds the label, starts the timer and calls place(), which the event filter calls
 * again when the window is resized. The bar deletes itself after its timeout, so callers should
 * not keep the returned pointer beyond that.
 */
#include "widgets/pos_snack_bar.h"

#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
const QColor kSnackDark{0x32, 0x32, 0x32};
const QString kSnackName = QStringLiteral("posSnackBar");
} // namespace

PosSnackBar *PosSnackBar::showMessage(QWidget *anyWidgetOfWindow, const QString &text, int durationMs)
{
    Look look;
    look.durationMs = durationMs;
    return show(anyWidgetOfWindow, Kind::message, text, look);
}

PosSnackBar *PosSnackBar::showFailure(QWidget *anyWidgetOfWindow, const QString &text, int durationMs)
{
    Look look;
    look.durationMs = durationMs;
    return show(anyWidgetOfWindow, Kind::failure, text, look);
}

PosSnackBar *PosSnackBar::showMessage(QWidget *anyWidgetOfWindow, const QString &text, const Look &look)
{
    return show(anyWidgetOfWindow, Kind::message, text, look);
}

PosSnackBar *PosSnackBar::current(const QWidget *anyWidgetOfWindow)
{
    if (!anyWidgetOfWindow)
        return nullptr;
    for (auto *bar : anyWidgetOfWindow->window()->findChildren<PosSnackBar *>(kSnackName, Qt::FindDirectChildrenOnly)) {
        // A replaced or timed-out bar stays a child until its deferred deletion runs; being hidden
        // already, it is skipped here.
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

PosSnackBar *PosSnackBar::show(QWidget *anyWidgetOfWindow, Kind kind, const QString &text, const Look &look)
{
    if (!anyWidgetOfWindow)
        return nullptr;
    QWidget *window = anyWidgetOfWindow->window();
    if (PosSnackBar *shown = current(window)) {
        // Hiding takes effect at once while deleteLater() waits for the event loop, so the old bar
        // is neither seen nor found by current() in between.
        shown->hide();
        shown->deleteLater();
    }
    return new PosSnackBar(window, kind, text, look);
}

PosSnackBar::PosSnackBar(QWidget *window, Kind kind, const QString &text, const Look &look)
    : QFrame(window)
    , m_kind(kind)
    , m_look(look)
    , m_text(text)
{
    setObjectName(kSnackName);
    // It only tells: a tap goes through to the control under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding);
    const char *role = look.textRole ? look.textRole : PosRoles::snackText;
    if (look.maxLines > 0) {
        auto *elided = new PosElidedLabel(text, look.maxLines, this);
        setPosRole(elided, role);
        m_label = elided;
    } else {
        QLabel *label = PosKit::label(text, role, this);
        label->setWordWrap(true);
        m_label = label;
    }
    row->addWidget(m_label);
    // The filter lets the bar follow the window's size without the window knowing about it.
    window->installEventFilter(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    m_timer.start(look.durationMs);
    place();
    // The class's own static show() hides the inherited one, hence the qualified call. The
    // geometry is set before it, so the bar does not first appear elsewhere.
    QFrame::show();
    raise();
}

QString PosSnackBar::text() const
{
    return m_text;
}

QColor PosSnackBar::background() const
{
    return m_kind == Kind::failure ? posRoleColor(PosColorRole::danger) : kSnackDark;
}

void PosSnackBar::place()
{
    QWidget *window = parentWidget();
    const PosLayout layout(window->width(), window->height());
    const bool phone = layout.isPhone();
    const int side = phone ? m_look.phoneSideMargin : 16;
    const int bottom = phone ? m_look.phoneBottomMargin : m_look.bottomMargin;
    // On a window 1000 wide that is not a phone, the default gives min(560, 1000 - 32) = 560,
    // centred at x = 220.
    int width = std::min(m_look.width > 0 ? m_look.width : 560, window->width() - 2 * side);
    if (phone)
        width = window->width() - 2 * side;
    // The bar is at least 48 high. Without a height that depends on the width, heightForWidth() is
    // not positive and the size hint is used.
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    QRect box((window->width() - width) / 2, window->height() - bottom - height, width, height);
    // Never over the buttons at the foot of an open dialog that reaches down to it: above the
    // dialog instead, as far from it as the room there allows, over its title at worst.
    if (const QList<PosOverlay *> open = PosOverlay::openIn(window); !open.isEmpty()) {
        const QRect dialog = open.last()->content()->geometry();
        if (box.intersects(dialog)) {
            // room is the top position at which the bar would just touch the dialog. With the
            // dialog at 100, a height of 48 and a bottom margin of 16, room is 52 and the bar goes
            // to 44, leaving 8 between them. If room is negative, the bar sits at 0 and overlaps
            // the dialog.
            const int room = dialog.top() - height;
            box.moveTop(std::max(0, room - std::clamp(room, 0, bottom / 2)));
        }
    }
    setGeometry(box);
}

bool PosSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is passed on rather than consumed, so the window still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void PosSnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), PosRadius::control, PosRadius::control);
    painter.fillPath(path, background());
}

#include "moc_pos_snack_bar.cpp"
