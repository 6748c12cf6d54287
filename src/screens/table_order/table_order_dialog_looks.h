#pragma once

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_form_dialog.h"
#include "widgets/pos_styled_button.h"

#include <QFontMetrics>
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

// A note editor's height showing the given number of lines, its frame and inner padding included.
inline int noteEditorHeight(const QWidget *editor, int lines)
{
    return editor->fontMetrics().lineSpacing() * lines + PosDialogSize::noteEditorChrome;
}

} // namespace TableOrderDialogLooks
