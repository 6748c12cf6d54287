/*
 * Lays out a tinted strip of icon, texts and optional action, and ties its greatest height to the
 * window it sits in. Each show looks up the current window and puts an event filter on it, and a
 * resize of that window then works out the limit anew. The labels start empty and the strip
 * hidden; a subclass writes the texts through the label accessors and shows the strip when it has
 * something to say.
 */
#include "screens/shell/pos_shell_sign.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_fitting_scroll_area.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Deeper at the sides than a box: a sign runs the page's whole width.
constexpr QMargins kShellSignPadding{16, 10, 16, 10};

} // namespace

PosShellSign::PosShellSign(const QString &name, const QString &glyph, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(name + QStringLiteral("Banner"));
    m_row->setContentsMargins(kShellSignPadding);
    m_row->setSpacing(PosSpace::medium);
    m_row->addWidget(new PosIconView(glyph, 24, posRoleColor(PosColorRole::danger), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    // Names of tables and stations, the server's words: plain text, never markup.
    m_title = PosKit::label(QString(), PosRoles::bannerTitle, this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    m_title->setWordWrap(true);
    m_detailArea = new PosFittingScrollArea(this);
    m_detailArea->setObjectName(name + QStringLiteral("DetailArea"));
    m_detailArea->setFrameShape(QFrame::NoFrame);
    m_detailArea->setWidgetResizable(true);
    m_detailArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailArea->viewport()->setAutoFillBackground(false);
    m_detail = PosKit::label(QString(), PosRoles::bannerDetail, m_detailArea);
    m_detail->setObjectName(name + QStringLiteral("Detail"));
    m_detail->setWordWrap(true);
    // Turns the label's background fill on, so the fill can be switched off only after this call.
    m_detailArea->setWidget(m_detail);
    // The sign's tint shows through (the scroll area fills what it holds with the page's grey).
    m_detail->setAutoFillBackground(false);
    posEnableFingerScroll(m_detailArea);
    texts->addWidget(m_title);
    texts->addWidget(m_detailArea, 1);
    m_row->addLayout(texts, 1);
    PosKit::setShown(this, false);
}

QString PosShellSign::title() const
{
    return m_title->text();
}

QString PosShellSign::detail() const
{
    return m_detail->text();
}

void PosShellSign::addAction(QWidget *action)
{
    m_row->addWidget(action, 0, Qt::AlignVCenter);
}

// Follows the sign from window to window: the filter comes off the old window before it goes on
// the new one, or the old one's events would still pass through here. m_window is a QPointer, so a
// window deleted in between reads as null and is skipped.
void PosShellSign::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Lent to another host (the page stack over every page) it may sit in another window.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        if (m_window != this)
            m_window->installEventFilter(this);
    }
    fitToWindow();
}

bool PosShellSign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        fitToWindow();
    return QWidget::eventFilter(watched, event);
}

void PosShellSign::fitToWindow()
{
    if (!m_window || m_window == this)
        return;
    // Rounded down: a window 768 high gives 768 × 0.2 = 153.6, so 153. In a low window the
    // layout's own minimum wins over the share, so that the contents are not squeezed below it.
    const int share = int(std::floor(m_window->height() * windowShare));
    setMaximumHeight(std::max(minimumSizeHint().height(), share));
}

void PosShellSign::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::danger, 0.08));
    // One pixel along the bottom edge parts the sign from the page.
    painter.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::danger, 0.3));
}

#include "moc_pos_shell_sign.cpp"
