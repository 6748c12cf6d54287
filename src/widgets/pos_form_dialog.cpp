/*
 * Carries a dialog from building its buttons to ending it. Subclasses fill a detached action row,
 * optionally put a footer above it, and then open the dialog, which hands the body and that row to
 * a frame shown in an overlay. From then on the busy state also reaches the frame's close button,
 * and a layout change in the body makes the frame's scroll area ask for its size again. Accepting
 * or cancelling goes through the overlay found from this widget.
 */
#include "widgets/pos_form_dialog.h"

#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

PosFormDialog::PosFormDialog(QWidget *parent)
    : QWidget(parent)
    , m_actions(new QWidget)
    , m_error(new PosElidedLabel(QString(), 0, this))
{
    // Server text among it: a paragraph of its own direction, wrapped, never read as markup.
    setPosRole(m_error, PosRoles::fieldError);
    PosLayouting::Row{PosLayouting::Spacing{PosSpace::regular}}.attachTo(m_actions);
    m_error->hide();
}

// The row is created without a parent, so it is this object's to delete until frameUp passes it
// on. With a footer, m_fixed contains the row and is deleted in its place, never both.
PosFormDialog::~PosFormDialog()
{
    // The actions belong to the frame once shown; alone they would be left behind.
    if (!m_frame)
        delete (m_fixed ? m_fixed : m_actions);
}

PosButtonLook PosFormDialog::filledAction(const QColor &background)
{
    return PosButtonLook{.background = background, .foreground = posRoleColor(PosColorRole::onAccent), .border = std::nullopt,
                         .radius = PosRadius::control, .verticalPadding = 12, .horizontalPadding = 0};
}

PosButtonLook PosFormDialog::outlinedAction(const QColor &foreground, std::optional<QColor> border)
{
    return PosButtonLook{.background = Qt::transparent, .foreground = foreground,
                         .border = border.value_or(foreground), .radius = PosRadius::control, .verticalPadding = 12,
                         .horizontalPadding = 0};
}

QHBoxLayout *PosFormDialog::actionRow() const
{
    // The cast is unchecked and relies on the Row attached in the constructor; giving m_actions
    // another kind of layout would break it.
    return static_cast<QHBoxLayout *>(m_actions->layout());
}

PosStyledButton *PosFormDialog::addAction(const QString &text, const PosButtonLook &look, const QString &objectName,
                                          int stretch, int height)
{
    auto *button = new PosStyledButton(text, look, m_actions);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setMinimumHeight(height > 0 ? height : PosTap::action);
    actionRow()->addWidget(button, stretch);
    // Each added button takes over as the busy one, so setBusyAction has to be called after the
    // last addAction to have a lasting effect.
    m_busyAction = button;
    return button;
}

void PosFormDialog::setActionFooter(QWidget *footer, int gap)
{
    // A second footer, or one given after framing, is turned down before it is touched and stays
    // with the caller.
    if (m_fixed || m_frame)
        return;
    m_fixed = new QWidget;
    m_fixed->setObjectName(QStringLiteral("actionFooter"));
    PosLayouting::Column{PosLayouting::Spacing{PosSpace::none}, footer, PosLayouting::Space{gap}, m_actions}
        .attachTo(m_fixed);
}

QString PosFormDialog::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so an error set before the dialog is
    // on screen is still reported; isVisible() would miss it.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PosFormDialog::setError(const QString &text)
{
    m_error->setText(text);
    PosKit::setShown(m_error, !text.isEmpty());
}

void PosFormDialog::setBusy(bool busy, const QString &busyCaption)
{
    // A repeated call must stop here: a second setBusy(true) would otherwise save the busy caption
    // as the one to restore.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_frame)
        m_frame->closeButton()->setEnabled(!busy);
    // Only buttons directly in the row are switched, not those in a footer. Leaving the busy state
    // enables all of them, so a button that should stay off for another reason has to be disabled
    // again afterwards.
    for (QPushButton *button : m_actions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        button->setEnabled(!busy);
    if (!m_busyAction)
        return;
    // An empty busyCaption blanks the button to make room for the ring. The saved caption belongs
    // to the current busy action, so that action should not be exchanged until the busy state
    // ends.
    if (busy) {
        m_busyCaption = m_busyAction->text();
        m_busyAction->setText(busyCaption);
    } else {
        m_busyAction->setText(m_busyCaption);
    }
    // The ring is made the first time it is needed.
    if (!m_ring && (!busy || !busyCaption.isEmpty()))
        return;
    if (!m_ring) {
        // As a child of the button the ring moves and is destroyed with it; the event filter below
        // keeps it centred when the button changes size.
        m_ring = new PosProgressRing(20, m_busyAction->look().foreground, 2.5, m_busyAction);
        m_ring->hide();
        m_busyAction->installEventFilter(this);
    }
    placeRing();
    m_ring->setVisible(busy && busyCaption.isEmpty());
}

void PosFormDialog::placeRing()
{
    if (!m_ring || !m_busyAction)
        return;
    const QSize size = m_ring->sizeHint();
    const QSize button = m_busyAction->size();
    // A ring of 20 by 20 in a button of 200 by 48 lands at (90, 14).
    m_ring->setGeometry(
        QRect(QPoint((button.width() - size.width()) / 2, (button.height() - size.height()) / 2), size));
}

bool PosFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_busyAction)
        placeRing();
    return QWidget::eventFilter(watched, event);
}

void PosFormDialog::acceptDialog()
{
    // Without an overlay around the dialog, as before it is opened, this does nothing.
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

void PosFormDialog::cancelDialog()
{
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->cancel();
}

PosOverlay *PosFormDialog::openFramed(QWidget *context, const QString &title, const QString &subtitle,
                                      const QString &glyph, int contentWidth, double maxWidth, bool dismissOnBarrierTap,
                                      bool dismissOnEscape)
{
    // A content width of 400 with a padding of 24 on each side gives a frame of 448. The padding
    // depends on the context's layout, so it is looked up at each opening.
    if (maxWidth <= 0) {
        const QMargins padding = PosDialogFrame::contentPadding(PosLayout::of(context));
        maxWidth = contentWidth + padding.left() + padding.right();
    }
    PosDialogSizing sizing;
    sizing.dismissOnBarrierTap = dismissOnBarrierTap;
    sizing.dismissOnEscape = dismissOnEscape;
    return frameUp(context, title, subtitle, glyph, maxWidth, sizing);
}

PosOverlay *PosFormDialog::openFramed(QWidget *context, const QString &title, const QString &subtitle,
                                      const QString &glyph, double maxWidth, const PosDialogSizing &sizing)
{
    return frameUp(context, title, subtitle, glyph, maxWidth, sizing);
}

PosOverlay *PosFormDialog::frameUp(QWidget *context, const QString &title, const QString &subtitle,
                                   const QString &glyph, double maxWidth, const PosDialogSizing &sizing)
{
    // Setting m_frame ends this object's ownership of the row and closes the door to a later
    // footer. The frame gets the footer column when there is one, since the row already sits
    // inside it.
    m_frame = new PosDialogFrame(title, subtitle, glyph, this, m_fixed ? m_fixed : m_actions, maxWidth);
    // Without a subtitle its line would leave a gap.
    if (subtitle.isEmpty()) {
        if (auto *line = m_frame->findChild<QWidget *>(QStringLiteral("subtitle")))
            line->hide();
    }
    return m_frame->open(context, sizing);
}

bool PosFormDialog::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The frame sizes itself to the content once; a shown error line asks again.
    if (event->type() == QEvent::LayoutRequest && m_frame)
        m_frame->scrollArea()->updateGeometry();
    return handled;
}

#include "moc_pos_form_dialog.cpp"
