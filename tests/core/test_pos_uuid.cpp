#include "core/pos_uuid.h"
#include "support/test_registry.h"

#include <QSet>
#include <QtTest>

class TestPosUuid : public QObject
{
    Q_OBJECT

private slots:
    void hasVersionFourForm()
    {
        const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        for (int i = 0; i < 2000; ++i) {
            const QString id = generatePosUuid();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        }
    }

    // Every variant digit and both halves of each byte occur: the bytes are not biased to a range.
    void usesTheWholeValueSpace()
    {
        QSet<QChar> variants;
        QSet<QChar> digits;
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString id = generatePosUuid();
            QVERIFY(!seen.contains(id));
            seen.insert(id);
            variants.insert(id.at(19));
            for (QChar c : id)
                digits.insert(c);
        }
        QCOMPARE(variants.size(), 4);
        QCOMPARE(digits.size(), 17); // 16 hex digits and "-"
    }
};

POS_TEST(TestPosUuid)
#include "test_pos_uuid.moc"
