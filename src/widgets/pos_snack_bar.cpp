#include "widgets/pos_snack_bar.h"

#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kSnackDark{0x32, 0x32, 0x32};
const QString kSnackName = QStringLiteral("posSnackBar");
} // namespace

PosSnackBar *PosSnackBar::showMessage(QWidget *anyWidgetOfWindow, const QString &text, int durationMs)
{
    return show(anyWidgetOfWindow, Kind::message, text, durationMs);
}

PosSnackBar *PosSnackBar::showFailure(QWidget *anyWidgetOfWindow, const QString &text, int durationMs)
{
    return show(anyWidgetOfWindow, Kind::failure, text, durationMs);
}

PosSnackBar *PosSnackBar::current(const QWidget *anyWidgetOfWindow)
{
    if (!anyWidgetOfWindow)
        return nullptr;
    for (auto *bar : anyWidgetOfWindow->window()->findChildren<PosSnackBar *>(kSnackName, Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

PosSnackBar *PosSnackBar::show(QWidget *anyWidgetOfWindow, Kind kind, const QString &text, int durationMs)
{
    if (!anyWidgetOfWindow)
        return nullptr;
    QWidget *window = anyWidgetOfWindow->window();
    if (PosSnackBar *shown = current(window)) {
        shown->hide();
        shown->deleteLater();
    }
    return new PosSnackBar(window, kind, text, durationMs);
}

PosSnackBar::PosSnackBar(QWidget *window, Kind kind, const QString &text, int durationMs)
    : QFrame(window)
    , m_kind(kind)
{
    setObjectName(kSnackName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    m_label = PosKit::label(text, PosRoles::snackText, this);
    m_label->setWordWrap(true);
    row->addWidget(m_label);
    window->installEventFilter(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    m_timer.start(durationMs);
    place();
    QFrame::show();
    raise();
}

QString PosSnackBar::text() const
{
    return m_label->text();
}

QColor PosSnackBar::background() const
{
    return m_kind == Kind::failure ? PosColors::dangerRed : kSnackDark;
}

void PosSnackBar::place()
{
    QWidget *window = parentWidget();
    const PosLayout layout(window->width(), window->height());
    const int margin = layout.isPhone() ? 8 : 16;
    const int width = layout.isPhone() ? window->width() - 2 * margin : std::min(560, window->width() - 2 * margin);
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((window->width() - width) / 2, window->height() - margin - height, width, height);
}

bool PosSnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void PosSnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, background());
}
