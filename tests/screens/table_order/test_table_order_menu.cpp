#include "application/cart_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "domain/models/pos_order_state_model.h"
#include "domain/services/iqd_finance_service.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "screens/table_order/menu/menu_image_cache.h"
#include "standin/asset_files.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using Shop = standin::Restaurant::Shop;

// "item:qty" or "item:qty:variant" for each line of the open order at the rig's table on the
// stand-in, in its order.
QStringList menuStandinLines(const TableOrderScreenRig &rig)
{
    // A table without an open order gives an empty list, the same as an order without lines.
    // Quantities print in their shortest form, so 2.0 reads "2" and 1.25 reads "1.25"; the
    // expected texts in the cases depend on this.
    QStringList out;
    const standin::Json answer = rig.f.restaurant.tableOrder(TableOrderScreenRig::tableId);
    const auto order = answer.find("order");
    if (order == answer.end() || !order->is_object())
        return out;
    for (const standin::Json &line : order->at("items")) {
        QString text = QStringLiteral("%1:%2").arg(line.at("item_id").get<qint64>()).arg(line.at("qty").get<double>());
        if (line.contains("variant_id"))
            text += QStringLiteral(":%1").arg(line.at("variant_id").get<qint64>());
        out << text;
    }
    return out;
}

// Waits until the stand-in's order shows the lines and the cart has nothing left to send.
bool menuSettled(const TableOrderScreenRig &rig, const QStringList &lines)
{
    // Matching lines alone are not enough: with a further request still queued, the server could
    // pass through the wanted state and move on. The idle cart rules that out. The screen pointer
    // is tested first because the rig may have closed it. The wait keeps the event loop running
    // for up to 15 seconds.
    const bool settled = QTest::qWaitFor(
        [&] {
            return rig.screen && menuStandinLines(rig) == lines && !rig.screen->flow()->cart()->isBusy();
        },
        15000);
    if (!settled)
        qWarning() << "stand-in lines" << menuStandinLines(rig) << "wanted" << lines;
    return settled;
}

// The add requests' items as the stand-in received them, one JSON text each.
QStringList menuSentItems(const TableOrderScreenRig &rig)
{
    // Reads the request log, not the order, so it also shows what was sent and how it was split
    // over requests. A body without "items" adds nothing to the list.
    QStringList out;
    for (const standin::Request &request : rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/items"))))
        for (const standin::Json &item : request.json().value("items", standin::Json::array()))
            out << QString::fromStdString(item.dump());
    return out;
}

// Drops the invisible direction marks U+2066 to U+2069, which would make a snack bar text differ
// from a plain literal that looks the same.
QString menuWithoutIsolates(QString text)
{
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

// The panel is looked up by object name afresh, because closing and reopening the rig replaces the
// screen's widgets.
MenuBrowserPanel *menuPanelOf(const TableOrderScreenRig &rig)
{
    return rig.find<MenuBrowserPanel>(QStringLiteral("menuBrowser"));
}

// Taps the item's tile in the shown item grid; false when it is not shown.
bool menuTapItem(const TableOrderScreenRig &rig, qint64 itemId)
{
    // True means that the click was delivered, not that something was added: cases that expect a
    // dropped tap still verify a true result here.
    if (!rig.waitShown())
        return false;
    MenuGridView *grid = menuPanelOf(rig)->itemGrid();
    if (!grid->isVisible())
        return false;
    MenuGridModel *model = grid->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r);
        if (index.data(MenuGridModel::IdRole).toLongLong() != itemId)
            continue;
        // Scrolling comes first, since visualRect() of a tile outside the view would put the click
        // outside the viewport. The click goes to the viewport because item views take their mouse
        // events there.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        return true;
    }
    return false;
}

// Types the code into the search field as a scanner does and ends it with Enter.
void menuScan(const TableOrderScreenRig &rig, const QString &code)
{
    // The field keeps or loses its text depending on the outcome of the scan, so callers can
    // inspect it afterwards.
    QLineEdit *field = rig.screen->searchField();
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
}

// A free coroutine keeps its parameters in its own frame, so the prompt lambdas can call it and go
// away. It runs at once up to its end, which lets cases check the count right after the tap. The
// counter must outlive the call.
QCoro::Task<std::optional<double>> menuWeightAnswer(int *asked, std::optional<double> answer)
{
    ++*asked;
    co_return answer;
}

// Searches the window's whole widget tree by type and gives null when there is no window or no
// such picker, so it serves both to reach a picker and to prove that none is open.
template<typename Picker>
Picker *menuOpenPicker(const TableOrderScreenRig &rig)
{
    return rig.window ? rig.window->findChild<Picker *>() : nullptr;
}

// The stand-in's answers about the rig's table carry their tax rates as numeric text ("10").
void menuTaxRatesAsText(TableOrderScreenRig &rig)
{
    const auto asText = [](standin::Response answer) {
        // Parsing runs with exceptions off: a body that is not JSON gives a discarded value, fails
        // the object test and passes through unchanged.
        standin::Json body = standin::Json::parse(answer.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("order") || !body["order"].is_object())
            return answer;
        standin::Json &taxes = body["order"]["taxes"];
        // Rewrites numbers alone, for example 10 to "10"; a missing tax kind or a rate that is
        // already text stays as it is.
        for (const char *kind : {"state", "service"})
            if (taxes.is_object() && taxes.contains(kind) && taxes[kind]["rate"].is_number())
                taxes[kind]["rate"] = QString::number(taxes[kind]["rate"].get<double>()).toStdString();
        answer.body = QByteArray::fromStdString(body.dump());
        return answer;
    };
    // These three routes are the claim, the plain read of the table and the additions. The claim
    // is among them, so the caller installs the decorators before it opens the screen.
    rig.f.server.decorate(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QStringLiteral("/claim")), asText);
    rig.f.server.decorate(QStringLiteral("GET"), TableOrderScreenRig::tablePath(QString()), asText);
    rig.f.server.decorate(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/items")), asText);
}

} // namespace

// One widget environment serves the whole class, while rigs are local to the cases, so a case can
// close or reopen its screen without affecting the next one.
class TestTableOrderMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    // A shop with scanning and, as asked, weight selling, its cases on the menu.
    static TableOrderScreen *openShop(TableOrderScreenRig &rig, bool weightSelling)
    {
        // Seeding and flags precede open(), so the screen starts with the shop's menu and
        // settings. The returned pointer is good until the rig closes the screen.
        rig.f.restaurant.seedShopCases();
        standin::Restaurant::MenuFlags flags;
        flags.barcodeScanning = true;
        flags.weightSelling = weightSelling;
        rig.setMenuFlags(flags);
        return rig.open();
    }

private slots:
    // The locale is fixed to English because the cases compare message texts such as "Added: Cola"
    // literally.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // Tiles.

    void twoQuickTapsAddTwoUnits()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        screen->menuActions()->openCategory(1);
        QVERIFY(menuTapItem(rig, 101));
        QVERIFY(menuTapItem(rig, 101));
        // With no dialog to wait for, the add flow has already ended here, though the request may
        // still be on its way.
        QVERIFY(!screen->menuActions()->scanInProgress());
        QVERIFY(menuSettled(rig, QStringList{QStringLiteral("101:2")}));
        // A unit item goes without a variant.
        for (const QString &sent : menuSentItems(rig)) {
            // Two taps may leave as one item with quantity 2 or as two with quantity 1; both are
            // accepted, as the total of 2 was checked on the server above.
            const standin::Json item = standin::Json::parse(sent.toStdString());
            QVERIFY2(!item.contains("variant_id") && item.at("qty").get<double>() >= 1.0, qPrintable(sent));
        }
    }

    // Tax rates that the server writes as numeric text are read as numbers: the tapped item shows
    // at once with the service tax in its provisional total, reaches the server, and the total then
    // shown is the server's.
    void taxRatesAsTextStillAdd()
    {
        TableOrderScreenRig rig;
        // The order must exist before the screen opens, so that its rates arrive as text with the
        // first answers and are in use when the tap is priced.
        rig.seedOrder(1);
        menuTaxRatesAsText(rig);
        TableOrderScreen *screen = rig.open();
        const QStringList before = menuStandinLines(rig);
        QCOMPARE(before.size(), 1);
        screen->menuActions()->openCategory(1);
        QVERIFY(menuTapItem(rig, 102));
        // Checked without waiting: the second line must be there before the server has answered.
        QCOMPARE(screen->controller()->orderState().state()->lines().size(), 2);
        const double base = screen->controller()->subtotal();
        // The tax is rounded to a quarter dinar first and the sum is rounded again. A subtotal of
        // 12000 would give 1200 of tax and a total of 13200. Another order of rounding could miss
        // the server's total by a quarter.
        QCOMPARE(screen->controller()->total(), IqdFinanceService::roundToQuarterDinar(base + IqdFinanceService::roundToQuarterDinar(base * 0.1)));
        QVERIFY(menuSettled(rig, before + QStringList{QStringLiteral("102:1")}));
        const standin::Json order = rig.f.restaurant.tableOrder(TableOrderScreenRig::tableId).at("order");
        QTRY_COMPARE(screen->controller()->total(), order.at("total").get<double>());
        // An empty snack bar shows that no failure was reported along the way.
        QVERIFY(rig.snackText().isEmpty());
    }

    // The additions route hangs while the rest of the server answers, and the screen refreshes
    // meanwhile: each tapped dish is kept to be sent later, and the cart shows it once at its menu
    // price with the total the server reaches once it has them, at a free table as at one with an
    // order, after a refresh too.
    void aTapKeptForLaterWhileAdditionsHangShowsOnce_data()
    {
        // The taps column also sets the expected price, at 12000 for each unit of item 101.
        QTest::addColumn<bool>("freeTable");
        QTest::addColumn<int>("taps");
        QTest::newRow("free table, one tap") << true << 1;
        QTest::newRow("free table, two taps") << true << 2;
        QTest::newRow("table with an order, one tap") << false << 1;
    }
    void aTapKeptForLaterWhileAdditionsHangShowsOnce()
    {
        QFETCH(bool, freeTable);
        QFETCH(int, taps);
        TableOrderScreenRig rig;
        if (!freeTable)
            rig.seedOrder(1);
        // Read at sign-in: the taxes of an order begun here.
        runTask(rig.f.repositories->cachedQueries.getPosSettings());
        TableOrderScreen *screen = rig.open();
        // Zero at a free table, the seeded order's amount otherwise; later checks add the taps to
        // this figure, so one formula covers the three rows.
        const double subtotalBefore = screen->controller()->subtotal();
        // A hanging route still records the request but gives no answer, so the client cannot tell
        // whether the addition arrived. Other routes keep answering, which lets the refresh below
        // succeed.
        rig.f.server.setFault(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/items")),
                              standin::Response::hang());
        screen->menuActions()->openCategory(1);
        for (int i = 0; i < taps; ++i)
            QVERIFY(menuTapItem(rig, 101));
        // Waiting for the request to reach the server makes sure that the refresh happens while
        // the addition is in flight and not before it was sent.
        QTRY_VERIFY(!rig.requestsTo(QStringLiteral("POST"), TableOrderScreenRig::tablePath(QStringLiteral("/items"))).isEmpty());
        QVERIFY(screen->flow()->cart()->isBusy());
        QVERIFY(rig.tickAndWait());
        // The cart becomes idle once it gives up on the hanging request; the pending store checked
        // next proves that the tap was kept and not lost.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->flow()->cart()->isBusy(), 30000);
        QVERIFY(!runTask(rig.f.offline->store.loadPending()).isEmpty());

        // Builds one text for each unsent line of item 101. Two entries where one is expected
        // would mean that the dish is shown twice, once from the cart and once from the kept
        // addition.
        const auto kebabs = [screen] {
            QStringList out;
            if (const auto &state = screen->controller()->orderState().state())
                for (const PosOrderLineView &line : state->lines())
                    if (line.itemId() == 101 && !line.kitchenDispatched()) // the seeded line went to the kitchen
                        out << QStringLiteral("%1 x %2").arg(line.lineTotal()).arg(line.qty());
            return out;
        };
        // Two taps must appear as a single line, "24000 x 2", not as two lines of 12000.
        const QStringList shown{QStringLiteral("%1 x %2").arg(12000 * taps).arg(taps)};
        QVERIFY(rig.waitShown());
        QCOMPARE(kebabs(), shown);
        QCOMPARE(screen->controller()->subtotal(), subtotalBefore + 12000 * taps);
        // Saved now and compared after the replay, which proves that the total shown offline was
        // already the one the server would reach.
        const double totalWhileKept = screen->controller()->total();
        // This refresh brings an order that still lacks the kept dish. The kept addition has to be
        // laid over the fresh answer again, without being counted a second time.
        QVERIFY(rig.tickAndWait());
        QVERIFY(rig.waitShown());
        QCOMPARE(kebabs(), shown);
        QCOMPARE(screen->controller()->subtotal(), subtotalBefore + 12000 * taps);

        // The fault is lifted before the replay, otherwise the queued additions would hang again.
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        const standin::Json order = rig.f.restaurant.tableOrder(TableOrderScreenRig::tableId).at("order");
        double served = 0;
        // Quantities are summed because the server may hold the dish in one line or several. With
        // a seeded order and one tap the sum is 2, as the seed already holds one unit of item 101.
        for (const standin::Json &line : order.at("items"))
            served += line.at("item_id").get<qint64>() == 101 ? line.at("qty").get<double>() : 0.0;
        QCOMPARE(served, double(taps + (freeTable ? 0 : 1)));
        QCOMPARE(totalWhileKept, order.at("total").get<double>());
        QVERIFY(rig.tickAndWait());
        QTRY_COMPARE(screen->controller()->total(), order.at("total").get<double>());
    }

    // A free table left while its first addition waits (the additions route hangs), then opened
    // again: it shows that dish at its price with the total, the tables page does not show it
    // free, and a second tap there is queued behind the first; once the route answers, the
    // server holds what the screen showed. Left after the addition was kept for later, or while
    // it is still on its way.
    void aFreeTableOpenedAgainWhileItsFirstAdditionWaitsShowsIt_data()
    {
        QTest::addColumn<bool>("onItsWay");
        QTest::newRow("kept for later") << false;
        QTest::newRow("still on its way") << true;
    }
    void aFreeTableOpenedAgainWhileItsFirstAdditionWaitsShowsIt()
    {
        // Decides how far the first addition gets before the table is left: stored for later with
        // the cart idle, or still unanswered with the cart busy.
        QFETCH(bool, onItsWay);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        const QString items = TableOrderScreenRig::tablePath(QStringLiteral("/items"));
        rig.f.server.setFault(QStringLiteral("POST"), items, standin::Response::hang());
        screen->menuActions()->openCategory(1);
        QVERIFY(menuTapItem(rig, 101));
        QTRY_VERIFY(!rig.requestsTo(QStringLiteral("POST"), items).isEmpty());
        if (!onItsWay) {
            QTRY_VERIFY_WITH_TIMEOUT(!screen->flow()->cart()->isBusy(), 30000);
            // Exactly one entry: the single tap must not be stored twice.
            QCOMPARE(runTask(rig.f.offline->store.loadPending()).size(), 1);
        }
        // Goes through rig.screen and not the local pointer, because the same lambda is used after
        // the first screen has been closed and another opened.
        const auto lines = [&rig] {
            QStringList out;
            if (const auto &state = rig.screen->controller()->orderState().state())
                for (const PosOrderLineView &line : state->lines())
                    out << QStringLiteral("%1 %2 x %3").arg(line.name()).arg(line.lineTotal()).arg(line.qty());
            return out;
        };
        QVERIFY(rig.waitShown());
        const QStringList one = lines();
        QCOMPARE(one, QStringList{QStringLiteral("Lamb kebab 12000 x 1")});
        const double total = screen->controller()->total();
        // A lower bound is enough here, since taxes may come on top of the 12000. The exact figure
        // is kept and must return on the table's tile and on the reopened screen.
        QVERIFY(total >= 12000);

        // Back to the tables page: the table is not shown free.
        rig.close();
        // Looks the patch up again at each call, so it follows the state of the table through
        // closing, reopening and replay.
        const auto tile = [] { return PosFloorPlanLiveSync::instance().patchOf(TableOrderScreenRig::tableId); };
        QVERIFY(tile() && tile()->isOpen());
        QCOMPARE(tile()->total(), total);

        // Opened again: the dish waits, at its price, with the same total.
        screen = rig.open();
        QVERIFY(rig.waitShown());
        QCOMPARE(lines(), one);
        QCOMPARE(screen->controller()->total(), total);
        // The server still knows nothing of the dish, so a refresh that simply took its answer
        // would empty the screen.
        QVERIFY(rig.tickAndWait());
        QVERIFY(rig.waitShown());
        QCOMPARE(lines(), one);

        // Tapped again: queued behind the first, shown twice.
        screen->menuActions()->openCategory(1);
        QVERIFY(menuTapItem(rig, 101));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->flow()->cart()->isBusy(), 30000);
        // Two entries are expected in both rows: by now an addition that was still on its way when
        // the table was left must have been stored as well.
        QTRY_COMPARE_WITH_TIMEOUT(runTask(rig.f.offline->store.loadPending()).size(), 2, 30000);
        QVERIFY(rig.waitShown());
        QCOMPARE(screen->controller()->subtotal(), 24000.0);

        // The route answers: the server holds the dish twice, as shown, and the same total.
        rig.f.server.clearFaults();
        rig.f.replayQueue();
        // The two queued additions end as one line with quantity 2, so neither was lost and
        // neither was sent twice.
        QCOMPARE(menuStandinLines(rig), QStringList{QStringLiteral("101:2")});
        QVERIFY(rig.tickAndWait());
        const standin::Json order = rig.f.restaurant.tableOrder(TableOrderScreenRig::tableId).at("order");
        QTRY_COMPARE(screen->controller()->total(), order.at("total").get<double>());
        QCOMPARE(screen->controller()->subtotal(), 24000.0);
        rig.close();
        // With nothing waiting any more, leaving the table leaves no local patch behind.
        QVERIFY(!tile());
    }

    void tapAddsNothingWhileSettlingOrWhileADialogWaits()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        screen->menuActions()->openCategory(2);
        screen->controller()->setSettling(true);
        // The tap does land on the tile, but during settling it must not even start an add.
        QVERIFY(menuTapItem(rig, 201));
        QVERIFY(!screen->menuActions()->scanInProgress());
        screen->controller()->setSettling(false);

        // The burger asks its variant; a tap meanwhile is dropped.
        QVERIFY(menuTapItem(rig, 203));
        auto *picker = menuOpenPicker<WeightVariantPicker>(rig);
        QVERIFY(picker);
        QVERIFY(screen->menuActions()->scanInProgress());
        // The click is sent straight to the grid's viewport and so arrives despite the open
        // picker; the add flow itself has to drop it.
        QVERIFY(menuTapItem(rig, 201));
        QCOMPARE(picker->cards().size(), 2);
        // The second card is variant 2032. Once its add has ended, taps are accepted again.
        picker->cards().at(1)->click();
        QTRY_VERIFY(!screen->menuActions()->scanInProgress());
        QVERIFY(menuTapItem(rig, 201));
        // Item 201 was tapped three times but stands here once, after the burger: the tap during
        // settling and the one during the dialog left nothing.
        QVERIFY(menuSettled(rig, (QStringList{QStringLiteral("203:1:2032"), QStringLiteral("201:1")})));
    }

    void settlementStartedDuringTheDialogCancelsTheAdd()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = rig.open();
        screen->menuActions()->openCategory(3);
        QVERIFY(menuTapItem(rig, 301));
        auto *picker = menuOpenPicker<WeightVariantPicker>(rig);
        QVERIFY(picker);
        // Settling begins between opening the picker and the choice, so a check made only at the
        // tap would let the item through. It has to be repeated once the dialog answers.
        screen->controller()->setSettling(true);
        picker->cards().at(0)->click();
        QTRY_VERIFY(!screen->menuActions()->scanInProgress());
        QVERIFY(screen->controller()->orderState().isEmpty());
        QVERIFY(menuSentItems(rig).isEmpty());
    }

    void weightItemTap_data()
    {
        QTest::addColumn<bool>("weightSelling");
        QTest::addColumn<std::optional<double>>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("lines");
        using Kg = std::optional<double>;
        // An empty answer stands for a cancelled prompt. The last row supplies a weight that must
        // go unused: with weight selling off the prompt is not called and one unit is added.
        QTest::newRow("weighed") << true << Kg(1.5) << 1 << QStringList{QStringLiteral("103:1.5")};
        QTest::newRow("cancelled") << true << Kg() << 1 << QStringList();
        QTest::newRow("weight selling off: one unit") << false << Kg(1.5) << 0 << QStringList{QStringLiteral("103:1")};
    }
    void weightItemTap()
    {
        QFETCH(bool, weightSelling);
        QFETCH(std::optional<double>, answer);
        QFETCH(int, asked);
        QFETCH(QStringList, lines);
        TableOrderScreenRig rig;
        int prompts = 0;
        // The counter is captured by reference and the answer by copy. Counting the calls tells
        // "not asked" apart from "asked and cancelled".
        rig.weightPrompt = [&prompts, answer](QWidget *, QString, double, QString, std::optional<double>) {
            return menuWeightAnswer(&prompts, answer);
        };
        standin::Restaurant::MenuFlags flags;
        flags.weightSelling = weightSelling;
        rig.setMenuFlags(flags);
        TableOrderScreen *screen = rig.open();
        screen->menuActions()->openCategory(1);
        QVERIFY(menuTapItem(rig, 103));
        QCOMPARE(prompts, asked);
        QVERIFY(!screen->menuActions()->scanInProgress());
        if (lines.isEmpty()) {
            // An abandoned add must leave no trace on the screen and no request, so both are
            // checked and not just the server's order.
            QVERIFY(screen->controller()->orderState().isEmpty());
            QVERIFY(menuSentItems(rig).isEmpty());
        } else {
            QVERIFY(menuSettled(rig, lines));
        }
    }

    // Scanning.

    void scan_data()
    {
        QTest::addColumn<bool>("weightSelling");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("Barcode not found");
        QTest::newRow("exact code") << false << "5449000000996" << QStringList{"303:1"} << "Added: Cola";
        QTest::newRow("blanks around the code") << false << "  5449000000996 " << QStringList{"303:1"}
                                                << "Added: Cola";
        // Digits of other scripts must find the same item as their ASCII forms, while letters, two
        // rows further on, match in their exact case.
        QTest::newRow("Arabic-Indic digits") << false << QString::fromUtf8("٥٤٤٩٠٠٠٠٠٠٩٩٦") << QStringList{"303:1"}
                                             << "Added: Cola";
        QTest::newRow("Persian digits") << false << QString::fromUtf8("۵۴۴۹۰۰۰۰۰۰۹۹۶") << QStringList{"303:1"}
                                        << "Added: Cola";
        QTest::newRow("letters: exact case") << false << "SKU-abc" << QStringList{"506:1"} << "Added: Tag";
        QTest::newRow("letters: other case") << false << "sku-ABC" << QStringList() << notFound;
        QTest::newRow("part of a code") << false << "544900" << QStringList() << notFound;
        // The label splits into 21, 01234, 01250 and a last digit. 01234 is the item's own code
        // and 01250 is grams, which gives 1.25 kg. The next row changes just the last digit and
        // expects the same reading.
        QTest::newRow("scale label: the PLU's own item, weight without a dialog")
            << true << "2101234012507" << QStringList{"502:1.25"} << "Added Cheese (kg) — 1.250 kg";
        QTest::newRow("scale label, wrong check digit: same reading")
            << true << "2101234012500" << QStringList{"502:1.25"} << "Added Cheese (kg) — 1.250 kg";
        QTest::newRow("scale label in Persian digits")
            << true << QString::fromUtf8("۲۱۰۱۲۳۴۰۱۲۵۰۷") << QStringList{"502:1.25"} << "Added Cheese (kg) — 1.250 kg";
        // Without weight selling the thirteen digits are looked up as a plain barcode, and no item
        // has that one.
        QTest::newRow("scale label with weight selling off: exact lookup only")
            << false << "2101234012507" << QStringList() << notFound;
        // Has the form of a scale label, but its middle part 99999 belongs to no item, so nothing
        // is added in spite of a readable weight.
        QTest::newRow("scale label of no item") << true << "2199999012503" << QStringList() << notFound;
        QTest::newRow("neither code nor label") << true << "1234567" << QStringList() << notFound;
        QTest::newRow("fifty thousand digits") << true << QString(50000, u'7') << QStringList() << notFound;
        // QStringLiteral carries its length, so the text goes on past the NUL; building it from a
        // plain char pointer would stop there.
        QTest::newRow("NUL and a surrogate pair") << true << QStringLiteral("21\u0000012-34\U0001F600")
                                                  << QStringList() << notFound;
    }
    void scan()
    {
        QFETCH(bool, weightSelling);
        QFETCH(QString, code);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        TableOrderScreenRig rig;
        int prompts = 0;
        // If a weight were asked after all, this would count the call and cancel the add, so the
        // case would fail on both checks.
        rig.weightPrompt = [&prompts](QWidget *, QString, double, QString, std::optional<double>) {
            return menuWeightAnswer(&prompts, std::nullopt);
        };
        TableOrderScreen *screen = openShop(rig, weightSelling);
        QLineEdit *field = screen->searchField();
        field->setText(code);
        // Read back from the field and not taken from the code, because a QLineEdit has a maximum
        // length and may cut the fifty thousand digits.
        const QString typed = field->text();
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!screen->menuActions()->scanInProgress());
        QCOMPARE(prompts, 0);
        QCOMPARE(menuWithoutIsolates(rig.snackText()), message);
        // A code that matches nothing stays in the field for the cashier to see.
        QCOMPARE(field->text(), lines.isEmpty() ? typed : QString());
        if (lines.isEmpty()) {
            QVERIFY(screen->controller()->orderState().isEmpty());
            // A failed lookup is not remembered as the last scan, so the same code can be tried
            // again at once.
            QVERIFY(!screen->menuActions()->lastScanCode());
        } else {
            QVERIFY(menuSettled(rig, lines));
        }
    }

    void scanOfAWeightItemsOwnCodeAsksItsWeight()
    {
        TableOrderScreenRig rig;
        int prompts = 0;
        rig.weightPrompt = [&prompts](QWidget *, QString, double, QString, std::optional<double>) {
            return menuWeightAnswer(&prompts, 0.75);
        };
        TableOrderScreen *screen = openShop(rig, true);
        // Five digits are no scale label but the item's full code. It carries no weight, so the
        // prompt has to supply the 0.75 kg.
        menuScan(rig, QStringLiteral("01234"));
        QCOMPARE(prompts, 1);
        QCOMPARE(menuWithoutIsolates(rig.snackText()), QStringLiteral("Added: Cheese (kg)"));
        QVERIFY(!screen->menuActions()->scanInProgress());
        QVERIFY(menuSettled(rig, QStringList{QStringLiteral("502:0.75")}));
    }

    void repeatGuard_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("secondMessage");
        // The two rows sit on either side of the limit: 1199 ms after the first read the same code
        // is dropped, at 1200 ms it counts again.
        QTest::newRow("1.199 s: the double read adds nothing") << 1199 << QStringList{"303:1"} << "";
        QTest::newRow("1.2 s: a second unit") << 1200 << QStringList{"303:2"} << "Added: Cola";
    }
    void repeatGuard()
    {
        QFETCH(int, afterMs);
        QFETCH(QStringList, lines);
        QFETCH(QString, secondMessage);
        TableOrderScreenRig rig;
        // The clock is set by hand, so the one millisecond between the rows does not depend on how
        // fast the test runs.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
        rig.now = start;
        TableOrderScreen *screen = openShop(rig, false);
        menuScan(rig, QStringLiteral("5449000000996"));
        QCOMPARE(screen->menuActions()->lastScanCode(), std::optional<QString>(QStringLiteral("5449000000996")));
        // The first message stays; a second one, if any, replaces it.
        PosSnackBar *first = PosSnackBar::current(rig.window.get());
        rig.now = start.addMSecs(afterMs);
        menuScan(rig, QStringLiteral("5449000000996"));
        // The field is emptied in both rows: a dropped double read must not leave its code in
        // front of the next scan.
        QCOMPARE(screen->searchField()->text(), QString());
        // Compares the bars themselves, as a second "Added: Cola" would have the same text as the
        // first.
        const bool newMessage = PosSnackBar::current(rig.window.get()) != first;
        QCOMPARE(newMessage, !secondMessage.isEmpty());
        if (newMessage)
            QCOMPARE(menuWithoutIsolates(rig.snackText()), secondMessage);
        QVERIFY(menuSettled(rig, lines));
    }

    void enterDuringAScanIsIgnored()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        // This code belongs to an item with colours and sizes, so its scan stays open until the
        // picker is answered.
        menuScan(rig, QStringLiteral("4000000005030"));
        QVERIFY(menuOpenPicker<ColorSizeVariantPicker>(rig));
        QVERIFY(screen->menuActions()->scanInProgress());
        menuScan(rig, QStringLiteral("5449000000996"));
        // The ignored code stays in the field, in contrast to a handled one, which is cleared.
        QCOMPARE(screen->searchField()->text(), QStringLiteral("5449000000996"));
        QVERIFY(screen->controller()->orderState().isEmpty());
        // Ends the waiting scan, so the case does not leave a dialog open when the rig goes.
        menuOpenPicker<ColorSizeVariantPicker>(rig)->cancelButton()->click();
        QTRY_VERIFY(!screen->menuActions()->scanInProgress());
    }

    void cancelledVariantScanSetsNoGuard_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("close button") << "close";
        QTest::newRow("escape") << "escape";
        QTest::newRow("tap beside") << "beside";
    }
    void cancelledVariantScanSetsNoGuard()
    {
        QFETCH(QString, how);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        menuScan(rig, QStringLiteral("4000000005030"));
        auto *picker = menuOpenPicker<ColorSizeVariantPicker>(rig);
        QVERIFY(picker);
        // The field is cleared as soon as the item is found, before a variant is chosen.
        QCOMPARE(screen->searchField()->text(), QString());
        if (how == QLatin1String("cancel"))
            picker->cancelButton()->click();
        else if (how == QLatin1String("close"))
            picker->closeButton()->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(PosOverlay::of(picker), Qt::Key_Escape);
        else
            QTest::mouseClick(PosOverlay::of(picker), Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!menuOpenPicker<ColorSizeVariantPicker>(rig));
        QTRY_VERIFY(!screen->menuActions()->scanInProgress());
        QVERIFY(!screen->menuActions()->lastScanCode());
        QCOMPARE(screen->searchField()->text(), QString());
        // Focus has to return to the search field, or the next scan would type into nothing.
        QTRY_VERIFY(screen->searchField()->hasFocus());
        QVERIFY(screen->controller()->orderState().isEmpty());

        // No guard: the same code at once opens the picker again, and its choice reaches the server.
        menuScan(rig, QStringLiteral("4000000005030"));
        picker = menuOpenPicker<ColorSizeVariantPicker>(rig);
        QVERIFY(picker);
        picker->swatches().at(2)->click(); // RED, its size L
        picker->addButton()->click();
        QTRY_VERIFY(!screen->menuActions()->scanInProgress());
        QCOMPARE(menuWithoutIsolates(rig.snackText()), QStringLiteral("Added: T-shirt"));
        QVERIFY(menuSettled(rig, QStringList{QStringLiteral("503:1:5033")}));
    }

    void screenGoneDuringThePicker()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        menuScan(rig, QStringLiteral("4000000005030"));
        QVERIFY(menuOpenPicker<ColorSizeVariantPicker>(rig));
        // A QPointer turns null when its object is destroyed, which shows that close() really
        // deletes the screen while its picker is still waiting for an answer.
        QPointer<TableOrderScreen> watched(screen);
        rig.close();
        QVERIFY(!watched);
        // One turn of the event loop lets leftover events and continuations run; they must neither
        // touch the deleted screen nor send an item.
        QTest::qWait(0);
        QVERIFY(menuSentItems(rig).isEmpty());
    }

    void emptyVariantListAddsThePlainItem()
    {
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        screen->menuActions()->openCategory(Shop::category);
        // The item has a variant list without entries. A picker would have nothing to offer, so
        // the item must go straight to the order without a variant.
        QVERIFY(menuTapItem(rig, Shop::emptyVariantsItem));
        QVERIFY(!menuOpenPicker<VariantPickerFrame>(rig));
        QVERIFY(menuSettled(rig, QStringList{QStringLiteral("505:1")}));
    }

    // Images.

    void imagesComeThroughTheLogosFetchAndChecks()
    {
        // Clearing first makes sure that the images are fetched in this case and not left over
        // from an earlier one.
        MenuImageCache::instance().clear();
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        screen->menuActions()->openCategory(Shop::category);
        MenuGridView *grid = menuPanelOf(rig)->itemGrid();
        // repaint() draws at once instead of at some later turn of the event loop, so the tiles
        // have been painted before the waits begin.
        grid->viewport()->repaint();
        const QList<QString> broken{standin::assets::missingLogoPath, standin::assets::htmlLogoPath,
                                    standin::assets::oversizedLogoPath, standin::assets::hugeHeaderLogoPath};
        MenuImageCache &cache = MenuImageCache::instance();
        QTRY_VERIFY_WITH_TIMEOUT(cache.settled(standin::assets::logoPath), 15000);
        // An address counts as settled when its fetch has ended, with or without an image; waiting
        // for that gives the missing images below a meaning.
        for (const QString &address : broken)
            QTRY_VERIFY_WITH_TIMEOUT(cache.settled(address), 15000);
        // The logo is 240 x 120: kept whole, below the kept side.
        const std::optional<QImage> logo = cache.image(standin::assets::logoPath);
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(240, 120));
        for (const QString &address : broken)
            QVERIFY2(!cache.image(address), qPrintable(address));
        // An address with another scheme than the web's resolves to empty and gives no image,
        // while a bare path is completed to an http address.
        QVERIFY(MenuImageCache::resolve(QStringLiteral("ftp://images.example.invalid/tag.png")).isEmpty());
        QVERIFY(!cache.image(QStringLiteral("ftp://images.example.invalid/tag.png")));
        QVERIFY(MenuImageCache::resolve(QStringLiteral("file:///etc/passwd")).isEmpty());
        QVERIFY(MenuImageCache::resolve(QStringLiteral("/assets/logo.png")).startsWith(QStringLiteral("http://")));
        // Our headers never go to an image address.
        for (const standin::Request &request : rig.requestsTo(QStringLiteral("GET"), standin::assets::logoPath))
            QVERIFY(!request.hasHeader("Authorization"));
    }

    // Search.

    void searchAcrossCategories_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("items");
        QTest::newRow("by name, any case") << "COLA" << QList<qint64>{303};
        // The order of the ids counts too, because the list is compared with the grid row by row.
        QTest::newRow("by part of a barcode") << "62810" << QList<qint64>{302, Shop::longCodeItem};
        QTest::newRow("barcode letters in any case") << "sku" << QList<qint64>{Shop::letterCodeItem};
    }
    void searchAcrossCategories()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, items);
        TableOrderScreenRig rig;
        TableOrderScreen *screen = openShop(rig, false);
        MenuBrowserPanel *panel = menuPanelOf(rig);
        // Types without Enter, so the text filters the grid and is not handled as a scan.
        QTest::keyClicks(screen->searchField(), query);
        QVERIFY(rig.waitShown());
        QCOMPARE(panel->mode(), MenuBrowserPanel::Mode::ScanSearch);
        QList<qint64> shown;
        MenuGridModel *model = panel->itemGrid()->gridModel();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r).data(MenuGridModel::IdRole).toLongLong();
        QCOMPARE(shown, items);
        // Emptying the field must lead back to the categories, not to an empty result grid.
        screen->searchField()->clear();
        QVERIFY(rig.waitShown());
        QCOMPARE(panel->mode(), MenuBrowserPanel::Mode::CategoryGrid);
        QVERIFY(panel->categoryGrid()->isVisible());
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source
// file; it has to come after the class.
POS_TEST(TestTableOrderMenu)
#include "test_table_order_menu.moc"
