#include "table_order_screen_rig.h"

#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/cart_line_card.h"
#include "screens/table_order/cart_line_list.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "support/async_test.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Answers without suspending. The reason is taken by value, so the coroutine holds its own copy
// even if the test changes releaseReason later.
QCoro::Task<std::optional<QString>> tableOrderRigAnswer(std::optional<QString> reason)
{
    co_return reason;
}

QCoro::Task<void> tableOrderRigPush(PosPageStack *stack, QWidget *page)
{
    co_await stack->push(page);
}

} // namespace

TableOrderScreenRig::TableOrderScreenRig()
    : activity([] { return qint64(0); })
{
    f.bind(std::nullopt);
    // Comes after binding, so requests made during the setup are not counted by requestsTo() or
    // receiptFetches().
    f.forgetRequests();
    // The events object is both sender and context, so the connection ends with it.
    QObject::connect(&events, &PosSyncEvents::reconciled, &events,
                     [this](const QString &key) { announced << key; });
}

TableOrderScreenRig::~TableOrderScreenRig()
{
    close();
    // Lets events still queued by the closed screen run while the fixture they may use is alive;
    // the members are destroyed only after this body.
    QTest::qWait(0);
}

PosPermissions TableOrderScreenRig::owner()
{
    return PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Layla Owner"));
}

PosPermissions TableOrderScreenRig::staff(const QStringList &rights)
{
    return PosPermissions(rights, QStringLiteral("employee"), QStringLiteral("Omar Cashier"));
}

qint64 TableOrderScreenRig::seedOrder(int lines, bool sentToKitchen, int guests, qint64 table)
{
    return f.restaurant.seedTableOrder(table, lines, sentToKitchen, guests);
}

void TableOrderScreenRig::seedTallestFooter(double discount, int lines)
{
    // The order comes first, because the discount and the note are applied to the order at this
    // table.
    seedOrder(lines, true, 2);
    f.restaurant.applyDiscount(tableId, QStringLiteral("fixed"), discount, std::nullopt);
    f.restaurant.updateOrder(tableId, std::nullopt,
                             QStringLiteral("Window seat, birthday cake after the mains, no nuts for the guest on the left, "
                                            "the bill split in two at the end"),
                             std::nullopt);
}

int TableOrderScreenRig::wholeLinesInSight(const CartLineList *lines)
{
    // Cards and viewport have different coordinate systems, so both are mapped to the screen
    // before comparing. A card counts only when its whole rectangle is inside; one cut off by a
    // single pixel adds 0.
    const QRect sight(lines->viewport()->mapToGlobal(QPoint()), lines->viewport()->size());
    int whole = 0;
    for (const CartLineCard *card : lines->cards())
        whole += sight.contains(QRect(card->mapToGlobal(QPoint()), card->size())) ? 1 : 0;
    return whole;
}

void TableOrderScreenRig::claimElsewhere(qint64 table)
{
    const standin::Json login = f.restaurant.login(standin::Restaurant::kCashierLogin,
                                                   standin::Restaurant::kCashierPassword, QStringLiteral("till-2"),
                                                   f.restaurant.id(), f.restaurant.slug());
    standin::Caller other;
    other.token = QString::fromStdString(login.value("token", std::string()));
    other.userId = f.restaurant.userForToken(other.token).value_or(2);
    f.restaurant.claimTable(table, std::nullopt, other);
}

bool TableOrderScreenRig::addKebabAndFalafelOffline()
{
    if (!screen)
        return false;
    // Both go down before the items are added, so the add cannot reach the server and has to be
    // queued.
    f.takeNetworkDown();
    f.takeServerDown();
    screen->flow()->cart()->addItemsFast({Json{{"item_id", 101}, {"qty", 1}}, Json{{"item_id", 202}, {"qty", 1}}},
                                         {OptimisticAddLineDisplay(QStringLiteral("Lamb kebab"), 12000),
                                          OptimisticAddLineDisplay(QStringLiteral("Falafel"), 1500)},
                                         std::nullopt);
    // False when the cart is still busy after ten seconds or the screen has been destroyed
    // meanwhile.
    return QTest::qWaitFor([this] { return screen && !screen->flow()->cart()->isBusy(); }, 10000);
}

TableOrderScreen *TableOrderScreenRig::open(const Open &how)
{
    // The language is set before any widget is built, so the texts made in the constructors are
    // already in it.
    runTask(PosLocaleController::instance().setLocale(how.locale));
    // The server client speaks the interface language (the fixture set Arabic).
    PosApiClient::setUiLang(PosLocales::code(how.locale));
    window = posTestWindow(how.size.width(), how.size.height());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PosPageStack(window.get());
    column->addWidget(stack);
    stack->show();
    auto *below = new QWidget;
    below->setObjectName(QStringLiteral("tablesOverview"));
    // Put in before the screen is pushed, so that it lies beneath it.
    stack->replace(below);

    TableOrderScreen::Inputs inputs;
    inputs.repositories = f.repositories;
    inputs.tableId = how.table;
    inputs.tableLabel = how.label;
    inputs.permissions = how.perms.value_or(owner());
    inputs.taxesByDefault = how.taxesByDefault;
    inputs.marketCounter = how.marketCounter;
    TableOrderScreen::Options options;
    options.flow = f.options();
    options.flow.heartbeatPeriod = how.heartbeatPeriod;
    // The rig keeps only a guarded pointer to the timer it returns. It follows the last timer
    // created and turns null when that one is destroyed, which tick() checks for.
    options.refreshTimer = [this] {
        auto *timer = new ManualPollTimer;
        refreshTimer = timer;
        return timer;
    };
    options.syncEvents = &events;
    options.activity = &activity;
    // Stands in for the dialog: counts the call and records what was asked before answering.
    // releaseReason is read on each call, so a test can script a new answer between two dialogs.
    options.releaseDialog = [this](QWidget *, QString text, bool counterWording) {
        ++releaseDialogs;
        releaseDialogText = text;
        releaseDialogCounterWording = counterWording;
        return tableOrderRigAnswer(releaseReason);
    };
    // Reads now on each call, so a test can move the time after opening; without a value, the real
    // time is used.
    options.clock = [this] { return now ? *now : QDateTime::currentDateTime(); };
    // Copied here once, so it must be set before open(); a later change does not reach the open
    // screen.
    if (weightPrompt)
        options.weightPrompt = weightPrompt;
    screen = new TableOrderScreen(inputs, options);
    // The push is not awaited here; it goes on as the event loop runs in the waits below.
    posRunDetached(tableOrderRigPush(stack, screen), QStringLiteral("rig: "));
    // A load that does not end only prints a warning; the screen is still returned and the test's
    // own checks decide.
    if (how.waitForLoad && !waitLoaded())
        qWarning("TableOrderScreenRig: the first load did not end");
    QTest::qWait(0);
    return screen;
}

bool TableOrderScreenRig::waitLoaded()
{
    // Without a screen the condition never holds, so this waits out the full 15 seconds and
    // returns false.
    return QTest::qWaitFor([this] { return screen && !screen->controller()->loading(); }, 15000);
}

bool TableOrderScreenRig::waitShown() const
{
    if (!screen)
        return false;
    TableOrderScreenController *controller = screen->controller();
    // With nothing pending no signal need follow, and waiting for one could run into the timeout.
    // No events run between this check and the spy, so the announcement cannot slip through.
    if (!controller->pendingParts())
        return true;
    QSignalSpy changed(controller, &TableOrderScreenController::changed);
    return changed.wait(15000);
}

void TableOrderScreenRig::close()
{
    // The screen goes before the window that holds it. Its guarded pointer turns null and Qt takes
    // it out of its parent, so resetting the window does not delete it twice. Deleting null does
    // nothing, so a test may call close() and the destructor may call it again.
    delete screen.data();
    window.reset();
    // A plain pointer into the window just destroyed, so it has to be cleared by hand.
    stack = nullptr;
}

bool TableOrderScreenRig::tick()
{
    return refreshTimer && refreshTimer->fire();
}

bool TableOrderScreenRig::tickAndWait()
{
    if (!screen)
        return false;
    // The spy must exist before the timer fires, as the refresh may end within tick() itself. That
    // is also why the list is checked first below: wait() only reacts to a further signal.
    QSignalSpy ended(screen->controller(), &TableOrderScreenController::refreshEnded);
    if (!tick())
        return false;
    return !ended.isEmpty() || ended.wait(15000);
}

QList<standin::Request> TableOrderScreenRig::requestsTo(const QString &method, const QString &path) const
{
    return f.server.requestsTo(method, path);
}

QList<standin::Request> TableOrderScreenRig::receiptFetches() const
{
    QList<standin::Request> fetches;
    // Picks by method and by the end of the path, whichever table the path names.
    for (const standin::Request &r : f.server.requests())
        if (r.method == QLatin1String("GET") && r.path.endsWith(QStringLiteral("/receipt")))
            fetches << r;
    return fetches;
}

QString TableOrderScreenRig::tablePath(const QString &rest, qint64 table)
{
    // tablePath("/receipt") gives "/api/v1/pos/tables/3/receipt". The rest is filled in last, so a
    // "%1" inside it is left alone.
    return QStringLiteral("/api/v1/pos/tables/%1%2").arg(table).arg(rest);
}

QString TableOrderScreenRig::snackText() const
{
    PosSnackBar *bar = window ? PosSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
}
