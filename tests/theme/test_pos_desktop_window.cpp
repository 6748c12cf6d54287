/*
 * Checks how a desktop window gets its size and place. The geometry table feeds work areas
 * straight to the calculation, while the configure tests run the whole task on a real widget and
 * read the outcome back. There the work area is passed in as a function, so the result does not
 * depend on the screen the tests run on.
 */
#include "support/async_test.h"
#include "support/test_registry.h"
#include "theme/pos_desktop_window.h"

#include <QWidget>
#include <QtTest>

#include <limits>
#include <stdexcept>

class TestPosDesktopWindow : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QRectF>("workArea");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("topLeft");
        // 655.2 is 0.9 of 728, while 0.9 of 1366 would be 1229.4 and is held at 1120; the corner
        // is half of what is left over, (1366 - 1120) / 2 = 123.
        QTest::newRow("laptop 1366x728") << QRectF(0, 0, 1366, 728) << QSizeF(1120, 655.2) << QPointF(123, 36.4);
        QTest::newRow("full hd") << QRectF(0, 0, 1920, 1040) << QSizeF(1120, 820) << QPointF(400, 110);
        QTest::newRow("taskbar on top") << QRectF(0, 40, 1366, 728) << QSizeF(1120, 655.2) << QPointF(123, 76.4);
        QTest::newRow("exactly the minimum") << QRectF(0, 0, 800, 560) << QSizeF(800, 560) << QPointF(0, 0);
        QTest::newRow("raised to the minimum") << QRectF(0, 0, 840, 600) << QSizeF(800, 560) << QPointF(20, 20);
        // Below the minimum the clamp bounds cross: the fixed fallback, still centred.
        QTest::newRow("too low") << QRectF(0, 0, 1024, 520) << QSizeF(1024, 680) << QPointF(0, -80);
        QTest::newRow("too narrow") << QRectF(0, 0, 799, 900) << QSizeF(1024, 680) << QPointF(-112.5, 110);
        // With no usable area there is nothing to centre in, so the corner is the origin and not
        // half of a negative remainder.
        QTest::newRow("empty") << QRectF() << QSizeF(1024, 680) << QPointF(0, 0);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("unreadable") << QRectF(0, 0, nan, nan) << QSizeF(1024, 680) << QPointF(0, 0);
    }
    void geometry()
    {
        QFETCH(QRectF, workArea);
        const PosDesktopWindowGeometry g = posDesktopWindowGeometry(workArea);
        QTEST(g.size, "size");
        QTEST(g.topLeft, "topLeft");
        QCOMPARE(g.minimumSize, QSizeF(800, 560));
    }

    void configure_sizesTitlesAndShows()
    {
        QWidget window;
        // Starts maximized so that the state check below proves the flag is cleared.
        window.setWindowState(Qt::WindowMaximized);
        runTask(configurePosDesktopWindow(&window, QStringLiteral("Velmora POS"), [] { return QRectF(0, 0, 1366, 728); }));
        QVERIFY(window.isVisible());
        // Only these three states are compared, since a shown window may also carry
        // Qt::WindowActive.
        QCOMPARE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized),
                 Qt::WindowStates());
        QCOMPARE(window.windowTitle(), QStringLiteral("Velmora POS"));
        QCOMPARE(window.minimumSize(), QSize(800, 560));
        QCOMPARE(window.size(), QSize(1120, 655));
        QCOMPARE(window.pos(), QPoint(123, 36));
    }

    void configure_failingWorkAreaFallsBack()
    {
        QWidget window;
        // A work area that throws must not keep the window from appearing; it gets the same size
        // as an area below the minimum.
        runTask(configurePosDesktopWindow(&window, QStringLiteral("t"), []() -> QRectF {
            throw std::runtime_error("no screen");
        }));
        QVERIFY(window.isVisible());
        QCOMPARE(window.size(), QSize(1024, 680));
    }

    void primaryWorkArea_isTheScreens()
    {
        const QRectF area = posPrimaryWorkArea();
        QVERIFY(!area.isEmpty());
    }
};

POS_TEST(TestPosDesktopWindow)
#include "test_pos_desktop_window.moc"
