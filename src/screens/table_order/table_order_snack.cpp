/*
 * Shows the order screen's messages through PosSnackBar. Both functions start from one shared
 * look, so width, margins and text role stay alike, and the notice then replaces only the duration
 * and the line limit.
 */
#include "screens/table_order/table_order_snack.h"

#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_snack_bar.h"

namespace {

PosSnackBar::Look tableOrderSnackLook()
{
    PosSnackBar::Look look;
    look.durationMs = 2000;
    look.padding = PosPadding::boxWide;
    look.width = PosOrderSize::snackWidth;
    look.phoneSideMargin = PosSpace::large;
    look.phoneBottomMargin = PosOrderSize::snackPhoneBottom;
    look.maxLines = 2;
    look.textRole = PosRoles::orderSnackText;
    return look;
}

} // namespace

void tableOrderSnack(QWidget *host, const QString &text)
{
    PosSnackBar::showMessage(host, text, tableOrderSnackLook());
}

void tableOrderNotice(QWidget *host, const QString &text)
{
    PosSnackBar::Look look = tableOrderSnackLook();
    look.durationMs = PosSnackBar::defaultDurationMs * 2;
    // Zero lifts the limit of two lines set in the shared look.
    look.maxLines = 0;
    PosSnackBar::showMessage(host, text, look);
}
