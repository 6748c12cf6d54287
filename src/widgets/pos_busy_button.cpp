/*
 * Swaps a button's caption for a progress ring while a request runs. The caption lives in
 * m_caption, apart from the visible text, so it can be blanked and brought back. The ring is a
 * child outside any layout, so placeRing centres it on each resize and each change of the busy
 * state.
 */
#include "widgets/pos_busy_button.h"

#include "theme/pos_color_role.h"
#include "theme/pos_theme.h"
#include "widgets/pos_progress_ring.h"

PosBusyButton::PosBusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_caption(text)
    , m_ring(new PosProgressRing(20, posRoleColor(PosColorRole::onAccent), 2.5, this))
{
    setPosRole(this, PosRoles::filledButton);
    // Otherwise Enter in a dialog could press this button without it having the focus.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    m_ring->hide();
}

void PosBusyButton::setCaption(const QString &text)
{
    // While busy the new caption is only stored; setBusy(false) shows it.
    m_caption = text;
    if (!m_busy)
        setText(text);
}

void PosBusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_caption);
    m_ring->setColor(busy ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::onAccent));
    placeRing();
    m_ring->setVisible(busy);
}

void PosBusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void PosBusyButton::placeRing()
{
    // A ring of 20 by 20 in a button of 200 by 46 gets its corner at (90, 13).
    const QSize size = m_ring->sizeHint();
    m_ring->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

// The style sheet's minimum of filled buttons is lower; this button is always a full finger high.
QSize PosBusyButton::sizeHint() const
{
    return QPushButton::sizeHint().expandedTo(QSize(0, minimumTapHeight));
}

QSize PosBusyButton::minimumSizeHint() const
{
    return QPushButton::minimumSizeHint().expandedTo(QSize(0, minimumTapHeight));
}

#include "moc_pos_busy_button.cpp"
