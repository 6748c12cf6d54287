/*
 * Checks the text in which a display window is given its frame: first the parsing of good and bad
 * strings, then a round trip through encoding, recognition and parsing. The text is a marker word
 * and four numbers, left, top, width and height, joined by bars. The tests call static functions
 * of the service, so they need no window and no screen. An empty optional in a row stands for text
 * that gives no frame.
 */
#include "devices/pos_customer_display_service.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

#include <optional>

class TestCustomerDisplayArguments : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<std::optional<QRectF>>("frame");
        QTest::newRow("written") << "customer_display|1920.0|0.0|1920.0|1040.0"
                                 << std::optional<QRectF>(QRectF(1920, 0, 1920, 1040));
        QTest::newRow("negative left") << "customer_display|-1280.5|-20|1280|720"
                                       << std::optional<QRectF>(QRectF(-1280.5, -20, 1280, 720));
        QTest::newRow("extra parts ignored") << "customer_display|0|0|800|600|x"
                                             << std::optional<QRectF>(QRectF(0, 0, 800, 600));
        // Parsing skips the first part, so a caller that cares about the marker has to ask
        // isCustomerDisplayArguments.
        QTest::newRow("first part unread") << "anything|0|0|800|600" << std::optional<QRectF>(QRectF(0, 0, 800, 600));
        // A zero in either dimension refuses the whole frame, however good the other numbers are.
        QTest::newRow("zero width") << "customer_display|0|0|0|600" << std::optional<QRectF>();
        QTest::newRow("zero height") << "customer_display|0|0|800|0" << std::optional<QRectF>();
        QTest::newRow("four parts") << "customer_display|0|0|800" << std::optional<QRectF>();
        QTest::newRow("not a number") << "customer_display|a|0|800|600" << std::optional<QRectF>();
        // "inf" converts to a double without an error, so it takes a test for finiteness to refuse
        // it.
        QTest::newRow("infinite") << "customer_display|inf|0|800|600" << std::optional<QRectF>();
        QTest::newRow("bare") << "customer_display" << std::optional<QRectF>();
    }
    void parse()
    {
        QFETCH(QString, arguments);
        QFETCH(std::optional<QRectF>, frame);
        QCOMPARE(PosCustomerDisplayService::parseFrameFromArguments(arguments), frame);
    }

    void encodeRoundTrips()
    {
        // 1040.5 is exact in a double and is written in full, so the parsed frame can be compared
        // for equality.
        const QRectF frame(-1920, 0, 1920, 1040.5);
        const QString text = PosCustomerDisplayService::encodeArguments(frame);
        QCOMPARE(text, QStringLiteral("customer_display|-1920.0|0.0|1920.0|1040.5"));
        QVERIFY(PosCustomerDisplayService::isCustomerDisplayArguments(text));
        QCOMPARE(PosCustomerDisplayService::parseFrameFromArguments(text), std::optional<QRectF>(frame));
        QVERIFY(!PosCustomerDisplayService::isCustomerDisplayArguments(QStringLiteral("Customer_display|0|0|1|1")));
        QVERIFY(!PosCustomerDisplayService::isCustomerDisplayArguments(QString()));
    }
};

POS_TEST(TestCustomerDisplayArguments)
#include "test_customer_display_arguments.moc"
