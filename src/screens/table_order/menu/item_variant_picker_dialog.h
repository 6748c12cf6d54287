#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"
#include "screens/table_order/menu/color_size_variant_picker.h"
#include "screens/table_order/menu/variant_picker_frame.h"
#include "screens/table_order/menu/weight_variant_picker.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// Asks which variant of a menu item to add. Variants without a meaningful colour give the grid of
// weight options (a tap chooses); otherwise the colour and size picker (a colour, a size of it,
// then "add to order"). Both are in-window overlays; a tap beside, Escape, the close button and
// Cancel give none.
class ItemVariantPickerDialog
{
public:
    using MoneyFormatter = VariantPickerMoneyFormatter;

    ItemVariantPickerDialog() = delete;

    // None also when the context or its window goes. The caller opens it only for an item with
    // at least one variant.
    static QCoro::Task<std::optional<PosMenuItemVariantView>> show(QWidget *context, QString currencyUnit,
                                                                   MoneyFormatter formatMoney, QString itemName,
                                                                   QList<PosMenuItemVariantView> variants);
    // A price as both forms write it: the formatter's text, a blank and the currency.
    static QString priceText(const MoneyFormatter &formatMoney, double price, const QString &currencyUnit,
                             Qt::LayoutDirection direction);
};
