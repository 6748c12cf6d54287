// The table-order screen's menu actions: adding an item from a tile or a scan, and the scan path
// of the search field.
#include "screens/table_order/table_order_menu_actions.h"

#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "core/pos_detached.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "screens/table_order/menu/menu_add_line.h"
#include "screens/table_order/menu/menu_scan_resolution.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_snack.h"
#include "screens/table_order/weight/weight_entry_dialog.h"
#include "util/app_error.h"
#include "util/pos_money_text.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace {

const QString kMenuActionsLog = QStringLiteral("TableOrderScreen: ");

// Drops the add's result so that a tile tap can be handed to posRunDetached as a task without a
// value. The tap needs no answer: addItem itself shows the text when the cart refuses the line.
QCoro::Task<void> tableOrderMenuAddDetached(QCoro::Task<bool> add)
{
    co_await std::move(add);
}

// Given as a function pointer to both the weight dialog and the variant picker, so the two write
// prices with the same grouping.
QString tableOrderMenuMoney(double amount)
{
    return PosMoneyText::grouped(amount);
}

} // namespace

TableOrderMenuActions::TableOrderMenuActions(QWidget *host, TableOrderScreenController *controller,
                                             QLineEdit *searchField, WeightPrompt weightPrompt,
                                             std::function<QDateTime()> clock)
    : QObject(host)
    , m_host(host)
    , m_controller(controller)
    , m_searchField(searchField)
    , m_weightPrompt(std::move(weightPrompt))
    , m_clock(std::move(clock))
{
    // The text is passed by value, so clearing the field later in the scan path does not change
    // the code being processed.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        posRunDetached(onSearchSubmitted(m_searchField->text()), kMenuActionsLog);
    });
}

QDateTime TableOrderMenuActions::now() const
{
    // The double-read check compares two times from here, the recorded one and the current one, so
    // both must come from the same clock.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Reads a member, so after a co_await it may be called only once the QPointer to this object has
// been found non-null.
bool TableOrderMenuActions::mounted() const
{
    return m_controller->active();
}

void TableOrderMenuActions::snack(const QString &text) const
{
    tableOrderSnack(m_host, text);
}

void TableOrderMenuActions::openCategory(qint64 categoryId)
{
    m_controller->setOpenCategory(categoryId);
    m_searchField->clear();
    if (m_controller->menu().barcodeScanningEnabled())
        focusSearchAfterFrame();
}

void TableOrderMenuActions::backToCategories()
{
    m_controller->setOpenCategory(std::nullopt);
    m_searchField->clear();
    if (m_controller->menu().barcodeScanningEnabled())
        focusSearchAfterFrame();
}

void TableOrderMenuActions::focusSearchAfterFrame()
{
    // A zero timer fires when control is back in the event loop, after the handlers of the current
    // tap. With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_searchField, [field = QPointer<QLineEdit>(m_searchField)] {
        if (field)
            field->setFocus();
    });
}

void TableOrderMenuActions::tapMenuItem(int itemRow)
{
    const std::shared_ptr<const MenuBrowserIndex> &menu = m_controller->menu().menuIndex();
    // With five items, rows 0 to 4 pass; another row, or no menu at all, does nothing.
    if (!menu || itemRow < 0 || itemRow >= menu->items().size())
        return;
    posRunDetached(tableOrderMenuAddDetached(addItem(menu->items().at(itemRow))), kMenuActionsLog);
}

QCoro::Task<std::optional<double>> TableOrderMenuActions::promptWeight(const PosMenuItemView &item,
                                                                  std::optional<double> startingKg)
{
    // A prompt given at construction replaces the dialog entirely and gets no money formatter.
    if (m_weightPrompt)
        return m_weightPrompt(m_host, item.name(), item.price(), m_controller->menu().currencyUnit(), startingKg);
    return WeightEntryDialog::show(m_host, item.name(), item.price(), m_controller->menu().currencyUnit(), &tableOrderMenuMoney, startingKg);
}

// Settles the quantity first, then the variant if there is one, and only then builds the line. The
// item and options are taken by value because they are still read after a dialog, when the
// caller's copies may be gone.
QCoro::Task<bool> TableOrderMenuActions::addItem(PosMenuItemView item, AddItemOptions how)
{
    if (!mounted() || m_controller->settling())
        co_return false;
    // A tap while an earlier add waits in one of its dialogs is dropped.
    if (m_scanInProgress && !how.holdLock)
        co_return false;
    QPointer<TableOrderMenuActions> self(this);
    // A scan has already set the flag and passes holdLock, so its own add is not refused here. The
    // flag then stays set until the scan itself ends, not just the add.
    const bool ownsFlag = !how.holdLock;
    if (ownsFlag)
        m_scanInProgress = true;
    // Cleared however the add ends: added, cancelled, failed, or the screen gone meanwhile.
    const QScopeGuard<std::function<void()>> release(std::function<void()>([self, ownsFlag] {
        // The guard runs when the coroutine ends, possibly after this object was destroyed, hence
        // the pointer check before the flag is touched.
        if (ownsFlag && self)
            self->m_scanInProgress = false;
    }));

    // An override of 0.35 gives quantity 0.35 and no weight question. An override of 0, or none,
    // falls back to 1 and leaves the question open.
    const bool overridePositive = how.qtyOverride && *how.qtyOverride > 0;
    double qty = overridePositive ? *how.qtyOverride : 1.0;
    const bool offersVariants = item.hasVariants() && !item.variants().isEmpty();
    std::optional<PosMenuItemVariantView> variant;
    // Variants win over weight: an item that is sold by weight but also offers variants gets the
    // variant picker, and its quantity stays as set above.
    if (how.askWeightIfNeeded && m_controller->menu().weightSellingEnabled() && !overridePositive && item.soldByWeight() && !offersVariants) {
        // Named tasks: no temporaries of the call live across the suspension.
        QCoro::Task<std::optional<double>> weighing = promptWeight(item, how.qtyOverride);
        const std::optional<double> kg = co_await std::move(weighing);
        // The pointer is tested first because mounted() needs a living object. Writing the test as
        // !(kg > 0) turns away zero, negative values and NaN alike.
        if (!self || !mounted() || !kg || !(*kg > 0))
            co_return false;
        qty = *kg;
    } else if (offersVariants) {
        QCoro::Task<std::optional<PosMenuItemVariantView>> picking = ItemVariantPickerDialog::show(
            m_host, m_controller->menu().currencyUnit(), &tableOrderMenuMoney, item.name(), item.variants());
        variant = co_await std::move(picking);
        if (!self || !mounted() || !variant)
            co_return false;
    }
    // A settlement that began while a dialog was open cancels the add silently.
    if (m_controller->settling())
        co_return false;

    const MenuAddLine line = MenuAddLine::build(item, qty, variant, m_controller->menu().weightSellingEnabled());
    try {
        // The order id is read now rather than before the dialogs, so the line goes to the order
        // that is current when it is added.
        m_controller->addLine(line, m_controller->orderId());
    } catch (...) {
        // Nothing was queued: the cashier reads why the item did not appear.
        snack(posErrorText(std::current_exception()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> TableOrderMenuActions::onSearchSubmitted(QString text)
{
    // An Enter during a scan is ignored; the field keeps its text.
    if (!mounted() || !m_controller->menu().barcodeScanningEnabled() || m_scanInProgress)
        co_return;
    // The normalized form is used for the repeat check, the lookup and the remembered code, so the
    // three compare like with like.
    const QString code = MenuBrowserIndex::normalizedCode(text);
    if (code.isEmpty())
        co_return;
    // The scanner's double read.
    if (MenuScanRepeatGuard::isRepeat(code, m_lastScanCode, m_lastScanAt, now())) {
        // The remembered time is not renewed by a repeat; it still dates from the last successful
        // add.
        m_searchField->clear();
        co_return;
    }
    QPointer<TableOrderMenuActions> self(this);
    m_scanInProgress = true;
    const QScopeGuard<std::function<void()>> release(std::function<void()>([self] {
        if (self)
            self->m_scanInProgress = false;
    }));

    const PosL10n &l10n = posL10n();
    // Holding a copy of the pointer keeps this index alive, and makes the row found by resolve()
    // refer to the same item list it is read from below.
    const std::shared_ptr<const MenuBrowserIndex> menu = m_controller->menu().menuIndex();
    const MenuScanResolution found = MenuScanResolution::resolve(*menu, code, m_controller->menu().weightSellingEnabled());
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
    // A label of 0.75 kg becomes the quantity without a question. A label with no positive weight
    // makes addItem ask for one.
    if (found.kind == MenuScanResolution::Kind::WeightLabel) {
        kg = found.labelKg;
        how.qtyOverride = kg;
        how.askWeightIfNeeded = !kg || !(*kg > 0);
    }
    QCoro::Task<bool> adding = addItem(item, how);
    const bool added = co_await std::move(adding);
    if (!self || !mounted())
        co_return;
    // Only a successful add is remembered, so a code whose dialog was cancelled can be scanned
    // again at once.
    if (added) {
        m_lastScanCode = code;
        m_lastScanAt = now();
        const QString name = PosBidi::isolate(item.name());
        // The message names a weight only if the label carried it; one typed in the dialog is not
        // in kg here, so the plain text is used.
        if (kg && *kg > 0)
            snack(l10n.t(QStringLiteral("order.weightBarcodeAdded"),
                         {{QStringLiteral("name"), name},
                          {QStringLiteral("kg"), PosBidi::isolateLtr(QString::number(*kg, 'f', 3))}}));
        else
            snack(l10n.t(QStringLiteral("order.barcodeAdded"), {{QStringLiteral("name"), name}}));
    }
    // Focus was given up before the add, so it is restored after a cancelled or failed one too,
    // ready for the next scan.
    m_searchField->setFocus();
}

#include "moc_table_order_menu_actions.cpp"
