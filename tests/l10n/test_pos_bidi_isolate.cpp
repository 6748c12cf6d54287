#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "support/test_registry.h"
#include "support/visual_text.h"

#include <QtTest>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QChar kLri(0x2066);
const QChar kFsi(0x2068);
const QChar kPdi(0x2069);

QString ltr(const QString &v)
{
    return kLri + v + kPdi;
}

QString fsi(const QString &v)
{
    return kFsi + v + kPdi;
}

} // namespace

using PosTestVisual::visualOrder;

// Values put into sentences of the other direction: the marks chosen, and what Qt's text layout
// makes of the result.
class TestPosBidiIsolate : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheIsolateByTheValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("isolated");
        QTest::addColumn<QString>("isolatedLtr");
        QTest::newRow("date") << s("05-03-2025") << ltr(s("05-03-2025")) << ltr(s("05-03-2025"));
        QTest::newRow("latin name") << s("Pepsi") << ltr(s("Pepsi")) << ltr(s("Pepsi"));
        QTest::newRow("arabic name") << s("كباب") << fsi(s("كباب")) << ltr(s("كباب"));
        QTest::newRow("latin then arabic") << s("Pepsi بيبسي") << fsi(s("Pepsi بيبسي")) << ltr(s("Pepsi بيبسي"));
        QTest::newRow("persian") << s("میز ۵") << fsi(s("میز ۵")) << ltr(s("میز ۵"));
        QTest::newRow("empty stays empty") << QString() << QString() << QString();
        QTest::newRow("already isolated") << ltr(s("12")) << ltr(s("12")) << ltr(s("12"));
        QTest::newRow("already first-strong") << fsi(s("كباب")) << fsi(s("كباب")) << ltr(fsi(s("كباب")));
        // Two isolates side by side are not one whole isolate.
        QTest::newRow("two isolates") << ltr(s("1")) + s(" ") + ltr(s("2")) << ltr(ltr(s("1")) + s(" ") + ltr(s("2")))
                                      << ltr(ltr(s("1")) + s(" ") + ltr(s("2")));
        QTest::newRow("line by line") << s("كباب\n12") << fsi(s("كباب")) + s("\n") + ltr(s("12"))
                                      << ltr(s("كباب")) + s("\n") + ltr(s("12"));
        QTest::newRow("empty line kept") << s("a\n\nb") << ltr(s("a")) + s("\n\n") + ltr(s("b"))
                                         << ltr(s("a")) + s("\n\n") + ltr(s("b"));
    }
    void choosesTheIsolateByTheValue()
    {
        QFETCH(QString, value);
        QTEST(PosBidi::isolate(value), "isolated");
        QTEST(PosBidi::isolateLtr(value), "isolatedLtr");
    }

    // The sentence as the layout shows it, left to right; right-to-left runs appear reversed.
    void valuesKeepTheirOrderOnScreen_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QStringList>("inVisualOrder");

        const PosL10n ar(PosLocale::ar);
        const PosL10n ku(PosLocale::ku);
        const PosL10n fa(PosLocale::fa);
        const PosL10n en(PosLocale::en);
        const PosL10n tr(PosLocale::tr);
        const QString date = s("05-03-2025");
        const QString phone = s("+964 770 123 4567");
        const QString kebab = s("كباب");
        for (const auto &[name, l10n] : {std::pair{"ar", ar}, std::pair{"ku", ku}, std::pair{"fa", fa}}) {
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" day")))
                << l10n.t(s("reports.dayOne"), {{s("date"), date}}) << Qt::RightToLeft << QStringList{date};
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" range")))
                << l10n.t(s("reports.dateRange"), {{s("from"), date}, {s("to"), s("07-03-2025")}}) << Qt::RightToLeft
                << QStringList{s("07-03-2025"), date};
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" phone")))
                << l10n.t(s("orders.orderMeta"), {{s("phone"), phone}, {s("n"), 3}}) << Qt::RightToLeft
                << QStringList{phone};
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" date hint")))
                << l10n.t(s("reports.dateFormatHint")) << Qt::RightToLeft << QStringList{s("01-01-2026")};
        }
        QTest::newRow("en arabic name then weight")
            << en.t(s("order.weightBarcodeAdded"), {{s("name"), kebab}, {s("kg"), s("1.5")}}) << Qt::LeftToRight
            << QStringList{s("Added "), s("بابك"), s(" — 1.5 kg")};
        QTest::newRow("tr arabic name then weight")
            << tr.t(s("order.weightBarcodeAdded"), {{s("name"), kebab}, {s("kg"), s("1.5")}}) << Qt::LeftToRight
            << QStringList{s("بابك"), s(" eklendi — 1.5 kg")};
        QTest::newRow("en phone and count")
            << en.t(s("orders.orderMeta"), {{s("phone"), phone}, {s("n"), 3}}) << Qt::LeftToRight
            << QStringList{phone + s(" · 3 items")};
        QTest::newRow("en amount with arabic unit")
            << en.t(s("order.totalLine"), {{s("amount"), s("−12,500")}, {s("unit"), s("د.ع")}}) << Qt::LeftToRight
            << QStringList{s("Total: −12,500 "), s("ع.د")};
    }
    void valuesKeepTheirOrderOnScreen()
    {
        QFETCH(QString, shown);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QStringList, inVisualOrder);
        const QString visual = visualOrder(shown, direction);
        qsizetype from = 0;
        for (const QString &part : inVisualOrder) {
            const qsizetype at = visual.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"") + part + QStringLiteral("\" not in order in \"") + visual
                                         + QStringLiteral("\"")));
            from = at + part.size();
        }
    }

    // The same sentences without isolates show the faults the isolates mend, so the checks above can
    // tell them apart.
    void withoutIsolatesTheValuesAreReordered()
    {
        QCOMPARE(visualOrder(s("يوم 05-03-2025"), Qt::RightToLeft), s("2025-03-05 موي"));
        QVERIFY(!visualOrder(s("Added كباب — 1.5 kg"), Qt::LeftToRight).contains(s("— 1.5 kg")));
        QVERIFY(!visualOrder(s("+964 770 123 4567 · 3 صنف"), Qt::RightToLeft).contains(s("+964 770 123 4567")));
        QCOMPARE(visualOrder(s("يوم ") + PosBidi::isolateLtr(s("05-03-2025")), Qt::RightToLeft), s("05-03-2025 موي"));
    }
};

POS_TEST(TestPosBidiIsolate)
#include "test_pos_bidi_isolate.moc"
