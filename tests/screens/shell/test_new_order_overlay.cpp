#include "screens/shell/pos_new_order_overlay.h"
#include "support/manual_poll_timer.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/visual_text.h"
#include "widgets/pos_elided_label.h"
#include "widgets/widget_test_env.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// A toast in a shown window, its hide timer fired by hand, its actions counted.
struct ToastRig
{
    WidgetTestEnv env;
    std::unique_ptr<QWidget> window = posTestWindow(900, 600);
    ManualPollTimer *hideTimer = nullptr;
    int views = 0;
    int dismissals = 0;
    QPointer<PosNewOrderOverlay> toast;

    PosNewOrderOverlay *open(const Json &order, qint64 pending, int slideMs = 420)
    {
        PosNewOrderOverlay::Options options;
        options.slideMs = slideMs;
        options.makeTimer = [this] {
            auto t = std::make_unique<ManualPollTimer>();
            hideTimer = t.get();
            return t;
        };
        toast = new PosNewOrderOverlay(posOrderSummaryFromMap(order), pending, [this] { ++views; },
                                       [this] { ++dismissals; }, window.get(), options);
        toast->adjustSize();
        toast->show();
        toast->placeAt(QPoint(window->width() - 12, 12));
        return toast;
    }
    void tap() { QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(toast->width() / 3, toast->height() / 2)); }
};

const Json kToastOrder = Json{{"id", 42}, {"phone", "0770 123 4567"}, {"total", 12374.5}, {"currency", "د.ع"}};

} // namespace

class TestNewOrderOverlay : public QObject
{
    Q_OBJECT

private slots:
    // Two lines with one order waiting; the count line in red with more. The dinar reads as on
    // every other English screen ("IQD"), whatever sign the server sent.
    void lines_data()
    {
        QTest::addColumn<Json>("order");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("count");
        QTest::newRow("one") << kToastOrder << qint64(1) << "0770 123 4567 · 12,375 IQD" << "";
        QTest::newRow("three") << kToastOrder << qint64(3) << "0770 123 4567 · 12,375 IQD" << "3 new orders from app";
        QTest::newRow("no currency") << Json{{"id", 42}, {"total", 12500}} << qint64(1) << "— · 12500" << "";
        // Servers that send decimals as text; a total that is no number still shows the order.
        QTest::newRow("total as text") << Json{{"id", 42}, {"total", "12500.00"}} << qint64(1) << "— · 12500" << "";
        QTest::newRow("total not a number") << Json{{"id", 42}, {"phone", "0770 123 4567"}, {"total", "n/a"}} << qint64(2)
                                            << "Could not read server response." << "2 new orders from app";
    }
    void lines()
    {
        QFETCH(Json, order);
        QFETCH(qint64, pending);
        QFETCH(QString, detail);
        QFETCH(QString, count);
        ToastRig rig;
        PosNewOrderOverlay *toast = rig.open(order, pending);
        QCOMPARE(PosTestVisual::withoutMarks(toast->titleLabel()->text()), QStringLiteral("Order 42"));
        QCOMPARE(PosTestVisual::withoutMarks(toast->detailLabel()->text()), detail);
        // Whole, and the toast tall enough for every line of it.
        QVERIFY(!toast->detailLabel()->isElided());
        QVERIFY(toast->detailLabel()->height() >= toast->detailLabel()->heightForWidth(toast->detailLabel()->width()));
        QCOMPARE(toast->countLabel()->isVisibleTo(toast), !count.isEmpty());
        if (!count.isEmpty())
            QCOMPARE(PosTestVisual::withoutMarks(toast->countLabel()->text()), count);
        QCOMPARE(toast->closeButton()->toolTip(), QStringLiteral("Dismiss"));
        QVERIFY(toast->width() <= PosNewOrderOverlay::maxWidth + 16);
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
    }

    // Closed mid-slide, it turns back from where it stands and then dismisses the alert.
    void closedWhileSlidingIn()
    {
        ToastRig rig;
        PosNewOrderOverlay *toast = rig.open(kToastOrder, 1, 400);
        toast->animation()->setCurrentTime(200);
        QCOMPARE(toast->animation()->state(), QAbstractAnimation::Running);
        QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
        QCOMPARE(toast->animation()->direction(), QAbstractAnimation::Backward);
        QCOMPARE(toast->animation()->state(), QAbstractAnimation::Running);
        QVERIFY(toast->animation()->currentTime() <= 200);
        QCOMPARE(rig.dismissals, 0);
        // A second close while it leaves does nothing more.
        QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.dismissals, 1);
        QCOMPARE(rig.views, 0);
    }

    // A tap during the slide-in opens it at once: the view action, then the dismissal; further
    // taps and the close button do nothing.
    void tapWhileSlidingIn()
    {
        ToastRig rig;
        PosNewOrderOverlay *toast = rig.open(kToastOrder, 2, 400);
        QCOMPARE(toast->animation()->state(), QAbstractAnimation::Running);
        rig.tap();
        QCOMPARE(rig.views, 1);
        QCOMPARE(rig.dismissals, 1);
        QVERIFY(!toast->isVisible());
        QVERIFY(!rig.hideTimer->isActive());
        toast->show();
        rig.tap();
        QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
        QTest::qWait(0);
        QCOMPARE(rig.views, 1);
        QCOMPARE(rig.dismissals, 1);
    }

    // Left alone, it slides out when its 14 seconds are up and dismisses the alert; a new text
    // does not restart the time.
    void hidesByItself()
    {
        ToastRig rig;
        PosNewOrderOverlay *toast = rig.open(kToastOrder, 1, 60);
        QCOMPARE(rig.hideTimer->intervals, QList<qint64>{14'000});
        QTRY_COMPARE(toast->animation()->state(), QAbstractAnimation::Stopped);
        toast->setOrder(posOrderSummaryFromMap(Json{{"id", 43}, {"total", 1000}}), 2);
        QCOMPARE(rig.hideTimer->intervals.size(), 1);
        QCOMPARE(PosTestVisual::withoutMarks(toast->titleLabel()->text()), QStringLiteral("Order 43"));
        QVERIFY(rig.hideTimer->fire());
        QCOMPARE(toast->animation()->direction(), QAbstractAnimation::Backward);
        QTRY_COMPARE(rig.dismissals, 1);
        QCOMPARE(rig.views, 0);
    }
};

POS_TEST(TestNewOrderOverlay)
#include "test_new_order_overlay.moc"
