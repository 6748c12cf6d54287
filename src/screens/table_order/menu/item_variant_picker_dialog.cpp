/*
 * Opens the in-window picker for a menu item's variants and hands back the choice as an awaitable
 * task. The variant list decides between a grid of weights and a colour and size form; both are
 * variant picker frames, so the same steps size, open and connect them. A chosen variant goes into
 * a shared slot before the overlay is accepted, and the task's reader takes it from there. When no
 * picker can be opened, the task returned holds none.
 */
#include "screens/table_order/menu/item_variant_picker_dialog.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "util/pos_menu_color.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

constexpr QMargins weightPickerInsets{28, 40, 28, 40};
constexpr QMargins colorSizePickerInsets{24, 36, 24, 36};
constexpr QSize weightPickerMaxSize{440, 520};
constexpr QSize colorSizePickerMaxSize{460, 560};

// Gives show() a finished task to return: a QCoro task starts at once, and this one has nothing to
// wait for.
QCoro::Task<std::optional<PosMenuItemVariantView>> variantPickerNothing()
{
    co_return std::nullopt;
}

} // namespace

QString ItemVariantPickerDialog::priceText(const MoneyFormatter &formatMoney, double price, const QString &currencyUnit,
                                           Qt::LayoutDirection direction)
{
    // Without a formatter the price is written with no decimals, so 45000.0 reads 45000.
    const QString figure = formatMoney ? formatMoney(price) : QString::number(price, 'f', 0);
    return PosBidi::isolateAmount(figure, currencyUnit, direction);
}

QCoro::Task<std::optional<PosMenuItemVariantView>> ItemVariantPickerDialog::show(QWidget *context, QString currencyUnit,
                                                                                MoneyFormatter formatMoney,
                                                                                QString itemName,
                                                                                QList<PosMenuItemVariantView> variants)
{
    // Not a coroutine itself: the overlay's awaited result is the task, so nothing of this frame
    // has to live across a suspension.
    if (!context || variants.isEmpty())
        return variantPickerNothing();
    // One answer for the whole list. It selects the form, insets, size cap, head, title and icon
    // below, which have to agree.
    const bool weightOnly = PosMenuItemVariantListX::isWeightOnlyMode(variants);
    const PosL10n &l10n = posL10n();
    VariantPickerFrame *frame = nullptr;
    if (weightOnly)
        frame = new WeightVariantPicker(variants, currencyUnit, formatMoney);
    else
        frame = new ColorSizeVariantPicker(variants, currencyUnit, formatMoney);
    // Its own insets and caps: the grid and the swatches are laid out for these sizes.
    PosDialogSizing sizing;
    // Captured by value, so the callbacks stay valid even if they are called after this function
    // has returned.
    sizing.insets = [weightOnly](const PosLayout &) {
        return weightOnly ? weightPickerInsets : colorSizePickerInsets;
    };
    sizing.maxSize = [weightOnly](const PosLayout &) {
        return weightOnly ? weightPickerMaxSize : colorSizePickerMaxSize;
    };
    sizing.head = weightOnly ? PosDialogHead::band : PosDialogHead::caption;
    PosOverlay *overlay =
        frame->openOver(context,
                        l10n.t(weightOnly ? QStringLiteral("order.pickWeightTitle")
                                          : QStringLiteral("order.pickColorSizeTitle")),
                        itemName, weightOnly ? QStringLiteral("scale") : QStringLiteral("palette"),
                        (weightOnly ? weightPickerMaxSize : colorSizePickerMaxSize).width(), sizing);
    // Checked before the connections, which need the overlay as their context; with none there is
    // no result to await.
    if (!overlay) {
        delete frame->frame();
        return variantPickerNothing();
    }
    // Shared by the handler and the reader, because both outlive this call. It stays empty until a
    // variant is chosen.
    auto picked = std::make_shared<std::optional<PosMenuItemVariantView>>();
    QObject::connect(frame, &VariantPickerFrame::chosen, overlay, [overlay, picked](const PosMenuItemVariantView &v) {
        *picked = v;
        // The slot is filled first, so it already holds the variant when accepting ends the wait.
        overlay->accept();
    });
    QObject::connect(frame, &VariantPickerFrame::cancelled, overlay, [overlay] { overlay->cancel(); });
    std::function<std::optional<PosMenuItemVariantView>()> read = [picked] { return *picked; };
    return PosOverlay::result<PosMenuItemVariantView>(overlay, std::move(read));
}
