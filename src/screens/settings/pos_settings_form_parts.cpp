/*
 * Builds the small widgets that settings forms are assembled from. A bound field joins a line edit
 * to a text holder with two signal connections, which cannot chase each other because only typing
 * feeds the holder. The three button makers share one helper, so size and keyboard behaviour stay
 * the same and only the role differs. The cards paint themselves from theme roles at every
 * repaint, and the tappable one adds press, release and key handling that ends in a single
 * callback.
 */
#include "screens/settings/pos_settings_form_parts.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "l10n/pos_locale_controller.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace PosSettingsFormParts {

// Without a holder the field is a plain edit: nothing is connected, and `onEdited` is dropped
// without ever being called.
PosDecoratedField *boundField(const QString &label, const QString &hint, PosEditableText *text,
                              std::function<void()> onEdited, QWidget *parent)
{
    auto *edit = new QLineEdit;
    edit->setText(text ? text->text() : QString());
    auto *field = new PosDecoratedField(edit, PosSettingsUi::fieldDecoration(label, hint), parent);
    // A finger's height, also where the page is short and scrolls.
    field->frame()->setMinimumHeight(PosTap::minimum);
    if (text) {
        // The edit can outlive the holder, so the lambda checks a guarded pointer at each
        // keystroke. `onEdited` still runs when the holder is gone, and otherwise runs after the
        // write, so it can read the new value from the holder.
        QPointer<PosEditableText> holder(text);
        // textEdited fires for the user's input and not for setText, so a write coming from the
        // holder does not return here as typing.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [holder, onEdited = std::move(onEdited)](const QString &value) {
            if (holder)
                holder->setText(value);
            if (onEdited)
                onEdited();
        });
        // With the edit as context, the connection ends when either object is destroyed.
        QObject::connect(text, &PosEditableText::textChanged, edit, [edit](const QString &value) {
            if (edit->text() != value)
                edit->setText(value);
        });
    }
    return field;
}

void useDecimalKeyboard(QLineEdit *edit)
{
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
}

namespace {

QPushButton *formPartsButton(const QString &text, const char *role, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setPosRole(button, role);
    // In a dialog, an auto-default button can be clicked by Enter pressed in a field; switching
    // that off leaves Enter to the form.
    button->setMinimumHeight(PosTap::minimum);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QWidget *ringPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingRing"));
    auto *center = new QGridLayout(page);
    // The alignment keeps the ring at its own size in the middle of the cell instead of stretching
    // it over the page.
    center->addWidget(new PosProgressRing(32, PosColorRole::accent, 3.0, page), 0, 0, Qt::AlignCenter);
    return page;
}

QPushButton *outlinedButton(const QString &text, QWidget *parent)
{
    return formPartsButton(text, PosRoles::outlinedButton, parent);
}

QPushButton *filledButton(const QString &text, QWidget *parent)
{
    return formPartsButton(text, PosRoles::filledButton, parent);
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    return formPartsButton(text, PosRoles::textButton, parent);
}

AccentCard::AccentCard(QWidget *parent)
    : QFrame(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(PosPadding::accentCard);
    m_column->setSpacing(PosSpace::small);
}

void AccentCard::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

// QFrame's own painting is not called, so fill, strip and border all come from here, in that
// order, with the border on top.
void AccentCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = posRoleColor(m_on ? PosColorRole::accent : PosColorRole::line);
    // Half a pixel of inset puts the one-pixel pen on pixel centres: at width 100 the box runs
    // from 0.5 to 99.5 and its stroke covers 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, PosRadius::panel, PosRadius::panel);
    painter.fillPath(shape, posRoleColor(PosColorRole::surface));
    // The clip bends the strip's ends to the rounded corners. It must be lifted before the border
    // is drawn, or the outer half of that stroke would be cut off.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(box.left(), box.top(), box.width(), 4), posRoleColor(m_on ? PosColorRole::accent : PosColorRole::offLine));
    painter.restore();
    QColor line = accent;
    if (m_on)
        line.setAlphaF(0.45);
    painter.setPen(QPen(line, 1));
    painter.drawPath(shape);
}

TapCard::TapCard(std::function<void()> onTap, QWidget *parent)
    : AccentCard(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TapCard::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, as it would ignore the event and pass it to the parent.
    // Keeping the press makes the release arrive here too, even when the pointer has left the
    // card.
    m_pressed = event->button() == Qt::LeftButton;
}

void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs press and release with the left button and a release inside the card, so sliding
    // off before letting go cancels it.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_onTap)
        m_onTap();
}

void TapCard::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    // Other keys, and the tap keys when no callback is set, go on to the base class so that a
    // parent can still handle them.
    AccentCard::keyPressEvent(event);
}

} // namespace PosSettingsFormParts

#include "moc_pos_settings_form_parts.cpp"
