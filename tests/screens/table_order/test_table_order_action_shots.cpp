/*
 * Each data row builds its own rig, opens the table-order screen on it, brings up one dialog or
 * one notice, saves a picture of the window and then measures what is visible. Orders and floor
 * plans are seeded before the screen opens. shots() holds the started action as a suspended
 * coroutine while it types into the dialog, then closes the dialog so that the coroutine can
 * finish while the rig still exists. waitingNotices() has no dialog to hold: it runs toolbar
 * actions on an order begun offline and waits for the message text. One widget environment serves
 * the whole run.
 */
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_order_actions.h"
#include "screens/table_order/discount_dialog.h"
#include "screens/table_order/pos_recall_invoice_dialog.h"
#include "screens/table_order/table_note_dialog.h"
#include "screens/table_order/table_release_dialog.h"
#include "screens/table_order/transfer_table_picker_dialog.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_text_field_with_keyboard.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// The order actions' dialogs over the table-order screen, in English and Arabic at a desktop and a
// phone size, as PNG files in the build tree for a person to look at. Geometry only: the dialog
// stays inside the window and nothing visible sticks out. Registered by hand, under xvfb-run.
class TestTableOrderActionShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // English is only the starting language; a row that needs Arabic sets it through the rig's
    // open options.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dialog");
        // Each language gives 2 sizes x 7 dialogs plus the large note, 15 rows, so the table holds
        // 30.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800), QSize(1920, 1080)})
                for (const QString &dialog : {QStringLiteral("picker"), QStringLiteral("picker-search"),
                                              QStringLiteral("discount"), QStringLiteral("note"),
                                              QStringLiteral("cancel"), QStringLiteral("close-empty"),
                                              QStringLiteral("recall")}) {
                    // The large window only for the note, whose touch keyboard shows there.
                    if (size.width() == 1920 && dialog != QLatin1String("note"))
                        continue;
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), qPrintable(dialog))
                        << language << size << dialog;
                }
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, dialog);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        const bool picker = dialog.startsWith(QLatin1String("picker"));
        // The picker rows open the table whose id the seeded floor plan returns, so the other ids
        // here are offsets from it and must stay inside that plan.
        if (picker) {
            how.table = rig.f.restaurant.seedTransferFloorPlan();
            how.label = QStringLiteral("V1");
            rig.f.restaurant.seedTableOrder(how.table + 0, 2);
            // A few open tables among the 200.
            for (qint64 t : {how.table - 150, how.table - 120, how.table - 3})
                rig.f.restaurant.seedTableOrder(t, 1);
        } else {
            rig.seedOrder(5, true, 4);
        }
        TableOrderScreen *screen = rig.open(how);
        QWidget *window = rig.window.get();

        // The actions and dialogs return tasks of different result types, so each is wrapped in a
        // Task<void> to fit one variable. The task goes in as a parameter, which the coroutine
        // frame owns; a lambda capture would die with the temporary lambda while the coroutine is
        // still suspended.
        std::optional<QCoro::Task<void>> running;
        auto keep = [&running](auto task) {
            running.emplace([](decltype(task) t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
        };
        if (picker)
            keep(screen->orderActions()->transferLines());
        else if (dialog == QLatin1String("discount"))
            keep(screen->orderActions()->applyDiscount());
        else if (dialog == QLatin1String("cancel"))
            keep(screen->orderActions()->cancelTable());
        else if (dialog == QLatin1String("close-empty"))
            keep(TableReleaseDialog::show(screen, false, TableReleaseMode::closeEmpty, screen->controller()->tableDisplayText()));
        else if (dialog == QLatin1String("note"))
            keep(TableNoteDialog::show(screen, arabic ? QStringLiteral("بدون بصل، قرب النافذة")
                                                      : QStringLiteral("No onions, window seat")));
        else
            keep(PosRecallInvoiceDialog::show(screen));
        // The picker needs the floor plan before it can show, so the overlay may come some turns
        // of the event loop after the start. This wait is also what lets the started coroutine go
        // on.
        QVERIFY(QTest::qWaitFor([&] { return !PosOverlay::openIn(window).isEmpty(); }, 10000));
        auto *frame = qobject_cast<PosDialogFrame *>(PosOverlay::openIn(window).last()->content());
        QVERIFY(frame);
        if (dialog == QLatin1String("picker-search"))
            QTest::keyClicks(window->findChild<TransferTablePickerDialog *>()->searchField(), QStringLiteral("5"));
        // Letters go into the number field and are applied, to picture the dialog's reply. The
        // frame found above is measured again below, so the dialog has to stay open after this.
        if (dialog == QLatin1String("discount"))
            QTest::keyClicks(window->findChild<DiscountDialog *>()->valueField(), QStringLiteral("ten"));
        if (dialog == QLatin1String("discount"))
            window->findChild<DiscountDialog *>()->apply();
        if (dialog == QLatin1String("recall"))
            QTest::keyClicks(window->findChild<PosRecallInvoiceDialog *>()->numberField(), QStringLiteral("1042"));
        PosScreenshots::settle();
        // Saved before the geometry checks, so a row that fails them still leaves its picture to
        // look at.
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("table-order-dialog-%1-%2-%3x%4.png")
                                               .arg(dialog, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        QVERIFY(window->rect().contains(PosScreenshots::boxIn(frame, window)));
        POS_VERIFY_PLAIN_TEXT(window);
        if (picker) {
            auto *pickerDialog = window->findChild<TransferTablePickerDialog *>();
            const QList<TransferTableTile *> tiles = pickerDialog->visibleTiles();
            QVERIFY(!tiles.isEmpty());
            // The first tile of a row at the leading side.
            const QRect first = PosScreenshots::boxIn(tiles.first(), window);
            // The leading side is the right in Arabic and the left in English. Both boxes are in
            // window coordinates, so the edges compare directly.
            const QRect grid = PosScreenshots::boxIn(pickerDialog->grids().first(), window);
            QVERIFY(arabic ? first.right() == grid.right() : first.left() == grid.left());
        }
        // The task ends only once its dialog is closed, so closing comes first; runTask would
        // otherwise wait on an open dialog. Running it to the end here keeps the action from
        // outliving the rig.
        PosOverlay::closeAll(window);
        runTask(std::move(*running));
    }

    // What the cashier reads when the order begun offline cannot go to the kitchen yet, and when
    // the Settle it blocks is tapped.
    void waitingNotices_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("counter");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size << false;
            // The counter is pictured at the desktop size alone, which makes 3 rows a language and
            // 6 in all.
            QTest::addRow("%s-counter", qPrintable(language)) << language << QSize(1366, 768) << true;
        }
    }
    void waitingNotices()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, counter);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        // Fetched while the server still answers, since the order below is begun with the server
        // out of reach.
        runTask(rig.f.repositories->cachedQueries.prefetchSettlementContext());
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        how.marketCounter = counter;
        TableOrderScreen *screen = rig.open(how);
        QWidget *window = rig.window.get();
        QVERIFY(rig.addKebabAndFalafelOffline());
        // The counter row and the desktop table row of one language share a tag, such as
        // en-1366x768. Their files stay apart through the name given to shot(), which has to
        // differ for each notice.
        const QString tag = QStringLiteral("%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        // Waiting for the exact text also tells one notice from the one before it, so two shots in
        // a row cannot picture the same message. A check that fails in here returns from the
        // lambda, not from the test.
        const auto shot = [&](const QString &name, const QString &text) {
            QTRY_COMPARE(rig.snackText(), text);
            PosScreenshots::settle();
            const QString file = QDir(PosScreenshots::directory()).filePath(name + tag + QStringLiteral(".png"));
            QVERIFY(window->grab().save(file));
            const QStringList outside = PosScreenshots::outside(window);
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
            POS_VERIFY_PLAIN_TEXT(window);
        };
        // At the counter Settle itself can be run and answers with the notice, so there is no
        // kitchen step to picture.
        if (counter) {
            screen->runAction(TableOrderToolbarAction::settle);
            shot(QStringLiteral("table-order-settle-waits-"), posL10n().t(QStringLiteral("order.settleWaitsForServer")));
            return;
        }
        screen->runAction(TableOrderToolbarAction::sendKitchen);
        shot(QStringLiteral("table-order-kitchen-waits-"), posL10n().t(QStringLiteral("order.kitchenWaitsForServer")));
        // At a table Settle is disabled until the order has been dispatched, so the reason is
        // asked for instead of running the action.
        screen->explainDisabledAction(TableOrderToolbarAction::settle);
        shot(QStringLiteral("table-order-settle-why-"), posL10n().t(QStringLiteral("order.dispatchBeforeSettle")));
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_TABLE_ORDER_ACTION_SHOT_TEST(Class) POS_TEST(Class)
POS_TABLE_ORDER_ACTION_SHOT_TEST(TestTableOrderActionShots)

#include "test_table_order_action_shots.moc"
