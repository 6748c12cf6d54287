#include "app/pos_screen_wiring.h"
#include "devices/pos_customer_display_service.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "screens/customer_display/customer_display_window.h"
#include "screens/print_agent/pos_print_agent_screen.h"
#include "screens/shell/app_update_gate.h"
#include "screens/shell/pos_new_order_overlay.h"
#include "screens/shell/pos_shell_nav_bar.h"
#include "screens/pos_screen_openers.h"
#include "screens/shell/pos_refused_changes_banner.h"
#include "screens/shell/pos_unprinted_tickets_banner.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_strip.h"
#include "shell_rig.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_conflict_resolver.h"
#include "offline/pos_held_tables.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_unanswered_change.h"
#include "services/pos_api.h"
#include "support/async_test.h"
#include "support/cut_text_checks.h"
#include "support/reach_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "theme/pos_metrics.h"
#include "theme/pos_window_channels.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_window_controller.h"

#include <QAbstractButton>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

// The shell with its toast and pending badge, the update banner and the forced card, the page of
// a user without rights, the message of a change not saved here, and the customer display, in English and Arabic at a desktop and a small
// size, as PNG files for a person to look at. Geometry only: nothing sticks out of the window, the
// toast stands at the end corner. Registered by hand, under xvfb-run.
namespace {

void shellShot(QWidget *window, const QString &name)
{
    PosScreenshots::settle();
    const QString file = QDir(PosScreenshots::directory()).filePath(name + QStringLiteral(".png"));
    QVERIFY2(window->grab().save(file), qPrintable(file));
    const QStringList outside = PosScreenshots::outside(window);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
}

// How many rows, from the first to the last, hold ink: a pixel far from the image's most common
// colour (its background).
int shellInkHeight(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int far = std::max({std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                                      std::abs(qBlue(p) - qBlue(background))});
            if (far > 60) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// Whether the destination shows its label whole: its ink, with the icon left blank, is as tall as
// the same text drawn with room to spare (the dots under an Arabic final yeh are the first to go).
bool shellLabelWhole(QToolButton *destination)
{
    const QIcon icon = destination->icon();
    QPixmap blank(destination->iconSize());
    blank.fill(Qt::transparent);
    destination->setIcon(QIcon(blank));
    const int shown = shellInkHeight(destination->grab().toImage());
    destination->setIcon(icon);
    QImage alone(destination->width(), 200, QImage::Format_ARGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(destination->font());
    painter.setPen(Qt::black);
    painter.drawText(alone.rect(), Qt::AlignCenter, destination->text());
    painter.end();
    return shown >= shellInkHeight(alone) - 1;
}

const Json kShotSnapshot = Json{{"lines",
                                 {Json{{"name", "شاي عراقي"}, {"qty", 2}, {"line_total", 1500}},
                                  Json{{"name", "Burger deluxe"}, {"qty", 1.5}, {"line_total", 10874.5}, {"subtitle", "Large · no onion"}},
                                  Json{{"name", "كباب لحم مع خبز"}, {"qty", 3}, {"line_total", 27000}, {"subtitle", "حار"}}}},
                                {"subtotal", 39374.5},
                                {"total", 37374.5},
                                {"discount", 2000},
                                {"currency_symbol", "د.ع"}};

// Quantities sent as text, and figures at the edge of what a till holds: 2^53 of something and
// 10^15 dinars.
const Json kEdgeSnapshot = Json{{"lines",
                                 {Json{{"name", "شاي عراقي"}, {"qty", "٣"}, {"line_total", 4500}},
                                  Json{{"name", "Rice"}, {"qty", 9007199254740992.0}, {"line_total", 1e15}},
                                  Json{{"name", "Cola"}, {"qty", "1,5"}, {"line_total", 1500}}}},
                                {"subtotal", 1e15},
                                {"total", 1e15},
                                {"discount", 0},
                                {"currency_symbol", "د.ع"}};

} // namespace

class TestShellScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(700, 900)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const bool arabic = language == QLatin1String("ar");
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        {
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            rig.answerUpdate(Json{{"update_available", true}, {"phase", "grace"}, {"latest_version", "2.4.0"},
                                  {"seconds_remaining", 5400}});
            PosShellScreen *shell = rig.open(ShellRig::owner(), size);
            // Every destination's label whole, before a badge stands over one of them.
            PosScreenshots::settle();
            for (int i = 0; shell->navBar()->destination(i); ++i)
                QVERIFY2(shellLabelWhole(shell->navBar()->destination(i)), qPrintable(shell->navBar()->destination(i)->text()));
            rig.placeOrder(QStringLiteral("delivery"), std::nullopt);
            rig.placeOrder(QStringLiteral("dine_in"), 3);
            QTRY_VERIFY(shell->toast());
            QTRY_COMPARE(shell->toast()->animation()->state(), QAbstractAnimation::Stopped);
            QTRY_COMPARE(shell->navBar()->badgeText(), QStringLiteral("2"));
            // The toast at the end corner: right in English, left in Arabic.
            const QRect toast(shell->toast()->mapTo(rig.window.get(), QPoint()), shell->toast()->size());
            if (arabic)
                QVERIFY(toast.left() < rig.window->width() / 2);
            else
                QVERIFY(toast.right() > rig.window->width() / 2);
            QVERIFY(shell->updateGate()->banner()->isVisible());
            // Kitchen tickets not printed: station and table names of either script, one ticket
            // without a station, one more than the sign lists.
            shell->unprintedTicketsBanner()->showState({{QStringLiteral("1"), false, QStringLiteral("المشويات"), QStringLiteral("5")},
                                                        {QStringLiteral("2"), true, QStringLiteral("Bar"), QStringLiteral("12")},
                                                        {QStringLiteral("3"), false, QString(), QStringLiteral("VIP 2")},
                                                        {QStringLiteral("4"), false, QStringLiteral("Grill"), QStringLiteral("7")}});
            QVERIFY(shell->unprintedTicketsBanner()->isVisible());
            shellShot(rig.window.get(), QStringLiteral("shell-toast-banner-") + tag);

            rig.answerUpdate(Json{{"update_available", true}, {"phase", "forced"}, {"latest_version", "2.4.0"}});
            runTask(shell->checkAppUpdate());
            QVERIFY(shell->updateGate()->forcedLayer()->isVisible());
            shellShot(rig.window.get(), QStringLiteral("shell-forced-") + tag);
        }
        {
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            rig.open(ShellRig::staff({}), size);
            shellShot(rig.window.get(), QStringLiteral("shell-no-permissions-") + tag);
        }
        {
            // A change the server took that this till could not record.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            rig.open(ShellRig::staff({"pos.tables"}), size);
            rig.events.notifyDeliveredNotSaved(QStringLiteral("3"));
            QTRY_VERIFY(PosSnackBar::current(rig.window.get()));
            shellShot(rig.window.get(), QStringLiteral("shell-delivered-not-saved-") + tag);
        }
        {
            // Stored changes this version cannot read (a kind it does not know, a line 1.5): on the
            // sign, in the cashier's words, whole.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            PosOfflineContext &offline = *rig.bundle->api->engine->context();
            const QList<PosMutationRecord> records{
                PosMutationRecord::fromRow({{QStringLiteral("id"), QStringLiteral("unread-kind-1")},
                                            {QStringLiteral("type"), QStringLiteral("merge_tables")},
                                            {QStringLiteral("payload"), QStringLiteral(R"({"table":"10","into":"11"})")}}),
                PosMutationRecord::create(QStringLiteral("unread-line-1"), PosMutationType::updateOrder,
                                          Json{{"table", "11"}, {"order_item_id", 1.5}, {"qty", 2}}, QDateTime::currentDateTimeUtc())};
            for (const PosMutationRecord &record : records) {
                runTask(offline.store.enqueue(record));
                QVERIFY(runTask(offline.store.claim(record.id())));
                const qint64 seq = runTask(offline.store.load(record.id()))->queueSeq();
                runTask(offline.store.markFailed({record.id(), seq}, PosConflictResolver::storedChangeUnreadableNote));
            }
            PosShellScreen *shell = rig.open(ShellRig::owner(), size);
            QTRY_VERIFY(shell->refusedChangesBanner()->isVisible());
            QTRY_VERIFY(shell->refusedChangesBanner()->detail().contains(posL10n().t(QStringLiteral("sync.kindUnknown"))));
            const QStringList cut = PosCutText::cutCaptions(shell->refusedChangesBanner());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            shellShot(rig.window.get(), QStringLiteral("shell-stored-change-unreadable-") + tag);
        }
        {
            // Changes that went out without an answer: one the server's order could not tell, on
            // the sign until OK; one whose table could not be read, in a message.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            PosOfflineContext &offline = *rig.bundle->api->engine->context();
            const PosMutationRecord record = PosMutationRecord::create(
                QStringLiteral("unchecked-1"), PosMutationType::createOrder,
                PosUnansweredChange::marked(Json{{"table", "10"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1}}})}},
                                            Json{{"known", true}, {"order", false}}),
                QDateTime::currentDateTimeUtc());
            runTask(offline.store.enqueue(record));
            QVERIFY(runTask(offline.store.claim(record.id())));
            const qint64 seq = runTask(offline.store.load(record.id()))->queueSeq();
            runTask(offline.store.markUncertain({record.id(), seq}, record.payload(), PosUnansweredChange::setAsideNote, std::nullopt));
            PosShellScreen *shell = rig.open(ShellRig::owner(), size);
            QTRY_VERIFY(shell->refusedChangesBanner()->isVisible());
            QTRY_VERIFY(shell->refusedChangesBanner()->detail().contains(QStringLiteral("D2")));
            offline.events.notifyChangeUnanswered(QStringLiteral("10"));
            QTRY_VERIFY(PosSnackBar::current(rig.window.get()));
            const QRect message(PosSnackBar::current(rig.window.get())->mapTo(rig.window.get(), QPoint()),
                                PosSnackBar::current(rig.window.get())->size());
            QVERIFY2(rig.window->rect().contains(message), qPrintable(tag));
            shellShot(rig.window.get(), QStringLiteral("shell-unanswered-change-") + tag);
        }
        {
            // A queued settlement the server refused because its order is no longer the table's:
            // on the sign, in the cashier's words, whole.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            PosOfflineContext &offline = *rig.bundle->api->engine->context();
            const PosMutationRecord record = PosMutationRecord::create(
                QStringLiteral("settle-gone-1"), PosMutationType::settleOrder,
                Json{{"table", "10"}, {"order_id", 41}, {"settlement_id", "settle-gone-1"}}, QDateTime::currentDateTimeUtc());
            runTask(offline.store.enqueue(record));
            QVERIFY(runTask(offline.store.claim(record.id())));
            const qint64 seq = runTask(offline.store.load(record.id()))->queueSeq();
            runTask(offline.store.markFailed({record.id(), seq}, PosConflictResolver::settlementOrderGoneNote));
            PosShellScreen *shell = rig.open(ShellRig::owner(), size);
            QTRY_VERIFY(shell->refusedChangesBanner()->isVisible());
            const QStringList cut = PosCutText::cutCaptions(shell->refusedChangesBanner());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            shellShot(rig.window.get(), QStringLiteral("shell-settlement-order-gone-") + tag);
        }
        {
            // A queued settlement set aside because it names no order it could be matched to.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            PosOfflineContext &offline = *rig.bundle->api->engine->context();
            const PosMutationRecord record = PosMutationRecord::create(
                QStringLiteral("settle-unmatched-1"), PosMutationType::settleOrder,
                Json{{"table", "10"}, {"order_id", 0}, {"settlement_id", "settle-unmatched-1"}}, QDateTime::currentDateTimeUtc());
            runTask(offline.store.enqueue(record));
            QVERIFY(runTask(offline.store.claim(record.id())));
            const qint64 seq = runTask(offline.store.load(record.id()))->queueSeq();
            runTask(offline.store.markFailed({record.id(), seq}, PosConflictResolver::settlementOrderUnmatchedNote));
            PosShellScreen *shell = rig.open(ShellRig::owner(), size);
            QTRY_VERIFY(shell->refusedChangesBanner()->isVisible());
            const QStringList cut = PosCutText::cutCaptions(shell->refusedChangesBanner());
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            shellShot(rig.window.get(), QStringLiteral("shell-settlement-order-unmatched-") + tag);
        }
        {
            // Signing out while a settlement waits in the queue: the ring with its note while the
            // server hears of it, then the note once more over the login page.
            ShellRig rig(arabic ? PosLocale::ar : PosLocale::en);
            const QString id = QStringLiteral("5f3e2d1c-0b9a-4c8d-8e7f-6a5b4c3d2e1f");
            runTask(rig.bundle->api->engine->context()->store.enqueue(PosMutationRecord::create(
                id, PosMutationType::settleOrder, Json{{"table", "3"}, {"order_id", 41}, {"settlement_id", id.toStdString()}},
                QDateTime::currentDateTimeUtc())));
            PosShellScreen *shell = rig.open(ShellRig::staff({"pos.tables"}), size);
            rig.f.server.setFault(QStringLiteral("POST"), ShellRig::logoutPath, standin::Response::held(), 1);
            posRunDetached(shell->signOut(), QStringLiteral("shot: "));
            QTRY_COMPARE(rig.f.server.heldCount(), 1);
            QWidget *cover = shell->findChild<QWidget *>(QStringLiteral("signOutCover"));
            QVERIFY(cover && cover->isVisible());
            QTRY_VERIFY(cover->findChild<QLabel *>(QStringLiteral("signOutNote"))->isVisible());
            const QStringList cut = PosCutText::cutCaptions(cover);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
            shellShot(rig.window.get(), QStringLiteral("shell-signing-out-") + tag);
            rig.f.server.releaseHeld();
            QTRY_VERIFY(rig.currentPage() && rig.currentPage()->objectName() == QStringLiteral("loginScreen"));
            QVERIFY(PosSnackBar::current(rig.window.get()));
            shellShot(rig.window.get(), QStringLiteral("login-after-sign-out-") + tag);
        }
        {
            WidgetTestEnv env(arabic ? PosLocale::ar : PosLocale::en);
            PosWindowController::setSecondaryEntry(&runCustomerDisplayWindow);
            QPointer<QWidget> window = PosWindowChannels::openSecondary(
                PosCustomerDisplayService::encodeArguments(QRectF(0, 0, size.width(), size.height())));
            QVERIFY(window);
            PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, PosCustomerDisplayService::updateMethod,
                                             QString::fromStdString(kShotSnapshot.dump()));
            shellShot(window, QStringLiteral("customer-display-") + tag);
            PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, PosCustomerDisplayService::updateMethod,
                                             QString::fromStdString(kEdgeSnapshot.dump()));
            shellShot(window, QStringLiteral("customer-display-edge-") + tag);
            // A quantity of 1e300 refuses the update: the display keeps what it showed.
            QVERIFY_THROWS_EXCEPTION(std::exception, PosWindowChannels::invokeChannel(
                                                         PosCustomerDisplayService::channelName, PosCustomerDisplayService::updateMethod,
                                                         QStringLiteral(R"({"lines":[{"name":"Tea","qty":1e300,"line_total":1}]})")));
            shellShot(window, QStringLiteral("customer-display-refused-") + tag);
            PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, PosCustomerDisplayService::updateMethod,
                                             QStringLiteral("{}"));
            shellShot(window, QStringLiteral("customer-display-empty-") + tag);
            PosWindowChannels::invokeWindow(window, PosCustomerDisplayService::closeMethod);
            QTRY_VERIFY(!window);
        }
    }

    // Tickets not printed while a table's order is open over the shell: the sign stays across the
    // top, the order screen below it with the cart's buttons (the toolbar's on small windows) whole
    // and in the window.
    void unprintedSignOverTheOrderScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void unprintedSignOverTheOrderScreen()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        ShellRig rig(language == QLatin1String("ar") ? PosLocale::ar : PosLocale::en);
        rig.f.openOrder(3, {{101, 2.0}, {201, 1.0}});
        PosShellScreen *shell = rig.open(ShellRig::owner(), size);
        shell->unprintedTicketsBanner()->showState({{QStringLiteral("1"), false, QStringLiteral("المشويات"), QStringLiteral("5")},
                                                    {QStringLiteral("2"), true, QStringLiteral("Bar"), QStringLiteral("12")}});
        QCoro::Task<void> opened =
            PosScreenOpeners::tableOrder(shell, TableOrderScreenArgs{rig.bundle, 3, QStringLiteral("3"), ShellRig::owner()});
        QTRY_VERIFY_WITH_TIMEOUT(rig.currentPage() && rig.currentPage()->objectName() == QStringLiteral("tableOrderScreen"), 10000);
        QWidget *page = rig.currentPage();
        auto *order = qobject_cast<TableOrderScreen *>(page);
        QVERIFY(order);
        QTRY_COMPARE_WITH_TIMEOUT(order->face(), QStringLiteral("ready"), 10000);
        PosScreenshots::settle();
        PosUnprintedTicketsBanner *banner = shell->unprintedTicketsBanner();
        QVERIFY(banner->isVisible());
        const QRect sign(banner->mapTo(rig.window.get(), QPoint()), banner->size());
        QCOMPARE(sign.top(), 0);
        QCOMPARE(sign.width(), rig.window->width());
        const QRect below(page->mapTo(rig.window.get(), QPoint()), page->size());
        QVERIFY2(below.top() >= sign.bottom() + 1, qPrintable(tag));
        shellShot(rig.window.get(), QStringLiteral("order-unprinted-sign-") + tag);
        int buttons = 0;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // The cart's buttons, whole in the window (scrolled to, where the cart's footer
            // scrolls below its lines); on small windows, where the cart shows none, the
            // toolbar's (a strip that scrolls sideways): below the sign, in the window.
            const QString name = button->objectName();
            const bool cart = name.startsWith(QStringLiteral("cart."));
            if (!(cart || name.startsWith(QStringLiteral("toolbar."))) || !button->isVisible())
                continue;
            ++buttons;
            if (cart)
                PosReach::bringIntoView(button);
            const QRect at(button->mapTo(rig.window.get(), QPoint()), button->size());
            const bool placed = cart ? rig.window->rect().contains(at)
                                     : at.top() > sign.bottom() && at.bottom() < rig.window->height();
            QVERIFY2(placed && !at.intersects(sign), qPrintable(tag + QLatin1Char(' ') + name));
        }
        QVERIFY2(buttons >= 3, qPrintable(tag));
        PosPageStack::popPage(page);
        QTRY_VERIFY(opened.isReady());
    }

    // Changes the server refused for good, told over every page: the tables page, the online
    // orders and a table's order, at each window size. The sign runs across the top, its OK a
    // finger's size in the window, the page below it.
    void refusalSignOverEveryPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void refusalSignOverEveryPage()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        ShellRig rig(language == QLatin1String("ar") ? PosLocale::ar : PosLocale::en);
        rig.options.makeTab = &PosHomeTabs::create;
        rig.f.bind(1); // the register whose tables the cashier tab shows
        rig.f.openOrder(3, {{101, 2.0}, {201, 1.0}});
        // Refused as the queue sent them, the kitchen send for now (it is tried again), the rest
        // for good: the server's words of either script, one more than the sign lists.
        const QList<std::tuple<PosMutationType, Json, QString>> refused = {
            {PosMutationType::createOrder, Json{{"table", "10"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1}}})}},
             QStringLiteral("The order is no longer open on this table.")},
            {PosMutationType::printJob, Json{{"table", "3"}, {"order_id", 1}}, QStringLiteral("المطبخ مغلق الآن")},
            {PosMutationType::settleOrder, Json{{"table", "7"}, {"order_id", 2}, {"settlement_id", "s-1"}},
             QStringLiteral("The order is already settled.")},
            {PosMutationType::transferTable, Json{{"from_table", "4"}, {"to_table", "5"}, {"line_ids", Json::array({9})}},
             QStringLiteral("Some of the lines are not on this table.")},
        };
        int n = 0;
        for (const auto &[type, payload, words] : refused) {
            const QString id = QStringLiteral("refused-%1").arg(++n);
            runTask(rig.f.offline->store.enqueue(PosMutationRecord::create(id, type, payload, QDateTime::currentDateTime())));
            if (type == PosMutationType::printJob)
                runTask(rig.f.offline->store.markForRetry(id, words, true, /*tell=*/true));
            else
                runTask(rig.f.offline->store.markFailed(id, words));
        }
        PosShellScreen *shell = rig.open(ShellRig::owner(), size);
        PosRefusedChangesBanner *banner = shell->refusedChangesBanner();
        QTRY_VERIFY(banner->isVisible());
        QTRY_VERIFY(banner->detail().contains(QStringLiteral("D2")));

        const auto checkSign = [&](QWidget *page, const QString &name) {
            PosScreenshots::settle();
            const QRect sign(banner->mapTo(rig.window.get(), QPoint()), banner->size());
            QCOMPARE(sign.top(), 0);
            QCOMPARE(sign.width(), rig.window->width());
            const QRect ok(banner->okButton()->mapTo(rig.window.get(), QPoint()), banner->okButton()->size());
            QVERIFY2(rig.window->rect().contains(ok) && sign.contains(ok), qPrintable(tag + QLatin1Char(' ') + name));
            QVERIFY2(ok.height() >= PosTap::minimum, qPrintable(tag + QLatin1Char(' ') + name));
            const QRect below(page->mapTo(rig.window.get(), QPoint()), page->size());
            QVERIFY2(below.top() >= sign.bottom() + 1, qPrintable(tag + QLatin1Char(' ') + name));
            shellShot(rig.window.get(), QStringLiteral("refusal-sign-") + name + QLatin1Char('-') + tag);
        };
        checkSign(shell, QStringLiteral("tables"));
        shell->goToAppOrders();
        checkSign(shell, QStringLiteral("online-orders"));

        QCoro::Task<void> opened =
            PosScreenOpeners::tableOrder(shell, TableOrderScreenArgs{rig.bundle, 3, QStringLiteral("3"), ShellRig::owner()});
        QTRY_VERIFY_WITH_TIMEOUT(rig.currentPage() && rig.currentPage()->objectName() == QStringLiteral("tableOrderScreen"), 10000);
        QWidget *page = rig.currentPage();
        QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<TableOrderScreen *>(page)->face(), QStringLiteral("ready"), 10000);
        checkSign(page, QStringLiteral("order"));

        // Read: the sign lists the one left, then goes.
        QTest::mouseClick(banner->okButton(), Qt::LeftButton);
        QTRY_VERIFY(banner->detail().contains(QStringLiteral("Some of the lines are not on this table.")));
        QVERIFY(banner->isVisible());
        QTest::mouseClick(banner->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!banner->isVisible());
        PosPageStack::popPage(page);
        QTRY_VERIFY(opened.isReady());
    }

    // Tables whose changes wait because the table does not read, told over the tables page: what
    // waits at each, why, and that it goes by itself; no OK, since it leaves only when it goes.
    void waitingTablesSign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(800, 600), QSize(1366, 768)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void waitingTablesSign()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        ShellRig rig(language == QLatin1String("ar") ? PosLocale::ar : PosLocale::en);
        rig.options.makeTab = &PosHomeTabs::create;
        rig.f.bind(1);
        const Json addition{{"table", "10"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1}}})}};
        runTask(rig.f.offline->store.enqueue(PosMutationRecord::create(QStringLiteral("w-1"), PosMutationType::createOrder, addition,
                                                                       QDateTime::currentDateTime())));
        runTask(rig.f.offline->store.enqueue(PosMutationRecord::create(QStringLiteral("w-2"), PosMutationType::printJob,
                                                                       Json{{"table", "10"}}, QDateTime::currentDateTime())));
        PosShellScreen *shell = rig.open(ShellRig::owner(), size);
        PosHeldTables::of(rig.f.offline).setUnread({QStringLiteral("10")});
        PosRefusedChangesBanner *banner = shell->refusedChangesBanner();
        QTRY_VERIFY(banner->isVisible());
        QTRY_VERIFY(banner->detail().contains(QStringLiteral("D2")));
        PosScreenshots::settle();
        const QRect sign(banner->mapTo(rig.window.get(), QPoint()), banner->size());
        QCOMPARE(sign.top(), 0);
        QCOMPARE(sign.width(), rig.window->width());
        QVERIFY(!banner->okButton()->isVisible());
        const QRect below(shell->mapTo(rig.window.get(), QPoint()), shell->size());
        QVERIFY2(below.top() >= sign.bottom() + 1, qPrintable(tag));
        shellShot(rig.window.get(), QStringLiteral("waiting-sign-tables-") + tag);

        // It goes: the sign goes with it.
        PosHeldTables::of(rig.f.offline).setUnread({});
        QTRY_VERIFY(!banner->isVisible());
    }

    // The floor plan under the sign at the smallest till's window, in every language: the sign
    // takes its room above the page and every table's tile stays whole in sight, as without it.
    void floorPlanWholeUnderTheSign_data()
    {
        QTest::addColumn<PosLocale>("locale");
        for (PosLocale locale : PosLocales::all)
            QTest::addRow("%s-800x560", qPrintable(PosLocales::code(locale))) << locale;
    }
    void floorPlanWholeUnderTheSign()
    {
        QFETCH(PosLocale, locale);
        const QString tag = PosLocales::code(locale) + QStringLiteral("-800x560");
        ShellRig rig(locale);
        rig.options.makeTab = &PosHomeTabs::create;
        rig.f.bind(1); // the register whose tables the cashier tab shows
        rig.answerUpdate(Json{{"update_available", false}});
        // Four refusals, the server's words of either script and long enough to wrap: the sign at
        // its tallest, three listed.
        const QList<std::tuple<PosMutationType, Json, QString>> refused = {
            {PosMutationType::createOrder, Json{{"table", "10"}, {"items", Json::array({Json{{"item_id", 101}, {"qty", 1}}})}},
             QStringLiteral("The order is no longer open on this table: another terminal closed it while this change waited to be sent.")},
            {PosMutationType::printJob, Json{{"table", "3"}, {"order_id", 1}},
             QStringLiteral("المطبخ مغلق الآن ولا يمكن إرسال الطلبات إليه حتى يفتح من جديد في الوردية القادمة")},
            {PosMutationType::settleOrder, Json{{"table", "7"}, {"order_id", 2}, {"settlement_id", "s-1"}},
             QStringLiteral("The order is already settled.")},
            {PosMutationType::transferTable, Json{{"from_table", "4"}, {"to_table", "5"}, {"line_ids", Json::array({9})}},
             QStringLiteral("Some of the lines are not on this table.")},
        };
        int n = 0;
        for (const auto &[type, payload, words] : refused)
            runTask(rig.f.offline->store.enqueue(
                PosMutationRecord::create(QStringLiteral("refused-%1").arg(++n), type, payload, QDateTime::currentDateTime())));
        for (int i = 1; i <= n; ++i)
            runTask(rig.f.offline->store.markFailed(QStringLiteral("refused-%1").arg(i), std::get<2>(refused[i - 1])));
        PosShellScreen *shell = rig.open(ShellRig::owner(), QSize(800, 560));
        PosRefusedChangesBanner *banner = shell->refusedChangesBanner();
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(shell->tabPage(PosShellTab::cashier));
        FloorPlanCanvas *canvas = nullptr;
        QTRY_VERIFY((canvas = shell->tabPage(PosShellTab::cashier)->findChild<FloorPlanCanvas *>(QStringLiteral("floorCanvas"))));
        // The main hall's six tables, in two rows: the register's own floor comes first.
        auto *strip = shell->tabPage(PosShellTab::cashier)->findChild<FloorStrip *>();
        QVERIFY(strip);
        QTRY_VERIFY(strip->tabRects().size() > 1);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRects().at(1).center());
        QTRY_COMPARE(canvas->tables().size(), 6);
        QTRY_VERIFY(canvas->isVisible());
        PosScreenshots::settle();
        shellShot(rig.window.get(), QStringLiteral("floor-plan-sign-") + tag);
        const QRect sign(banner->mapTo(rig.window.get(), QPoint()), banner->size());
        const QRect view(canvas->viewport()->mapTo(rig.window.get(), QPoint()), canvas->viewport()->size());
        QVERIFY2(view.top() > sign.bottom() && rig.window->rect().contains(view), qPrintable(tag));
        // Each tile in sight, and painted whole: its four corners rounded alike, none squared off
        // where the frame would be cut.
        const QImage board = canvas->viewport()->grab().toImage();
        QStringList cut;
        for (int i = 0; i < canvas->tables().size(); ++i) {
            const QRect chip = canvas->chipRectInViewport(i);
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                      .arg(canvas->tables().at(i).label())
                                      .arg(chip.x())
                                      .arg(chip.y())
                                      .arg(chip.width())
                                      .arg(chip.height())
                                      .arg(view.width())
                                      .arg(view.height());
            if (!canvas->viewport()->rect().contains(chip)) {
                cut << where;
                continue;
            }
            for (const QPoint &corner : PosScreenshots::squareCorners(board, chip))
                cut << where + QStringLiteral(", square at %1,%2").arg(corner.x()).arg(corner.y());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(tag + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
    }

    // The print agent's screen, its error card and its running card, down to the narrowest window:
    // the title bar's two actions stay on screen and a finger's size.
    void printAgentShots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(800, 600), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }
    void printAgentShots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        for (const bool running : {false, true}) {
            ShellRig rig(language == QLatin1String("ar") ? PosLocale::ar : PosLocale::en);
            if (!running)
                rig.f.server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/bootstrap"),
                                      standin::Response::json(Json{{"message", "The restaurant's subscription has ended."}}, 403));
            std::unique_ptr<QWidget> window = posTestWindow(size.width(), size.height());
            auto *column = new QVBoxLayout(window.get());
            column->setContentsMargins(0, 0, 0, 0);
            auto *screen = new PosPrintAgentScreen(rig.bundle, [] {}, window.get());
            column->addWidget(screen);
            window->show();
            QTRY_VERIFY(running ? screen->isRunning() : screen->hasFailed());
            // A running agent hides its window; shown again for the picture.
            window->show();
            for (QPushButton *action : {screen->stopButton(), screen->signOutButton()}) {
                const QRect at(action->mapTo(window.get(), QPoint()), action->size());
                QVERIFY2(window->rect().contains(at), qPrintable(tag));
                QVERIFY(action->height() >= 40);
            }
            shellShot(window.get(), (running ? QStringLiteral("print-agent-running-") : QStringLiteral("print-agent-error-")) + tag);
            delete screen;
            PosPrintQueuePoller::instance().stop();
        }
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_SHELL_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SHELL_SCREENSHOT_TEST(TestShellScreenshots)
#include "test_shell_screenshots.moc"
