/*
 * Dresses a given editor as a form field: a painted frame around it, with an optional label above
 * and helper text below. PosDecoratedField passes the decoration to its PosFieldFrame and shows or
 * hides the two texts itself. The frame takes over the editor, strips the border of the editor
 * types it knows, and watches its events. Focus, highlighting and a new decoration update stored
 * state and request a repaint; paintEvent then derives fill, outline colour and outline width from
 * that state.
 */
#include "widgets/pos_decorated_field.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

PosFieldFrame::PosFieldFrame(QWidget *editor, const PosFieldDecoration &decoration, QWidget *parent)
    : QFrame(parent)
    , m_editor(editor)
{
    setAttribute(Qt::WA_StyledBackground, false);
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(PosSpace::snug);
    // The frame becomes the editor's parent and so deletes it along with itself.
    editor->setParent(this);
    setPosRole(editor, PosRoles::fieldEditor);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setFrame(false);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        plain->setFrameShape(QFrame::NoFrame);
        plain->viewport()->setAutoFillBackground(false);
        // The frame's padding is the only inset: Qt draws a plain editor's hint at its document
        // margin on the left only, so in right-to-left it would sit nearer the border than the text.
        plain->document()->setDocumentMargin(0);
    }
    m_row->addWidget(editor, 1);
    // The filter feeds m_focused and refits the height; without it the frame would not show focus.
    editor->installEventFilter(this);
    setFocusProxy(editor);
    setDecoration(decoration);
}

void PosFieldFrame::setDecoration(const PosFieldDecoration &decoration)
{
    // Dialogs set their fields' frames again on every key: an unchanged one repaints nothing.
    if (m_decorated && decoration == m_decoration)
        return;
    // Makes the first call run in full even when the decoration equals a default one; without it
    // margins and hint would not be set.
    m_decorated = true;
    m_decoration = decoration;
    if (decoration.look == PosFieldLook::cartNote)
        m_row->setContentsMargins(PosPadding::box);
    else if (decoration.look == PosFieldLook::signIn)
        m_row->setContentsMargins(PosPadding::panel); // a finger's height with the text inside
    else
        m_row->setContentsMargins(PosPadding::chip);
    if (auto *line = qobject_cast<QLineEdit *>(m_editor))
        line->setPlaceholderText(decoration.hint);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_editor))
        plain->setPlaceholderText(decoration.hint);
    if (!decoration.suffixIcon.isEmpty()) {
        // Created on first need, then only hidden and shown again, so it keeps its place in the
        // row. When first needed after addTrailing, it lands behind those widgets.
        if (!m_suffix) {
            m_suffix = new PosIconView(decoration.suffixIcon, 20, posRoleColor(PosColorRole::mutedText), this);
            m_row->addWidget(m_suffix, 0, Qt::AlignVCenter);
        }
        m_suffix->setGlyph(decoration.suffixIcon);
        m_suffix->show();
    } else if (m_suffix) {
        m_suffix->hide();
    }
    update();
}

void PosFieldFrame::addTrailing(QWidget *widget)
{
    widget->setParent(this);
    // Appended at the end of the row, after the editor and an icon already there.
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void PosFieldFrame::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QColor PosFieldFrame::fillColor() const
{
    // A given fill wins over the look in each state, focused or not.
    if (m_decoration.fillColor)
        return *m_decoration.fillColor;
    switch (m_decoration.look) {
    case PosFieldLook::settings: return posRoleColor(PosColorRole::softGround);
    case PosFieldLook::signIn: return m_focused || m_highlighted ? posRoleColor(PosColorRole::surface) : posRoleColor(PosColorRole::chipGround);
    default: return posRoleColor(PosColorRole::surface);
    }
}

QColor PosFieldFrame::outlineColor() const
{
    // At rest the sign-in field is outlined in a lightened muted-text colour; on focus or
    // highlight it joins the other looks in the accent colour.
    if (m_decoration.look == PosFieldLook::signIn && !m_focused && !m_highlighted)
        return posRoleColor(PosColorRole::mutedText).lighter(150);
    return m_focused || m_highlighted ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line);
}

double PosFieldFrame::outlineWidth() const
{
    // The outline grows only in paint: the margins depend on the look, so the editor does not
    // shift when it gains focus.
    if (!m_focused && !m_highlighted)
        return 1.0;
    switch (m_decoration.look) {
    case PosFieldLook::settings: return 1.6;
    case PosFieldLook::signIn: return 2.0;
    default: return 1.5;
    }
}

void PosFieldFrame::setEditorLines(int lines)
{
    m_editorLines = lines;
    fitEditorLines();
}

void PosFieldFrame::fitEditorLines()
{
    auto *plain = qobject_cast<QPlainTextEdit *>(m_editor);
    // Zero or fewer lines means no fitting and leaves the height as it is.
    if (!plain || m_editorLines <= 0)
        return;
    const int margins = int(std::ceil(plain->document()->documentMargin() * 2)) + plain->contentsMargins().top()
                        + plain->contentsMargins().bottom();
    // Rounded up so that the last line is not cut: 3 lines at a spacing of 18.4 need 55.2, which
    // gives 56 plus the margins.
    plain->setFixedHeight(int(std::ceil(m_editorLines * QFontMetricsF(plain->font()).lineSpacing())) + margins);
}

bool PosFieldFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    // The styled font is known once the editor is polished.
    if (watched == m_editor && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange))
        fitEditorLines();
    // The events above are only observed; they still reach the editor.
    return QFrame::eventFilter(watched, event);
}

void PosFieldFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double width = outlineWidth();
    const double radius = m_decoration.look == PosFieldLook::settings || m_decoration.look == PosFieldLook::signIn ? PosRadius::tile : PosRadius::control;
    // The editor repainting its text (every key) needs only the fill under it.
    const QColor fill = fillColor();
    const int inset = int(std::ceil(std::max(radius, width)));
    if (rect().adjusted(inset, inset, -inset, -inset).contains(event->rect())) {
        painter.fillRect(event->rect(), fill);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the outline width inwards keeps the whole stroke within the widget: an outline of 2.0
    // moves the path in by 1.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(outlineColor(), width));
    painter.drawPath(path);
}

PosDecoratedField::PosDecoratedField(QWidget *editor, const PosFieldDecoration &decoration, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::tight);
    m_label = PosKit::label(QString(), PosRoles::fieldLabel, this);
    m_frame = new PosFieldFrame(editor, decoration, this);
    m_helper = PosKit::label(QString(), PosRoles::fieldHelper, this);
    m_helper->setWordWrap(true);
    column->addWidget(m_label);
    column->addWidget(m_frame);
    column->addWidget(m_helper);
    setFocusProxy(editor);
    // The frame already holds this decoration and returns at once; the call is for the label and
    // the helper text, which are still empty here.
    setDecoration(decoration);
}

void PosDecoratedField::setDecoration(const PosFieldDecoration &decoration)
{
    m_frame->setDecoration(decoration);
    m_label->setText(decoration.label);
    // A hidden label takes no room in the column, and neither does its spacing.
    m_label->setVisible(!decoration.label.isEmpty());
    m_helper->setText(decoration.helperText);
    m_helper->setVisible(!decoration.helperText.isEmpty());
}

#include "moc_pos_decorated_field.cpp"
