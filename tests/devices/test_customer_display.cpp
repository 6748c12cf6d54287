// The customer display service over real top-level windows, with the screens of the offscreen
// platform: one screen under the suite's own entries, two in the entry with a screen file.
#include "devices/pos_customer_display_service.h"
#include "devices/test_windows.h"
#include "support/async_test.h"
#include "support/test_gate.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>


namespace {

// A one-line order whose line amount, subtotal and total are the same figure. Equal arguments give
// equal snapshots, which lets a test compare against one built anew.
CustomerDisplaySnapshot displaySnapshot(const QString &name, double total)
{
    CustomerDisplaySnapshot::Fields f;
    f.lines << CustomerDisplayLine({name, 2, total, std::nullopt});
    f.subtotal = total;
    f.total = total;
    return CustomerDisplaySnapshot(f);
}

// The text a window is expected to receive for a snapshot. Updates are compared as strings, so the
// order of the keys counts too.
QString displayJson(const CustomerDisplaySnapshot &s)
{
    return QString::fromStdString(s.toJson().dump());
}

// The service with the wait before the first publish held until the test opens the gate.
struct DisplayRig
{
    // Shared with the service through start; the rig keeps its own reference to count the windows
    // and read what each one was sent.
    std::shared_ptr<TestSecondaryWindows> windows = std::make_shared<TestSecondaryWindows>();
    TestGate gate;
    int waits = 0;
    // Declared last so that it is released first: the delay function it holds points back to the
    // gate and the counter above.
    std::shared_ptr<PosCustomerDisplayService> service;

    explicit DisplayRig(bool holdFirstPublish = false)
    {
        PosCustomerDisplayService::Options o;
        // Takes the place of the service's timer. It counts each wait and, unless the gate is to
        // hold it, returns at once, so the tests do not spend the real 350 ms.
        o.delay = [this, holdFirstPublish](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            ++waits;
            if (wait != std::chrono::milliseconds(350))
                qWarning("unexpected wait");
            if (holdFirstPublish)
                co_await qCoro(&gate, &TestGate::opened);
        };
        service = std::make_shared<PosCustomerDisplayService>(o);
        service->start(windows);
    }
};

} // namespace

// The text a display window is created with: a marker word, then left, top, width and height,
// separated by bars. No window or second screen is needed here.
class TestCustomerDisplayArguments : public QObject
{
    Q_OBJECT

private slots:
    void encode()
    {
        // Whole numbers are written with one decimal, 1920 as 1920.0. The second case has negative
        // coordinates, as a screen to the left of the primary one gives.
        QCOMPARE(PosCustomerDisplayService::encodeArguments(QRectF(1920, 0, 1920, 1040)),
                 QStringLiteral("customer_display|1920.0|0.0|1920.0|1040.0"));
        QCOMPARE(PosCustomerDisplayService::encodeArguments(QRectF(-1280, -24.5, 1280, 1000)),
                 QStringLiteral("customer_display|-1280.0|-24.5|1280.0|1000.0"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("arguments");
        // An empty optional means that the text gives no usable frame.
        QTest::addColumn<std::optional<QRectF>>("frame");
        QTest::newRow("five parts") << QStringLiteral("customer_display|1920.0|0.0|1920.0|1040.0")
                                    << std::optional<QRectF>(QRectF(1920, 0, 1920, 1040));
        // The parser does not look at the first part: "x" is accepted here, and checking the
        // marker is left to isCustomerDisplayArguments.
        QTest::newRow("negative left, extra parts ignored") << QStringLiteral("x|-1280|-20|1280|1000|junk")
                                                            << std::optional<QRectF>(QRectF(-1280, -20, 1280, 1000));
        QTest::newRow("width 0") << QStringLiteral("customer_display|0|0|0|600") << std::optional<QRectF>();
        QTest::newRow("height 0") << QStringLiteral("customer_display|0|0|800|0") << std::optional<QRectF>();
        QTest::newRow("four parts") << QStringLiteral("customer_display|0|0|800") << std::optional<QRectF>();
        QTest::newRow("not a number") << QStringLiteral("customer_display|0|top|800|600") << std::optional<QRectF>();
        // Qt reads "inf" as a valid double, so a check that the part is a number does not keep it
        // out; finiteness has to be tested as well.
        QTest::newRow("not finite") << QStringLiteral("customer_display|0|0|inf|600") << std::optional<QRectF>();
        // The bare marker is recognised as display arguments below and still has no frame, so a
        // caller cannot take the one answer for the other.
        QTest::newRow("no frame") << QStringLiteral("customer_display") << std::optional<QRectF>();
    }

    void parse()
    {
        QFETCH(QString, arguments);
        QFETCH(std::optional<QRectF>, frame);
        QCOMPARE(PosCustomerDisplayService::parseFrameFromArguments(arguments), frame);
    }

    // Only the marker counts here, with or without parts after it, but it must match exactly: a
    // capital letter or a leading blank is refused.
    void recognise()
    {
        QVERIFY(PosCustomerDisplayService::isCustomerDisplayArguments(QStringLiteral("customer_display|1|2|3|4")));
        QVERIFY(PosCustomerDisplayService::isCustomerDisplayArguments(QStringLiteral("customer_display")));
        QVERIFY(!PosCustomerDisplayService::isCustomerDisplayArguments(QStringLiteral("Customer_display")));
        QVERIFY(!PosCustomerDisplayService::isCustomerDisplayArguments(QStringLiteral(" customer_display")));
        QVERIFY(!PosCustomerDisplayService::isCustomerDisplayArguments(QString()));
    }
};

class TestCustomerDisplayOneScreen : public QObject
{
    Q_OBJECT

private slots:
    // With a second screen the service would open a window, and the zero counts below would be
    // wrong, so a different setup stops the class here.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 1); }

    void withOneScreenNothingOpensAndSnapshotsAreKept()
    {
        DisplayRig rig;
        QCOMPARE(runTask(rig.service->ensureOpen()), false);
        QCOMPARE(rig.windows->created(), 0);
        const CustomerDisplaySnapshot s = displaySnapshot(QStringLiteral("كباب"), 12000);
        // Publishing opens nothing by itself; the snapshot is kept for a window that may open
        // later.
        rig.service->publish(s);
        QCOMPARE(rig.service->lastSnapshot(), s);
        QCOMPARE(rig.service->window(), std::nullopt);
        QCOMPARE(rig.windows->created(), 0);
    }

    void closeWithoutAWindowDoesNothing()
    {
        DisplayRig rig;
        rig.service->close();
        QCOMPARE(rig.windows->created(), 0);
        QCOMPARE(rig.service->window(), std::nullopt);
    }

    void withoutTheProgramsWindowsNothingOpens()
    {
        // This service never gets a start call and so has no windows object to work with. Opening
        // answers false, while publish still records the snapshot and close leaves it in place.
        auto service = std::make_shared<PosCustomerDisplayService>();
        QCOMPARE(runTask(service->ensureOpen()), false);
        service->publish(displaySnapshot(QStringLiteral("tea"), 500));
        service->close();
        QCOMPARE(service->lastSnapshot(), displaySnapshot(QStringLiteral("tea"), 500));
    }
};

class TestCustomerDisplayTwoScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Two screens are enough to run, however they came about. With fewer, the platform setting
        // tells a run that never asked for two, which is skipped, from one that asked and did not
        // get them, which fails.
        if (QGuiApplication::screens().size() == 2)
            return;
        // Its own CTest entry gives the offscreen platform the two-screen file; a plain run (which
        // the suite's main gives a screen file of one screen) has one.
        if (!qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("two_screens.json")))
            QSKIP("needs the two-screen offscreen configuration of its own CTest entry");
        QFAIL("the two-screen configuration did not give two screens");
    }

    void opensOnTheSecondScreensWorkAreaWithTheLastSnapshot()
    {
        DisplayRig rig;
        const CustomerDisplaySnapshot before = displaySnapshot(QStringLiteral("Tea"), 1500);
        // Published before there is a window, so it can only be kept. It must then be the first
        // update the new window receives.
        rig.service->publish(before);
        QCOMPARE(rig.windows->created(), 0);

        QVERIFY(runTask(rig.service->ensureOpen()));
        QCOMPARE(rig.windows->created(), 1);
        QCOMPARE(rig.waits, 1);
        // window() is an optional; it may be read here because ensureOpen has just been checked to
        // return true.
        const auto id = *rig.service->window();
        QScreen *second = QGuiApplication::screens().at(1);
        QVERIFY(second != QGuiApplication::primaryScreen());
        const auto frame = PosCustomerDisplayService::parseFrameFromArguments(rig.windows->list().first().arguments);
        // The frame is taken back out of the window's arguments, which covers the encoding as
        // well. It must be the available geometry, which leaves out the space that panels take.
        QCOMPARE(frame, std::optional<QRectF>(QRectF(second->availableGeometry())));
        QVERIFY(rig.windows->widget(id)->isVisible());
        QCOMPARE(rig.windows->updates(id), QStringList{displayJson(before)});

        const CustomerDisplaySnapshot next = displaySnapshot(QStringLiteral("Kebab"), 9000);
        rig.service->publish(next);
        // With the window open, a publish reaches it within the call, and the updates stay in the
        // order they were sent.
        QCOMPARE(rig.windows->updates(id), (QStringList{displayJson(before), displayJson(next)}));
    }

    void twoQuickCallsOpenOneWindow()
    {
        DisplayRig rig(true);
        // Empty until the call has finished, which tells a call still waiting from one that has
        // answered false.
        std::optional<bool> first;
        // A lambda that is a coroutine reads its captures through the lambda object, so it is kept
        // in a variable that outlives the task.
        auto firstCall = [&]() -> QCoro::Task<void> { first = co_await rig.service->ensureOpen(); };
        // A QCoro task starts when it is called and runs to its first real wait, so the window is
        // already created when this line returns.
        QCoro::Task<void> running = firstCall();
        // The first call waits before its first publish; the second returns at once.
        QVERIFY(!first);
        QCOMPARE(rig.windows->created(), 1);
        QCOMPARE(runTask(rig.service->ensureOpen()), true);
        QCOMPARE(rig.windows->created(), 1);
        rig.gate.open();
        runTask(std::move(running));
        QCOMPARE(first, std::optional<bool>(true));
        // One update in all: the second call neither opened a window nor published to the one
        // still being opened.
        QCOMPARE(rig.windows->updates(*rig.service->window()).size(), 1);
    }

    void aWindowTheUserClosedIsReplaced()
    {
        DisplayRig rig;
        QVERIFY(runTask(rig.service->ensureOpen()));
        const auto first = *rig.service->window();
        // The window goes without the service's own close, so the service is left with the id of a
        // window that no longer exists.
        rig.windows->destroyByUser(first);
        // Publishing to the gone window is ignored.
        const CustomerDisplaySnapshot s = displaySnapshot(QStringLiteral("Rice"), 3000);
        rig.service->publish(s);
        QVERIFY(runTask(rig.service->ensureOpen()));
        const auto second = *rig.service->window();
        QVERIFY(second != first);
        QCOMPARE(rig.windows->created(), 2);
        // The snapshot sent to the gone window was still kept, and it is the only update its
        // replacement gets.
        QCOMPARE(rig.windows->updates(second), QStringList{displayJson(s)});
    }

    void aHiddenWindowIsReused()
    {
        DisplayRig rig;
        // Makes the window survive a close, so that the service can only hide it.
        rig.windows->refuseClose = true;
        QVERIFY(runTask(rig.service->ensureOpen()));
        const auto id = *rig.service->window();
        rig.service->close();
        // A hidden window is reported as no window, although its widget is still there to be shown
        // again.
        QCOMPARE(rig.service->window(), std::nullopt);
        QVERIFY(rig.windows->widget(id));
        QVERIFY(!rig.windows->widget(id)->isVisible());

        QVERIFY(runTask(rig.service->ensureOpen()));
        QCOMPARE(rig.service->window(), std::optional(id));
        QCOMPARE(rig.windows->created(), 1);
        QVERIFY(rig.windows->widget(id)->isVisible());
        // One update for each ensureOpen, but a single wait: only a newly created window needs the
        // pause before its first publish.
        QCOMPARE(rig.windows->updates(id).size(), 2);
        QCOMPARE(rig.waits, 1);
    }

    void closeDestroysTheWindow()
    {
        DisplayRig rig;
        QVERIFY(runTask(rig.service->ensureOpen()));
        const auto id = *rig.service->window();
        rig.service->close();
        QVERIFY(!rig.windows->widget(id));
        QCOMPARE(rig.service->window(), std::nullopt);
        // A second close finds no window and must neither fail nor bring one back.
        rig.service->close();
        QCOMPARE(rig.windows->created(), 1);
    }

    void aCloseWhileOpeningKeepsItClosed()
    {
        DisplayRig rig(true);
        std::optional<bool> opened;
        auto opening = [&]() -> QCoro::Task<void> { opened = co_await rig.service->ensureOpen(); };
        QCoro::Task<void> running = opening();
        // The window exists before the held wait, so its id can be read while ensureOpen is still
        // running.
        const auto id = *rig.service->window();
        // Closes the window in the middle of the opening. When the gate lets the call go on, it
        // has to notice that and answer false, with the window gone for good.
        rig.service->close();
        rig.gate.open();
        runTask(std::move(running));
        QCOMPARE(opened, std::optional<bool>(false));
        QVERIFY(!rig.windows->widget(id));
        QCOMPARE(rig.service->window(), std::nullopt);
    }
};

POS_TEST(TestCustomerDisplayArguments)
POS_TEST(TestCustomerDisplayOneScreen)
// Registered by hand in CMakeLists.txt, with the two-screen configuration.
#define POS_TWO_SCREEN_TEST(Class) POS_TEST(Class)
POS_TWO_SCREEN_TEST(TestCustomerDisplayTwoScreens)
#include "test_customer_display.moc"
