// The table-order screen's menu actions: adding an item from a tile or a scan, and the scan path
// of the search field.

#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "core/pos_detached.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "screens/table_order/menu/menu_add_line.h"
#include "screens/table_order/menu/menu_scan_resolution.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/weight/weight_entry_dialog.h"
#include "util/app_error.h"

#include <QLineEdit>
#include <QScopeGuard>

#include <functional>

namespace {

const QString kMenuActionsLog = QStringLiteral("TableOrderScreen: ");

QCoro::Task<void> tableOrderMenuAddDetached(QCoro::Task<bool> add)
{
    co_await std::move(add);
}

} // namespace

void TableOrderScreen::wireMenuActions()
{
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        posRunDetached(onSearchSubmitted(m_searchField->text()), kMenuActionsLog);
    });
}

void TableOrderScreen::tapMenuItem(int itemRow)
{
    const std::shared_ptr<const MenuBrowserIndex> &menu = menuIndex();
    if (!menu || itemRow < 0 || itemRow >= menu->items().size())
        return;
    posRunDetached(tableOrderMenuAddDetached(addItem(menu->items().at(itemRow))), kMenuActionsLog);
}

QCoro::Task<std::optional<double>> TableOrderScreen::promptWeight(const PosMenuItemView &item,
                                                                  std::optional<double> startingKg)
{
    if (m_options.weightPrompt)
        return m_options.weightPrompt(this, item.name(), item.price(), currencyUnit(), startingKg);
    return WeightEntryDialog::show(this, item.name(), item.price(), currencyUnit(), &TableOrderScreen::fmt, startingKg);
}

QCoro::Task<bool> TableOrderScreen::addItem(PosMenuItemView item, AddItemOptions how)
{
    if (!m_mounted || m_controller->settling())
        co_return false;
    // A tap while an earlier add waits in one of its dialogs is dropped.
    if (m_scanInProgress && !how.holdLock)
        co_return false;
    QPointer<TableOrderScreen> self(this);
    const bool ownsFlag = !how.holdLock;
    if (ownsFlag)
        m_scanInProgress = true;
    // Cleared however the add ends: added, cancelled, failed, or the screen gone meanwhile.
    const QScopeGuard<std::function<void()>> release(std::function<void()>([self, ownsFlag] {
        if (ownsFlag && self)
            self->m_scanInProgress = false;
    }));

    const bool overridePositive = how.qtyOverride && *how.qtyOverride > 0;
    double qty = overridePositive ? *how.qtyOverride : 1.0;
    const bool offersVariants = item.hasVariants() && !item.variants().isEmpty();
    std::optional<PosMenuItemVariantView> variant;
    if (how.askWeightIfNeeded && weightSellingEnabled() && !overridePositive && item.soldByWeight() && !offersVariants) {
        // Named tasks: no temporaries of the call live across the suspension.
        QCoro::Task<std::optional<double>> weighing = promptWeight(item, how.qtyOverride);
        const std::optional<double> kg = co_await std::move(weighing);
        if (!self || !m_mounted || !kg || !(*kg > 0))
            co_return false;
        qty = *kg;
    } else if (offersVariants) {
        QCoro::Task<std::optional<PosMenuItemVariantView>> picking = ItemVariantPickerDialog::show(
            this, currencyUnit(), &TableOrderScreen::fmt, item.name(), item.variants());
        variant = co_await std::move(picking);
        if (!self || !m_mounted || !variant)
            co_return false;
    }
    // A settlement that began while a dialog was open cancels the add silently.
    if (m_controller->settling())
        co_return false;

    const MenuAddLine line = MenuAddLine::build(item, qty, variant, weightSellingEnabled());
    try {
        m_controller->addLine(line, orderId());
    } catch (...) {
        // Nothing was queued: the cashier reads why the item did not appear.
        snack(posErrorText(std::current_exception()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> TableOrderScreen::onSearchSubmitted(QString text)
{
    // An Enter during a scan is ignored; the field keeps its text.
    if (!m_mounted || !barcodeScanningEnabled() || m_scanInProgress)
        co_return;
    const QString code = MenuBrowserIndex::normalizedCode(text);
    if (code.isEmpty())
        co_return;
    // The scanner's double read.
    if (MenuScanRepeatGuard::isRepeat(code, m_lastScanCode, m_lastScanAt, now())) {
        m_searchField->clear();
        co_return;
    }
    QPointer<TableOrderScreen> self(this);
    m_scanInProgress = true;
    const QScopeGuard<std::function<void()>> release(std::function<void()>([self] {
        if (self)
            self->m_scanInProgress = false;
    }));

    const PosL10n &l10n = posL10n();
    const std::shared_ptr<const MenuBrowserIndex> menu = menuIndex();
    const MenuScanResolution found = MenuScanResolution::resolve(*menu, code, weightSellingEnabled());
    if (found.kind == MenuScanResolution::Kind::NotFound) {
        // The code stays in the field for the cashier to see.
        snack(l10n.t(QStringLiteral("order.barcodeNotFound")));
        co_return;
    }
    const PosMenuItemView item = menu->items().at(found.itemRow);
    m_searchField->clear();
    m_searchField->clearFocus();

    AddItemOptions how;
    how.holdLock = true;
    std::optional<double> kg;
    if (found.kind == MenuScanResolution::Kind::WeightLabel) {
        kg = found.labelKg;
        how.qtyOverride = kg;
        how.askWeightIfNeeded = !kg || !(*kg > 0);
    }
    QCoro::Task<bool> adding = addItem(item, how);
    const bool added = co_await std::move(adding);
    if (!self || !m_mounted)
        co_return;
    if (added) {
        m_lastScanCode = code;
        m_lastScanAt = now();
        const QString name = PosBidi::isolate(item.name());
        if (kg && *kg > 0)
            snack(l10n.t(QStringLiteral("order.weightBarcodeAdded"),
                         {{QStringLiteral("name"), name},
                          {QStringLiteral("kg"), PosBidi::isolateLtr(QString::number(*kg, 'f', 3))}}));
        else
            snack(l10n.t(QStringLiteral("order.barcodeAdded"), {{QStringLiteral("name"), name}}));
    }
    m_searchField->setFocus();
}
