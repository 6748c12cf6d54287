/*
 * Checks which direction marks are put around values and what order of characters then appears on
 * screen. Some tests compare the marked string itself with one built by hand; others run a
 * sentence through the visual order helper and compare the characters from left to right, so
 * right-to-left words appear reversed in the expected text. A walk over the marks confirms that
 * each isolate closes in its own paragraph. The last test lays out sentences without marks, to
 * show that the comparisons can fail.
 */
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "support/test_registry.h"
#include "support/visual_text.h"

#include <QtTest>

namespace {

QString bidiUtf8(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The first two marks open an isolate: one forces left-to-right, the other takes its direction
// from the first strong character inside. The third closes either kind.
const QChar kBidiTestLri(0x2066);
const QChar kBidiTestFsi(0x2068);
const QChar kBidiTestPdi(0x2069);

// Builds the expected text without calling PosBidi, so an error there cannot hide in both sides of
// a comparison. It wraps an empty value too, which is why the "empty" row expects a bare QString()
// instead.
QString bidiTestLtr(const QString &v)
{
    return kBidiTestLri + v + kBidiTestPdi;
}

QString bidiTestFsi(const QString &v)
{
    return kBidiTestFsi + v + kBidiTestPdi;
}

// Where an isolate of the text is not closed within its own paragraph (a PDI with no opener, or an
// opener still open at the paragraph's end), with the paragraph; empty when every one is.
QString bidiUnpairedIsolate(const QString &text)
{
    // Counts the isolates open in the current paragraph. It is 0 at the start of each one, since
    // anything else ends the function at the break.
    int depth = 0;
    qsizetype start = 0;
    // Goes one step past the last character so that the final paragraph, which has no break after
    // it, gets the same check. The size test comes first in the condition below and keeps at()
    // within range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Direction class B marks the characters that end a paragraph. For CR LF the walk sees an
        // empty paragraph between the two, which passes with a depth of 0.
        if (i == text.size() || text.at(i).direction() == QChar::DirB) {
            if (depth != 0)
                return QStringLiteral("open at the end of paragraph \"%1\"").arg(text.mid(start, i - start));
            start = i + 1;
            continue;
        }
        // For an opener, "12", a line feed and then a closer, the depth is 1 at the line feed, so
        // the first paragraph is reported. A closer that comes first takes the depth to -1 and is
        // reported at once.
        const char16_t c = text.at(i).unicode();
        if (c == 0x2066 || c == 0x2067 || c == 0x2068)
            ++depth;
        else if (c == 0x2069 && --depth < 0)
            return QStringLiteral("an end with no opener in \"%1\"").arg(text.mid(start));
    }
    return QString();
}

} // namespace

using PosTestVisual::visualOrder;

// Values put into sentences of the other direction: the marks chosen, and what Qt's text layout
// makes of the result.
class TestPosBidiIsolate : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a value and the result expected from isolate() and from isolateLtr(). The
    // first chooses its mark by the letters in the value; the second uses the left-to-right mark
    // even around Arabic.
    void choosesTheIsolateByTheValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("isolated");
        QTest::addColumn<QString>("isolatedLtr");
        QTest::newRow("date") << bidiUtf8("05-03-2025") << bidiTestLtr(bidiUtf8("05-03-2025")) << bidiTestLtr(bidiUtf8("05-03-2025"));
        QTest::newRow("latin name") << bidiUtf8("Pepsi") << bidiTestLtr(bidiUtf8("Pepsi")) << bidiTestLtr(bidiUtf8("Pepsi"));
        QTest::newRow("arabic name") << bidiUtf8("كباب") << bidiTestFsi(bidiUtf8("كباب")) << bidiTestLtr(bidiUtf8("كباب"));
        // One Arabic word is enough for the first-strong mark, even after a Latin start. Such an
        // isolate still runs left to right, because its first strong letter is the P.
        QTest::newRow("latin then arabic") << bidiUtf8("Pepsi بيبسي") << bidiTestFsi(bidiUtf8("Pepsi بيبسي")) << bidiTestLtr(bidiUtf8("Pepsi بيبسي"));
        QTest::newRow("persian") << bidiUtf8("میز ۵") << bidiTestFsi(bidiUtf8("میز ۵")) << bidiTestLtr(bidiUtf8("میز ۵"));
        QTest::newRow("empty stays empty") << QString() << QString() << QString();
        // A value that is wholly one left-to-right isolate comes back unchanged from both
        // functions, so isolating twice adds nothing.
        QTest::newRow("already isolated") << bidiTestLtr(bidiUtf8("12")) << bidiTestLtr(bidiUtf8("12")) << bidiTestLtr(bidiUtf8("12"));
        // Only isolate() accepts this pair as it is. For isolateLtr() the inner direction is not
        // guaranteed to be left-to-right, so a second pair goes around the first.
        QTest::newRow("already first-strong") << bidiTestFsi(bidiUtf8("كباب")) << bidiTestFsi(bidiUtf8("كباب")) << bidiTestLtr(bidiTestFsi(bidiUtf8("كباب")));
        // Two isolates side by side are not one whole isolate.
        QTest::newRow("two isolates") << bidiTestLtr(bidiUtf8("1")) + bidiUtf8(" ") + bidiTestLtr(bidiUtf8("2")) << bidiTestLtr(bidiTestLtr(bidiUtf8("1")) + bidiUtf8(" ") + bidiTestLtr(bidiUtf8("2")))
                                      << bidiTestLtr(bidiTestLtr(bidiUtf8("1")) + bidiUtf8(" ") + bidiTestLtr(bidiUtf8("2")));
        // A line break ends any open isolate, so each line gets its own pair, with the mark chosen
        // line by line: first-strong for the Arabic word, left-to-right for "12".
        QTest::newRow("line by line") << bidiUtf8("كباب\n12") << bidiTestFsi(bidiUtf8("كباب")) + bidiUtf8("\n") + bidiTestLtr(bidiUtf8("12"))
                                      << bidiTestLtr(bidiUtf8("كباب")) + bidiUtf8("\n") + bidiTestLtr(bidiUtf8("12"));
        // The empty middle line gets no marks, and both breaks stay where they were.
        QTest::newRow("empty line kept") << bidiUtf8("a\n\nb") << bidiTestLtr(bidiUtf8("a")) + bidiUtf8("\n\n") + bidiTestLtr(bidiUtf8("b"))
                                         << bidiTestLtr(bidiUtf8("a")) + bidiUtf8("\n\n") + bidiTestLtr(bidiUtf8("b"));
    }
    void choosesTheIsolateByTheValue()
    {
        QFETCH(QString, value);
        // QTEST compares with the named column of the current row, so that column needs no fetch
        // of its own.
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
        const QString date = bidiUtf8("05-03-2025");
        const QString phone = bidiUtf8("+964 770 123 4567");
        const QString kebab = bidiUtf8("كباب");
        // In the three right-to-left languages only the inserted values are looked for, so the
        // wording of the translations may change without breaking these rows.
        for (const auto &[name, l10n] : {std::pair{"ar", ar}, std::pair{"ku", ku}, std::pair{"fa", fa}}) {
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" day")))
                << l10n.t(bidiUtf8("reports.dayOne"), {{bidiUtf8("date"), date}}) << Qt::RightToLeft << QStringList{date};
            // The later date is listed first: the sentence is read from the right, so the end of
            // the range lies further left. Each date must still read 05-03-2025 and not have its
            // parts swapped.
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" range")))
                << l10n.t(bidiUtf8("reports.dateRange"), {{bidiUtf8("from"), date}, {bidiUtf8("to"), bidiUtf8("07-03-2025")}}) << Qt::RightToLeft
                << QStringList{bidiUtf8("07-03-2025"), date};
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" phone")))
                << l10n.t(bidiUtf8("orders.orderMeta"), {{bidiUtf8("phone"), phone}, {bidiUtf8("n"), 3}}) << Qt::RightToLeft
                << QStringList{phone};
            // No values are passed here, so the date belongs to the translated text and has to
            // keep its order there as well.
            QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(" date hint")))
                << l10n.t(bidiUtf8("reports.dateFormatHint")) << Qt::RightToLeft << QStringList{bidiUtf8("01-01-2026")};
        }
        // The name comes out reversed, as its letters run from the right, but the weight has to
        // stay after it. Without an isolate the 1.5 would be pulled to the left of the name.
        QTest::newRow("en arabic name then weight")
            << en.t(bidiUtf8("order.weightBarcodeAdded"), {{bidiUtf8("name"), kebab}, {bidiUtf8("kg"), bidiUtf8("1.5")}}) << Qt::LeftToRight
            << QStringList{bidiUtf8("Added "), bidiUtf8("بابك"), bidiUtf8(" — 1.5 kg")};
        QTest::newRow("tr arabic name then weight")
            << tr.t(bidiUtf8("order.weightBarcodeAdded"), {{bidiUtf8("name"), kebab}, {bidiUtf8("kg"), bidiUtf8("1.5")}}) << Qt::LeftToRight
            << QStringList{bidiUtf8("بابك"), bidiUtf8(" eklendi — 1.5 kg")};
        QTest::newRow("en phone and count")
            << en.t(bidiUtf8("orders.orderMeta"), {{bidiUtf8("phone"), phone}, {bidiUtf8("n"), 3}}) << Qt::LeftToRight
            << QStringList{phone + bidiUtf8(" · 3 items")};
        // Only the unit is reversed. The minus sign must stay in front of 12,500 and the unit
        // behind it.
        QTest::newRow("en amount with arabic unit")
            << en.t(bidiUtf8("order.totalLine"), {{bidiUtf8("amount"), bidiUtf8("−12,500")}, {bidiUtf8("unit"), bidiUtf8("د.ع")}}) << Qt::LeftToRight
            << QStringList{bidiUtf8("Total: −12,500 "), bidiUtf8("ع.د")};
    }
    void valuesKeepTheirOrderOnScreen()
    {
        QFETCH(QString, shown);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QStringList, inVisualOrder);
        const QString visual = visualOrder(shown, direction);
        // Each search starts where the last match ended, so the parts must appear in the listed
        // order without overlapping, though other text may stand between them. For a range, the
        // second date is sought from the character after the first.
        qsizetype from = 0;
        for (const QString &part : inVisualOrder) {
            const qsizetype at = visual.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"") + part + QStringLiteral("\" not in order in \"") + visual
                                         + QStringLiteral("\"")));
            from = at + part.size();
        }
    }

    // Amounts with their currency inside a page of either direction, as the screen shows them.
    void amountsKeepSignAndCurrency_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("before"); // text of the page before the amount
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("visual");
        // Read from the right: page text, figure, currency. The currency is therefore leftmost,
        // while the minus stays to the left of its digits.
        QTest::newRow("rtl negative") << bidiUtf8("-5,000") << bidiUtf8("د.ع") << Qt::RightToLeft << bidiUtf8("الباقي ")
                                      << QString() << bidiUtf8("ع.د -5,000 يقابلا");
        QTest::newRow("rtl positive") << bidiUtf8("12,375") << bidiUtf8("د.ع") << Qt::RightToLeft << bidiUtf8("المجموع ")
                                      << bidiUtf8(" · 3 أصناف") << bidiUtf8("فانصأ 3 · ع.د 12,375 عومجملا");
        // Even a currency in Latin letters goes to the left of the figure on a right-to-left page.
        // One left-to-right isolate around both would show "-12.50 USD" instead.
        QTest::newRow("rtl dollars") << bidiUtf8("-12.50") << bidiUtf8("USD") << Qt::RightToLeft << bidiUtf8("الباقي ")
                                     << QString() << bidiUtf8("USD -12.50 يقابلا");
        QTest::newRow("ltr arabic unit") << bidiUtf8("12,375") << bidiUtf8("د.ع") << Qt::LeftToRight << bidiUtf8("Total ")
                                         << bidiUtf8(" · 3 items") << bidiUtf8("Total 12,375 ع.د · 3 items");
        QTest::newRow("ltr negative") << bidiUtf8("-5,000") << bidiUtf8("د.ع") << Qt::LeftToRight << bidiUtf8("Change ")
                                      << QString() << bidiUtf8("Change -5,000 ع.د");
        // With no currency the blank that would separate it is left out too; the visual text
        // begins directly with the figure.
        QTest::newRow("no currency") << bidiUtf8("-5,000") << QString() << Qt::RightToLeft << bidiUtf8("الباقي ")
                                     << QString() << bidiUtf8("-5,000 يقابلا");
    }
    void amountsKeepSignAndCurrency()
    {
        QFETCH(QString, figure);
        QFETCH(QString, currency);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, visual);
        const QString amount = PosBidi::isolateAmount(figure, currency, direction);
        // Compares the whole line, so a stray blank or a mark that moves the neighbouring page
        // text fails as well. The control after it applies to the rows "rtl negative" and "rtl
        // dollars", where a bare minus would take the direction of the page and land to the right
        // of the digits.
        QCOMPARE(visualOrder(before + amount + after, direction), visual);
        // Unisolated, the same sentence would scramble.
        if (direction == Qt::RightToLeft && !currency.isEmpty() && figure.startsWith(QLatin1Char('-')))
            QVERIFY(visualOrder(before + figure + QLatin1Char(' ') + currency + after, direction) != visual);
    }

    // Whatever paragraph breaks an amount line holds, each isolate it adds ends in the paragraph
    // it began in (an isolate left open is closed by the break, and its end is left over in the
    // next paragraph); and an isolate pair the line holds already is never cut at its blanks or
    // separators.
    void anAmountLineKeepsItsIsolatesPaired_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("expected"); // null: only that its isolates are paired
        const QString dinar = bidiUtf8("د.ع");
        // Seven characters that end a paragraph in the bidi algorithm, the same class at which
        // bidiUnpairedIsolate() ends one. With two directions and three places in the line they
        // make 42 rows.
        const struct
        {
            const char *name;
            char16_t code;
        } breaks[] = {{"LF", 0x000A},  {"CR", 0x000D},   {"U+001C", 0x001C}, {"U+001D", 0x001D},
                      {"U+001E", 0x001E}, {"U+0085", 0x0085}, {"U+2029", 0x2029}};
        for (const auto &b : breaks) {
            const QString br(QChar(b.code));
            for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
                const char *dir = direction == Qt::RightToLeft ? "rtl" : "ltr";
                // The break comes before the first blank, so the figure itself is split over two
                // paragraphs. The next two rows move it behind the unit and then behind the
                // separator.
                QTest::addRow("%s in the figure, %s", b.name, dir)
                    << QStringLiteral("12,500") + br + QStringLiteral("5 ") + dinar << direction << QString();
                QTest::addRow("%s in the unit, %s", b.name, dir)
                    << QStringLiteral("12,500 ") + dinar + br + QStringLiteral("20") << direction << QString();
                QTest::addRow("%s in the second part, %s", b.name, dir)
                    << QStringLiteral("12,500 ") + dinar + QStringLiteral(" · €20") + br + QStringLiteral("5") << direction << QString();
            }
        }
        // The two characters stay together between the isolates; neither is wrapped, and no empty
        // pair appears between them.
        QTest::newRow("CR LF, ltr") << QStringLiteral("12,500 ") + dinar + QStringLiteral("\r\n€20") << Qt::LeftToRight
                                    << bidiTestLtr(QStringLiteral("12,500 ") + dinar) + QStringLiteral("\r\n") + bidiTestLtr(QStringLiteral("€20"));
        // Holds a blank of its own, so the first blank of the lines below lies inside an isolate
        // and must not be taken for the one between figure and unit.
        const QString pair = bidiTestLtr(QStringLiteral("1 000"));
        // On a right-to-left page the line comes back unchanged: the figure already has its pair,
        // and the unit gets none.
        QTest::newRow("pair across the first blank, rtl") << pair + QLatin1Char(' ') + dinar << Qt::RightToLeft
                                                          << pair + QLatin1Char(' ') + dinar;
        // On a left-to-right page one pair encloses figure and unit together, with the existing
        // pair nested inside it.
        QTest::newRow("pair across the first blank, ltr") << pair + QLatin1Char(' ') + dinar << Qt::LeftToRight
                                                          << bidiTestLtr(pair + QLatin1Char(' ') + dinar);
        // The first separator lies inside the existing pair and does not divide the line; the
        // second one does. This gives two isolates, with the separator between them left unmarked.
        QTest::newRow("pair across a separator, rtl")
            << bidiTestFsi(bidiUtf8("نقد · 5")) + QStringLiteral(" · €20") << Qt::RightToLeft
            << bidiTestLtr(bidiTestFsi(bidiUtf8("نقد · 5"))) + QStringLiteral(" · ") + bidiTestLtr(QStringLiteral("€20"));
    }
    void anAmountLineKeepsItsIsolatesPaired()
    {
        QFETCH(QString, line);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, expected);
        const QString isolated = PosBidi::isolateAmountLine(line, direction);
        // Checked for all rows, including those with an exact expected text. The returned
        // description becomes the failure message.
        const QString unpaired = bidiUnpairedIsolate(isolated);
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
        // Null, not merely empty, selects the weaker check. It strips only the left-to-right
        // opener and the closer, so an added first-strong mark would remain and fail the
        // comparison.
        if (!expected.isNull()) {
            QCOMPARE(isolated, expected);
        } else {
            // Only marks are added: the line itself is all there, in its order.
            QCOMPARE(QString(isolated).remove(QChar(0x2066)).remove(QChar(0x2069)), line);
        }
    }

    // The same sentences without isolates show the faults the isolates mend, so the checks above can
    // tell them apart.
    void withoutIsolatesTheValuesAreReordered()
    {
        // After Arabic letters the hyphens no longer hold the number groups together. The groups
        // are laid out from right to left while each keeps its digits, which turns 05-03-2025 into
        // 2025-03-05.
        QCOMPARE(visualOrder(bidiUtf8("يوم 05-03-2025"), Qt::RightToLeft), bidiUtf8("2025-03-05 موي"));
        QVERIFY(!visualOrder(bidiUtf8("Added كباب — 1.5 kg"), Qt::LeftToRight).contains(bidiUtf8("— 1.5 kg")));
        // The blanks in the phone number take the direction of the page, so its groups run from
        // right to left and the number is no longer found in one piece.
        QVERIFY(!visualOrder(bidiUtf8("+964 770 123 4567 · 3 صنف"), Qt::RightToLeft).contains(bidiUtf8("+964 770 123 4567")));
        // The same sentence as the first check, now with the date isolated: the word stays on the
        // right and the date reads correctly, so the mark alone makes the difference.
        QCOMPARE(visualOrder(bidiUtf8("يوم ") + PosBidi::isolateLtr(bidiUtf8("05-03-2025")), Qt::RightToLeft), bidiUtf8("05-03-2025 موي"));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
POS_TEST(TestPosBidiIsolate)
#include "test_pos_bidi_isolate.moc"
