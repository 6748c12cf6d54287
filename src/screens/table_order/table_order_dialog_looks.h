#pragma once

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_form_dialog.h"
#include "widgets/pos_styled_button.h"

#include <QPlainTextEdit>
#include <QWidget>

// The action and box looks the table-order dialogs and pickers share, named by what they are for.
// Header only: the menu and weight pickers sit in libraries below the screen's.
namespace TableOrderDialogLooks {

// Cancel, back, or a side action beside the main one: body text on the line colour.
inline PosButtonLook secondaryAction()
{
    return PosFormDialog::outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line));
}

// The quieter cancel of the payment, settle, receipt and picker dialogs.
inline PosButtonLook quietAction()
{
    return PosFormDialog::outlinedAction(posRoleColor(PosColorRole::mutedText), posRoleColor(PosColorRole::line));
}

// The dialog's main action.
inline PosButtonLook primaryAction()
{
    return PosFormDialog::filledAction(posRoleColor(PosColorRole::accent));
}

// Taking the money: continue with cash, confirm the settlement.
inline PosButtonLook paymentAction()
{
    return PosFormDialog::filledAction(posRoleColor(PosColorRole::success));
}

// A main action that takes something away.
inline PosButtonLook destructiveAction()
{
    return PosFormDialog::filledAction(posRoleColor(PosColorRole::danger));
}

// A side action that takes something away.
inline PosButtonLook destructiveSideAction()
{
    return PosFormDialog::outlinedAction(posRoleColor(PosColorRole::danger));
}

// The soft box around a rate, a bill or a sum: the soft ground inside the line colour.
inline PosBoxLook softBox()
{
    return PosBoxLook{.fill = posRoleColor(PosColorRole::softGround), .radius = PosRadius::control, .borderWidth = 1,
                      .borderColor = posRoleColor(PosColorRole::line)};
}

// A note's multi-line editor on the kit's field frame, `lines` high: its hint and its text keep the
// frame's inset at their reading start in either direction.
inline PosDecoratedField *noteField(QPlainTextEdit *editor, const QString &label, const QString &hint, int lines,
                                    QWidget *parent)
{
    editor->setTabChangesFocus(true);
    auto *field = new PosDecoratedField(editor, PosFieldDecoration{.label = label, .hint = hint}, parent);
    field->frame()->setEditorLines(lines);
    return field;
}

} // namespace TableOrderDialogLooks
