#include "screens/shell/pos_shell_sign_out_cover.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>

#include <algorithm>

using namespace PosLayouting;

namespace {

// The card never grows wider than a dialog's text reads well.
constexpr int kCoverCardWidth = 420;

} // namespace

PosShellSignOutCover::PosShellSignOutCover(QWidget *shell)
    : QWidget(shell)
{
    setObjectName(QStringLiteral("signOutCover"));
    // Every tap ends here: nothing under the cover reacts while the session ends.
    setAttribute(Qt::WA_NoMousePropagation);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("signOutCard"));
    setPosRole(m_card, PosRoles::kitCard);
    m_ring = new PosProgressRing(36, posRoleColor(PosColorRole::accent), 3, m_card);
    m_title = PosKit::label(QString(), PosRoles::bodyText, m_card);
    m_title->setObjectName(QStringLiteral("signOutTitle"));
    PosKit::setAlignment(m_title, Qt::AlignHCenter);
    m_note = PosKit::label(QString(), PosRoles::attentionText, m_card);
    m_note->setObjectName(QStringLiteral("signOutNote"));
    m_note->setWordWrap(true);
    PosKit::setAlignment(m_note, Qt::AlignHCenter);
    m_note->hide();
    Column{Margins{PosPadding::card}, Spacing{PosSpace::medium}, Item{m_ring, 0, Qt::AlignHCenter}, m_title, m_note}
        .attachTo(m_card);
    Column{Margins{PosPadding::page}, Stretch{}, Item{m_card, 0, Qt::AlignCenter}, Stretch{}}.attachTo(this);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) {
        m_title->setText(l10n.t(QStringLiteral("shell.signingOut")));
        fitCard();
    });
    shell->installEventFilter(this);
    setGeometry(shell->rect());
    raise();
}

void PosShellSignOutCover::setNote(const QString &note)
{
    m_note->setText(note);
    PosKit::setShown(m_note, !note.isEmpty());
    fitCard();
}

void PosShellSignOutCover::fitCard()
{
    // A wrapped note is only as tall as its lines at the width it gets: the card takes its width
    // from the window and its height from that width.
    const int room = width() - PosPadding::page.left() - PosPadding::page.right();
    const int cardWidth = std::max(1, std::min(kCoverCardWidth, room));
    const QLayout *column = m_card->layout();
    m_card->setFixedWidth(cardWidth);
    m_card->setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(cardWidth)
                                                        : column->totalSizeHint().height());
}

void PosShellSignOutCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCard();
}

bool PosShellSignOutCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void PosShellSignOutCover::paintEvent(QPaintEvent *)
{
    // The page shows through, dimmed: the cashier sees where the session ends.
    QPainter painter(this);
    QColor veil = posRoleColor(PosColorRole::surface);
    veil.setAlphaF(0.82);
    painter.fillRect(rect(), veil);
}
