/*
 * Checks the customer display from three sides: the "update" channel that brings it snapshots, the
 * screen that turns a snapshot into texts, and the window with its place and lifetime.
 * openDisplay() registers the entry function and opens a window through PosWindowChannels, and
 * displayApp() finds the app object inside it, whose snapshot the cases read after a channel call.
 * Cases about texts alone build a CustomerDisplayScreen on their own snapshot value. Full-screen
 * placement and the display service have a second class, whose cases skip themselves when the
 * platform gives fewer than two screens.
 */
#include "devices/pos_customer_display_service.h"
#include "l10n/pos_locale_controller.h"
#include "screens/customer_display/customer_display_screen.h"
#include "screens/customer_display/customer_display_window.h"
#include "screens/customer_display/pos_in_process_secondary_windows.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/visual_text.h"
#include "theme/pos_window_channels.h"
#include "widgets/pos_window_controller.h"
#include "widgets/widget_test_env.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QtTest>

namespace {

// Chosen to meet several display rules at once: a fractional and a whole quantity, a subtitle of
// blanks beside a real one, a discount of 0 and amounts ending in .5. The lines add up: 1500 +
// 10874.5 = 12374.5. Cases that need other figures change a copy.
const Json kDisplaySnapshot = Json{{"lines",
                                    {Json{{"name", "شاي"}, {"qty", 1.5}, {"line_total", 1500}, {"subtitle", "   "}},
                                     Json{{"name", "Burger"}, {"qty", 3.0}, {"line_total", 10874.5}, {"subtitle", "Large"}}}},
                                   {"subtotal", 12374.5},
                                   {"total", 12374.5},
                                   {"discount", 0},
                                   {"currency_symbol", "د.ع"}};

// A display window opened as the table-order screen opens it, through the window channels.
QWidget *openDisplay(const QString &arguments)
{
    // Has to be set before openSecondary(), which relies on this entry to fill the new window.
    // Events are then processed once, so that work posted while opening is done before a case
    // looks.
    PosWindowController::setSecondaryEntry(&runCustomerDisplayWindow);
    QWidget *window = PosWindowChannels::openSecondary(arguments);
    QCoreApplication::processEvents();
    return window;
}

// Every display window a case left open goes before the next.
void closeDisplays()
{
    // Deleted outright, since the window refuses close(). An entry whose window is already gone
    // gives a null pointer, and deleting that does nothing.
    for (const PosWindowChannels::SecondaryWindow &w : PosWindowChannels::secondaryWindows())
        delete w.window.data();
}

// A null window gives a null app, so one QVERIFY on the result covers both a window that did not
// open and one without the app in it.
CustomerDisplayApp *displayApp(QWidget *window)
{
    return window ? window->findChild<CustomerDisplayApp *>() : nullptr;
}

} // namespace

// The cases that manage with one screen. Some work through channel and window as the main window
// would, others show a bare CustomerDisplayScreen without either.
class TestCustomerDisplay : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup()
    {
        // Displays go while the environment they were opened in still stands.
        closeDisplays();
        m_env.reset();
    }

    // "update" takes JSON text or a map; an object is the snapshot, anything else the empty one;
    // text that is no JSON fails and keeps the snapshot; other methods are refused.
    void handler_data()
    {
        // "lines" is the count after the call, on top of a snapshot of two: 2 means the old one
        // stayed, 0 that it was emptied, 1 that the new one was taken. "failure" is empty for
        // success, "parse" for an error of whatever wording, and otherwise the exact message.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("failure");
        const QString full = QString::fromStdString(kDisplaySnapshot.dump());
        QTest::newRow("empty object") << "update" << QVariant(QStringLiteral("{}")) << 0 << "";
        QTest::newRow("object text") << "update" << QVariant(full) << 2 << "";
        QTest::newRow("map") << "update" << QVariant(QVariantMap{{"lines", QVariantList{QVariantMap{{"name", "X"}, {"qty", 1}}}}})
                             << 1 << "";
        QTest::newRow("a list") << "update" << QVariant(QStringLiteral("[1, 2]")) << 0 << "";
        QTest::newRow("a number") << "update" << QVariant(QStringLiteral("7")) << 0 << "";
        QTest::newRow("no value") << "update" << QVariant() << 0 << "";
        QTest::newRow("bad JSON") << "update" << QVariant(QStringLiteral("{\"lines\": [")) << 2 << "parse";
        // Figures that do not read fail as text that is no JSON does: the snapshot stays.
        QTest::newRow("a quantity of 12kg") << "update" << QVariant(QStringLiteral(R"({"lines":[{"name":"Tea","qty":"12kg"}]})"))
                                            << 2 << "parse";
        // 1e300 is valid JSON and fits a double, so it is refused for its size and not for its
        // syntax. The same holds for the total in the next row.
        QTest::newRow("a quantity of 1e300") << "update" << QVariant(QStringLiteral(R"({"lines":[{"name":"Tea","qty":1e300}]})"))
                                             << 2 << "parse";
        QTest::newRow("a total of 1e300") << "update" << QVariant(QStringLiteral(R"({"lines":[],"total":1e300})")) << 2 << "parse";
        // A quantity may come as text, and in Arabic-Indic digits too: this one reads as 3,
        // whereas "12kg" above does not read as a number.
        QTest::newRow("a quantity as text") << "update" << QVariant(QStringLiteral(R"({"lines":[{"name":"Tea","qty":"٣"}]})"))
                                            << 1 << "";
        QTest::newRow("unknown method") << "refresh" << QVariant(full) << 2 << "Not implemented: refresh";
    }
    void handler()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(int, lines);
        QFETCH(QString, failure);
        QWidget *window = openDisplay(QStringLiteral("customer_display|100|100|800|600"));
        CustomerDisplayApp *app = displayApp(window);
        QVERIFY(app);
        // Filled with two lines first; on a fresh display a kept snapshot and an emptied one would
        // look the same.
        PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, QStringLiteral("update"),
                                         QString::fromStdString(kDisplaySnapshot.dump()));
        QCOMPARE(app->snapshotValue()->snapshot().lines().size(), 2);
        QString error;
        // A failing handler throws into the caller. The text stays empty when nothing is thrown,
        // which is what the rows without a failure expect.
        try {
            PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, method, argument);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty())
            QCOMPARE(error, QString());
        else if (failure == QLatin1String("parse"))
            QVERIFY(!error.isEmpty());
        else
            QCOMPARE(error, failure);
        QCOMPARE(app->snapshotValue()->snapshot().lines().size(), lines);
        // An emptied display still writes its zero amounts with a currency, although "{}" brings
        // no currency_symbol.
        if (lines == 0) {
            CustomerDisplayScreen *screen = app->screen();
            QVERIFY(screen->showsEmptyCart());
            QCOMPARE(PosTestVisual::withoutMarks(screen->totalValue()->text()), QStringLiteral("0 د.ع"));
            QCOMPARE(PosTestVisual::withoutMarks(screen->subtotalValue()->text()), QStringLiteral("0 د.ع"));
            QCOMPARE(screen->emptyLabel()->text(), QStringLiteral("No items\nTap a menu item"));
        }
    }

    // Quantities, amounts, the discount row and blank subtitles.
    void screenTexts()
    {
        // Whole quantities have no decimals, others get two. Amounts are rounded to whole units
        // with a half going up: 12374.5 becomes 12,375, where rounding half to even would give
        // 12,374.
        QCOMPARE(CustomerDisplayScreen::quantityLabel(1.5), QStringLiteral("×1.50"));
        QCOMPARE(CustomerDisplayScreen::quantityLabel(3.0), QStringLiteral("×3"));
        QCOMPARE(CustomerDisplayScreen::moneyText(12374.5, QStringLiteral("د.ع")), QStringLiteral("12,375 د.ع"));

        // Declared before the screen, which keeps using it through the pointer, and so destroyed
        // after it.
        CustomerDisplaySnapshotValue value;
        CustomerDisplayScreen screen(&value, PosL10n(PosLocale::en));
        screen.resize(800, 600);
        // Needed for the discount row checks: isVisible() is false for a child as long as its
        // window is not shown.
        screen.show();
        value.setSnapshot(CustomerDisplaySnapshot::fromJson(kDisplaySnapshot));
        QVERIFY(!screen.showsEmptyCart());
        QCOMPARE(PosTestVisual::withoutMarks(screen.totalValue()->text()), QStringLiteral("12,375 د.ع"));
        QVERIFY(!screen.discountRow()->isVisible());
        Json discounted = kDisplaySnapshot;
        // The figures stay consistent: 12374.5 - 500 = 11874.5, shown as 11,875. The screen adds
        // the minus sign itself; the snapshot holds the discount as a positive number.
        discounted["discount"] = 500;
        discounted["total"] = 11874.5;
        value.setSnapshot(CustomerDisplaySnapshot::fromJson(discounted));
        QVERIFY(screen.discountRow()->isVisible());
        QCOMPARE(PosTestVisual::withoutMarks(screen.discountValue()->text()), QStringLiteral("- 500 د.ع"));
        QCOMPARE(PosTestVisual::withoutMarks(screen.totalValue()->text()), QStringLiteral("11,875 د.ع"));

        // A subtitle of blanks takes no line: that card is as tall as one without any.
        QListView *list = screen.linesView();
        // Row 0 has the subtitle of blanks, row 1 has "Large". That row 1 is taller shows that a
        // subtitle does add height; without this the equality at the end would prove nothing.
        const int blank = list->sizeHintForRow(0);
        const int withSubtitle = list->sizeHintForRow(1);
        QVERIFY(blank < withSubtitle);
        Json plain = kDisplaySnapshot;
        // With the subtitle taken out altogether the height must be the same as with blanks.
        plain["lines"][0].erase("subtitle");
        value.setSnapshot(CustomerDisplaySnapshot::fromJson(plain));
        QCOMPARE(list->sizeHintForRow(0), blank);
        POS_VERIFY_PLAIN_TEXT(&screen);
    }

    // On a right-to-left display the figures keep their order and the currency follows them.
    void arabicAmounts()
    {
        CustomerDisplaySnapshotValue value;
        CustomerDisplayScreen screen(&value, PosL10n(PosLocale::ar));
        // Set by hand, as no display window is opened here to bring its direction along.
        screen.setLayoutDirection(Qt::RightToLeft);
        Json discounted = kDisplaySnapshot;
        // The total is left at 12374.5 and still shows as 12,375: the screen prints the total it
        // is given and does not take the discount off it.
        discounted["discount"] = 2000;
        value.setSnapshot(CustomerDisplaySnapshot::fromJson(discounted));
        // As shown, left to right: the currency (its letters reversed), then "- 2,000".
        QCOMPARE(PosTestVisual::visualOrder(screen.discountValue()->text(), Qt::RightToLeft), QStringLiteral("ع.د - 2,000"));
        QCOMPARE(PosTestVisual::visualOrder(screen.totalValue()->text(), Qt::RightToLeft), QStringLiteral("ع.د 12,375"));
    }

    // On one screen: the frame of its arguments (the default one when they give none), a normal
    // frameless window without a taskbar entry; "window_close" ends it, other methods are refused.
    void windowOnOneScreen_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QRect>("frame");
        // The arguments are a name, then left, top, width and height, parted by "|" and written as
        // decimals. A width of 0 voids the whole frame: the last row gives 0,0 as its position,
        // yet the window opens at 100,100 with the default size.
        QTest::newRow("frame") << "customer_display|40.0|30.0|640.0|480.0" << QRect(40, 30, 640, 480);
        QTest::newRow("no frame") << "customer_display" << QRect(100, 100, 800, 600);
        QTest::newRow("zero width") << "customer_display|0|0|0|480" << QRect(100, 100, 800, 600);
    }
    void windowOnOneScreen()
    {
        QFETCH(QString, arguments);
        QFETCH(QRect, frame);
        // The window is deleted during this case, so it is watched through a QPointer, which turns
        // null at that moment.
        QPointer<QWidget> window = openDisplay(arguments);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isFullScreen());
        QCOMPARE(window->geometry(), frame);
        QCOMPARE(window->windowTitle(), QStringLiteral("Velmora — شاشة العميل"));
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window->windowFlags().testFlag(Qt::Tool));
        // The user's close is refused; only the main window's call ends it.
        QVERIFY(!window->close());
        QString refused;
        try {
            PosWindowChannels::invokeWindow(window, QStringLiteral("window_hide"));
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        QCOMPARE(refused, QStringLiteral("Not implemented: window_hide"));
        // The deletion may come later than the call, hence the wait. After it the window must be
        // off the list too.
        PosWindowChannels::invokeWindow(window, PosCustomerDisplayService::closeMethod);
        QTRY_VERIFY(!window);
        QVERIFY(PosWindowChannels::secondaryWindows().isEmpty());
        // With the display gone nobody answers its channel, and an update throws instead of being
        // dropped in silence.
        QVERIFY_THROWS_EXCEPTION(PosWindowChannelException,
                                 PosWindowChannels::invokeChannel(PosCustomerDisplayService::channelName, QStringLiteral("update"), QStringLiteral("{}")));
    }

    // Language and direction are those of the moment it opened.
    void languageFixedAtOpening()
    {
        // Changed before the window opens, which replaces the English that init() set. Going back
        // to English afterwards must leave both the direction and the text as they were.
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QWidget *window = openDisplay(QStringLiteral("customer_display|0|0|800|600"));
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        // One label stands for the texts of the screen. It is the same object in both readings, so
        // a retranslation in place would show as a changed text.
        auto *title = window->findChild<CustomerDisplayScreen *>()->findChildren<QLabel *>().first();
        const QString arabic = title->text();
        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(title->text(), arabic);
    }
};

// Two screens side by side (the suite's own CTest entry gives the offscreen platform two).
class TestCustomerDisplayTwoScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void init() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanup()
    {
        closeDisplays();
        m_env.reset();
    }

    // Full screen on the second screen when the frame lies there; a normal window on the primary.
    void placement()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("the platform gives one screen; this case runs in its own two-screen CTest entry");
        // Takes whichever of the first two screens is not the primary, without relying on their
        // order.
        QScreen *second = screens.at(1) == QGuiApplication::primaryScreen() ? screens.at(0) : screens.at(1);
        const QRect area = second->geometry();
        QPointer<QWidget> onSecond = openDisplay(PosCustomerDisplayService::encodeArguments(area));
        QVERIFY(onSecond);
        // Full screen can take effect after the window is shown, so state and geometry are waited
        // for. The normal window further down is compared at once.
        QTRY_VERIFY(onSecond->isFullScreen());
        QCOMPARE(onSecond->screen(), second);
        QTRY_COMPARE(onSecond->geometry(), area);

        // The frame starts 50 pixels inside the primary screen's corner and must be kept as given,
        // not stretched to the screen. The first display is still open meanwhile; cleanup() closes
        // both.
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        QPointer<QWidget> onPrimary = openDisplay(PosCustomerDisplayService::encodeArguments(
            QRectF(primary.left() + 50, primary.top() + 50, 640, 480)));
        QVERIFY(!onPrimary->isFullScreen());
        QCOMPARE(onPrimary->screen(), QGuiApplication::primaryScreen());
        QCOMPARE(onPrimary->geometry(), QRect(primary.left() + 50, primary.top() + 50, 640, 480));
    }

    // The devices' display service over this process's windows: the display opens on the second
    // screen's work area with the last snapshot, later snapshots reach it, and closing ends it.
    void serviceOverProcessWindows()
    {
        if (QGuiApplication::screens().size() < 2)
            QSKIP("the platform gives one screen; this case runs in its own two-screen CTest entry");
        // Set here directly because this case does not go through openDisplay(): the service opens
        // the window itself.
        PosWindowController::setSecondaryEntry(&runCustomerDisplayWindow);
        PosCustomerDisplayService::Options options;
        // A delay that finishes at once, so the service's pauses cost the case no time.
        options.delay = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        auto service = std::make_shared<PosCustomerDisplayService>(options);
        service->start(std::make_shared<PosInProcessSecondaryWindows>());
        // Published while no window is open, so the service has to hold on to it and hand it over
        // once the display is there; the two lines checked below are this snapshot.
        service->publish(CustomerDisplaySnapshot::fromJson(kDisplaySnapshot));

        QVERIFY(runTask(service->ensureOpen()));
        const QList<PosWindowChannels::SecondaryWindow> windows = PosWindowChannels::secondaryWindows();
        QCOMPARE(windows.size(), 1);
        QPointer<QWidget> window = windows.first().window;
        QCOMPARE(window->screen(), PosCustomerDisplayService::secondaryScreen());
        QTRY_VERIFY(window->isFullScreen());
        CustomerDisplayApp *app = displayApp(window);
        QVERIFY(app);
        QTRY_COMPARE(app->snapshotValue()->snapshot().lines().size(), 2);

        Json oneLine = kDisplaySnapshot;
        // Keeps the first line alone. The window is already open, so this snapshot is expected to
        // have arrived by the time publish() returns, and the count is compared without waiting.
        oneLine["lines"] = Json::array({kDisplaySnapshot["lines"][0]});
        service->publish(CustomerDisplaySnapshot::fromJson(oneLine));
        QCOMPARE(app->snapshotValue()->snapshot().lines().size(), 1);

        service->close();
        // Either end is accepted, the window deleted or merely hidden.
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }
};

// The two classes are registered separately, so the two-screen cases can run as a suite of their
// own. One .moc serves both.
POS_TEST(TestCustomerDisplay)
POS_TEST(TestCustomerDisplayTwoScreens)
#include "test_customer_display.moc"
