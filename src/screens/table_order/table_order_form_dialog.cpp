/*
 * Keeps a dialog's body, its error line and its button row as separate pieces until openFramed
 * joins them. A derived dialog adds its buttons and places the error label, then openFramed hands
 * the body and the row to a new frame and opens it. accept and cancel act on the overlay found
 * around the body, and m_frame records whether the framing has happened.
 */
#include "screens/table_order/table_order_form_dialog.h"

#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/table_order_dialog.h"
#include "widgets/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

TableOrderFormDialog::TableOrderFormDialog(QWidget *parent)
    : QWidget(parent)
    , m_actions(new QWidget)
    , m_error(PosKit::label(QString(), PosRoles::fieldError, this))
{
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // An explicit hide survives the parent being shown, so the line stays away until setError has
    // text.
    m_error->hide();
}

TableOrderFormDialog::~TableOrderFormDialog()
{
    // The actions belong to the frame once shown; alone they would be left behind.
    if (!m_frame)
        delete m_actions;
}

QHBoxLayout *TableOrderFormDialog::actionRow() const
{
    // The cast relies on the constructor having given m_actions a QHBoxLayout.
    return static_cast<QHBoxLayout *>(m_actions->layout());
}

PosStyledButton *TableOrderFormDialog::addAction(const QString &text, const PosButtonLook &look,
                                                 const QString &objectName, int stretch)
{
    auto *button = new PosStyledButton(text, look, m_actions);
    button->setObjectName(objectName);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an input
    // could then press one.
    button->setAutoDefault(false);
    button->setMinimumHeight(46);
    actionRow()->addWidget(button, stretch);
    return button;
}

QString TableOrderFormDialog::errorText() const
{
    // isHidden reflects the explicit hide, so this also works before the dialog is on screen, when
    // isVisible would be false.
    return m_error->isHidden() ? QString() : m_error->text();
}

void TableOrderFormDialog::setError(const QString &text)
{
    m_error->setText(text);
    PosKit::setShown(m_error, !text.isEmpty());
}

void TableOrderFormDialog::acceptDialog()
{
    // Without an overlay around the body there is nothing to end, and the call does nothing.
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

void TableOrderFormDialog::cancelDialog()
{
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->cancel();
}

PosOverlay *TableOrderFormDialog::openFramed(QWidget *context, const QString &title, const QString &subtitle,
                                             const QString &glyph, int contentWidth, double maxWidth)
{
    // A width of 0 or less means "derive it": content 400 with padding 24 on both sides gives 448.
    if (maxWidth <= 0) {
        const QMargins padding = TableOrderUi::dialogContentPadding(PosLayout::of(context));
        maxWidth = contentWidth + padding.left() + padding.right();
    }
    // From here on the destructor leaves m_actions alone, and event() starts to pass layout
    // requests on.
    m_frame = new TableOrderDialog(title, subtitle, glyph, this, m_actions, maxWidth);
    // Without a subtitle its line would leave a gap.
    if (subtitle.isEmpty()) {
        if (auto *line = m_frame->findChild<QWidget *>(QStringLiteral("subtitle")))
            line->hide();
    }
    return m_frame->open(context);
}

bool TableOrderFormDialog::event(QEvent *event)
{
    // The base class's result is returned unchanged; the nudge to the frame is an extra. Layout
    // requests can arrive before there is a frame, hence the null test.
    const bool handled = QWidget::event(event);
    // The frame sizes itself to the content once; a shown error line asks again.
    if (event->type() == QEvent::LayoutRequest && m_frame)
        m_frame->scrollArea()->updateGeometry();
    return handled;
}
