#include "l10n_fixtures.h"
#include "support/test_registry.h"

#include <QHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Column order of the glossary, as in the rows: Arabic, Kurdish, English, Persian, Turkish.
constexpr std::size_t kGlossaryEnglish = 2;

// Case folding that treats the Turkish dotted capital I as i, so "İşlemde" matches "işlemde".
QString foldGlossaryText(QString text)
{
    return text.replace(QChar(0x0130), QLatin1Char('i')).toLower();
}

// One word of the glossary as a pattern over folded text: whole word, "…" for any ending, and in
// Arabic the attached article or conjunction in front.
QRegularExpression glossaryWordPattern(QString word, std::size_t column)
{
    const bool openEnd = word.endsWith(QChar(0x2026));
    if (openEnd)
        word.chop(1);
    const QString proclitics = column == 0 ? QStringLiteral("(?:ال|وال|بال|لل|و|ب|ل)?") : QString();
    const QString pattern = QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_\\x{200C}])") + proclitics
        + QRegularExpression::escape(foldGlossaryText(word)) + (openEnd ? QString() : QStringLiteral("(?![\\p{L}\\p{M}\\p{N}_])"));
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

struct GlossaryWords
{
    QList<QRegularExpression> chosen;
    QStringList chosenWords;
    QList<std::pair<QString, QRegularExpression>> notInConcept; // ruled out where the concept is named
    QList<std::pair<QString, QRegularExpression>> never;        // ruled out in every written row
    QList<std::pair<QString, QRegularExpression>> wrong;        // ruled out in every row, fixed ones too
    QList<std::pair<QString, QRegularExpression>> misread;      // ruled out where the concept is named, fixed rows too
};

struct GlossaryConcept
{
    QString name;
    std::array<GlossaryWords, 5> words;
};

// "chosen, chosen; not: a, b; never: c"
GlossaryWords parseGlossaryCell(const QString &cell, std::size_t column)
{
    GlossaryWords w;
    const QStringList parts = cell.split(QLatin1Char(';'));
    const auto words = [](const QString &list) {
        QStringList out;
        for (const QString &word : list.split(QLatin1Char(',')))
            if (!word.trimmed().isEmpty())
                out << word.trimmed();
        return out;
    };
    for (const QString &word : words(parts.value(0))) {
        w.chosenWords << word;
        w.chosen << glossaryWordPattern(word, column);
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString label = parts[i].section(QLatin1Char(':'), 0, 0).trimmed();
        auto &target = label == QLatin1String("never")     ? w.never
                       : label == QLatin1String("wrong")   ? w.wrong
                       : label == QLatin1String("misread") ? w.misread
                                                           : w.notInConcept;
        if (label != QLatin1String("never") && label != QLatin1String("not") && label != QLatin1String("wrong")
            && label != QLatin1String("misread"))
            qFatal("glossary: unknown label %s", qPrintable(label));
        for (const QString &word : words(parts[i].section(QLatin1Char(':'), 1)))
            target.append({word, glossaryWordPattern(word, column)});
    }
    return w;
}

QList<GlossaryConcept> readGlossary()
{
    QList<GlossaryConcept> concepts;
    for (const QByteArray &raw : l10nfix::readResource(QStringLiteral(":/l10n/glossary.md")).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("| ")) || line.startsWith(QLatin1String("| concept")))
            continue;
        const QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        if (cells.size() != 6)
            qFatal("glossary: a row needs a concept and five languages: %s", qPrintable(line));
        GlossaryConcept c{cells[0].trimmed(), {}};
        for (std::size_t i = 0; i < 5; ++i)
            c.words[i] = parseGlossaryCell(cells[qsizetype(i) + 1].trimmed(), i);
        concepts << c;
    }
    return concepts;
}

bool glossaryMatches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(foldGlossaryText(text)).hasMatch();
}

// A row names the concept when its English text uses any English word of the concept.
bool glossaryNamesConcept(const GlossaryConcept &c, const l10nfix::Row &row)
{
    const GlossaryWords &en = c.words[kGlossaryEnglish];
    for (const auto &p : en.chosen)
        if (glossaryMatches(p, row.texts[kGlossaryEnglish]))
            return true;
    for (const auto &list : {en.notInConcept, en.never})
        for (const auto &[word, p] : list)
            if (glossaryMatches(p, row.texts[kGlossaryEnglish]))
                return true;
    return false;
}

// Every ruled-out variant that the row uses, as "key ar: word (concept)".
QStringList glossaryViolations(const QList<GlossaryConcept> &concepts, const l10nfix::Row &row)
{
    QStringList found;
    for (const GlossaryConcept &c : concepts) {
        const bool named = glossaryNamesConcept(c, row);
        for (std::size_t i = 0; i < 5; ++i) {
            const GlossaryWords &w = c.words[i];
            const auto check = [&](const QList<std::pair<QString, QRegularExpression>> &list) {
                for (const auto &[word, p] : list)
                    if (glossaryMatches(p, row.texts[i]))
                        found << row.key + QLatin1Char(' ') + QLatin1String(l10nfix::kColumnNames[i]) + QStringLiteral(": ") + word
                                     + QStringLiteral(" (") + c.name + QLatin1Char(')');
            };
            check(w.never);
            check(w.wrong);
            if (named) {
                check(w.notInConcept);
                check(w.misread);
            }
        }
    }
    return found;
}

// Every word of another meaning that the row uses, fixed rows included: a wrong word anywhere, a
// misread one where the row names its concept.
QStringList glossaryWrongWords(const QList<GlossaryConcept> &concepts, const l10nfix::Row &row)
{
    QStringList found;
    for (const GlossaryConcept &c : concepts) {
        const bool named = glossaryNamesConcept(c, row);
        for (std::size_t i = 0; i < 5; ++i) {
            QList<std::pair<QString, QRegularExpression>> words = c.words[i].wrong;
            if (named)
                words += c.words[i].misread;
            for (const auto &[word, p] : words)
                if (glossaryMatches(p, row.texts[i]))
                    found << row.key + QLatin1Char(' ') + QLatin1String(l10nfix::kColumnNames[i]) + QStringLiteral(": ") + word
                                 + QStringLiteral(" (") + c.name + QLatin1Char(')');
        }
    }
    return found;
}

// The rows written here: every row that is not one of the fixed rows, word for word.
QList<l10nfix::Row> glossaryWrittenRows()
{
    QHash<QString, QList<l10nfix::Texts>> fixed;
    for (const l10nfix::Row &row : l10nfix::givenRows())
        fixed[row.key] << row.texts;
    QList<l10nfix::Row> written;
    for (const l10nfix::Row &row : l10nfix::tableRows())
        if (!fixed.value(row.key).contains(row.texts))
            written << row;
    return written;
}

l10nfix::Row glossaryRow(const char *key, const char *ar, const char *ku, const char *en, const char *fa, const char *tr)
{
    const auto utf8 = [](const char *t) { return QString::fromUtf8(t); };
    return l10nfix::Row{utf8(key), {utf8(ar), utf8(ku), utf8(en), utf8(fa), utf8(tr)}};
}

} // namespace

Q_DECLARE_METATYPE(l10nfix::Row)

// One word per concept and language, as the glossary beside the string tables fixes it.
class TestPosStringsGlossary : public QObject
{
    Q_OBJECT

private slots:
    void glossaryNamesEveryConceptInFiveLanguages()
    {
        const QList<GlossaryConcept> concepts = readGlossary();
        QVERIFY(concepts.size() >= 14);
        QStringList names;
        for (const GlossaryConcept &c : concepts) {
            names << c.name;
            for (std::size_t i = 0; i < 5; ++i)
                QVERIFY2(!c.words[i].chosen.isEmpty(), qPrintable(c.name + QLatin1Char(' ') + QLatin1String(l10nfix::kColumnNames[i])));
        }
        for (const char *required : {"table", "order", "item", "receipt", "settle", "cash", "cash drawer", "debt",
                                     "restaurant", "service tax", "state tax", "menu", "kitchen ticket", "app"})
            QVERIFY2(names.contains(QLatin1String(required)), required);
    }

    // A chosen word that no row uses is a slip in the glossary, not a choice.
    void everyChosenWordIsInTheTable()
    {
        const QList<l10nfix::Row> rows = l10nfix::tableRows();
        for (const GlossaryConcept &c : readGlossary()) {
            for (std::size_t i = 0; i < 5; ++i) {
                const GlossaryWords &w = c.words[i];
                for (qsizetype k = 0; k < w.chosen.size(); ++k) {
                    const bool used = std::any_of(rows.cbegin(), rows.cend(),
                                                  [&](const l10nfix::Row &r) { return glossaryMatches(w.chosen[k], r.texts[i]); });
                    QVERIFY2(used, qPrintable(c.name + QLatin1Char(' ') + QLatin1String(l10nfix::kColumnNames[i]) + QStringLiteral(": ")
                                              + w.chosenWords[k]));
                }
            }
        }
    }

    void noWrittenRowUsesARuledOutVariant()
    {
        const QList<GlossaryConcept> concepts = readGlossary();
        const QList<l10nfix::Row> written = glossaryWrittenRows();
        QCOMPARE(written.size(), 847 - 155);
        QStringList found;
        for (const l10nfix::Row &r : written)
            found << glossaryViolations(concepts, r);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A word that means something else (the Persian class for an item, accounting for settling)
    // is mended wherever it stood, in the rows fixed word for word too.
    void noRowUsesAWordOfAnotherMeaning()
    {
        const QList<GlossaryConcept> concepts = readGlossary();
        QStringList found;
        for (const l10nfix::Row &r : l10nfix::tableRows())
            found << glossaryWrongWords(concepts, r);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QCOMPARE(glossaryWrongWords(concepts, glossaryRow("order.itemsCount", "{n} صنف", "{n} خواردن", "{n} items", "کلاس {n}",
                                                          "{n} ürün")),
                 QStringList{QStringLiteral("order.itemsCount fa: کلاس (item)")});
        QCOMPARE(glossaryWrongWords(concepts, glossaryRow("order.settle", "محاسبة", "ژمێریاری", "Settle", "حسابداری", "Hesapla")),
                 QStringList{QStringLiteral("order.settle fa: حسابداری (settle)")});
    }

    // The fixed rows as they were given, whose words a cashier reads as something else: the Persian
    // due date for the amount due and for debt invoices, the Turkish debt for the amount due of a
    // cash bill, attention for a note, "was rejected" over a rejection not yet made. Each is caught,
    // and the mended row it stands for is clean.
    void catchesTheMisreadWordsOfTheFixedRows_data()
    {
        QTest::addColumn<l10nfix::Row>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian due date for the amount due")
            << glossaryRow("order.amountDueLine", "المستحق: {amount} {unit}", "پێویست: {amount} {unit}", "Due: {amount} {unit}",
                           "سررسید: {amount} {unit}", "Ödenecek: {amount} {unit}")
            << "fa: سررسید";
        QTest::newRow("persian due date for the amount due, as a caption")
            << glossaryRow("order.amountDueLabel", "المستحق ({label})", "پێویست ({label})", "Due ({label})", "سررسید ({label})",
                           "Ödenecek ({label})")
            << "fa: سررسید";
        QTest::newRow("persian due date for closing on a debt account")
            << glossaryRow("order.settleDebtLine", "إغلاق على الذمة: {name}", "داخستن بە قەرز: {name}", "Debt close: {name}",
                           "سررسید پایانی: {name}", "Borç hesabına: {name}")
            << "fa: سررسید";
        QTest::newRow("persian due date for debt invoices")
            << glossaryRow("debts.invoicesOnDebt", "{n} فاتورة على الذمة", "{n} پسوولەی قەرز", "{n} debt invoices", "{n} سررسید فاکتور",
                           "{n} borç faturası")
            << "fa: سررسید";
        QTest::newRow("turkish debt for the amount due")
            << glossaryRow("order.amountDueLine", "المستحق: {amount} {unit}", "پێویست: {amount} {unit}", "Due: {amount} {unit}",
                           "قابل پرداخت: {amount} {unit}", "Borç: {amount} {unit}")
            << "tr: borç…";
        QTest::newRow("turkish debt for the amount due, as a caption")
            << glossaryRow("order.amountDueLabel", "المستحق ({label})", "پێویست ({label})", "Due ({label})", "قابل پرداخت ({label})",
                           "Borç ({label})")
            << "tr: borç…";
        QTest::newRow("turkish debt for nothing due on a free bill")
            << glossaryRow("order.hospitalityValueLine", "ضيافة على المطعم\nالقيمة: {gross} {unit}\nالمستحق للدفع: 0",
                           "میوانداری\nنرخ: {gross} {unit}\nپێویست: 0", "Complimentary\nValue: {gross} {unit}\nDue: 0",
                           "مهمان نوازی در رستوران\nمقدار: {gross} {unit}\nقابل پرداخت: 0", "İkram\nTutar: {gross} {unit}\nBorç: 0")
            << "tr: borç…";
        QTest::newRow("persian attention as a note's title")
            << glossaryRow("note.titleItem", "ملاحظة: {name}", "تێبینی: {name}", "Note: {name}", "توجه: {name}", "Not: {name}")
            << "fa: توجه";
        QTest::newRow("persian rejected over a rejection not yet made")
            << glossaryRow("orders.rejectTitle", "رفض الطلب {id}", "ڕەتکردنەوەی {id}", "Reject order {id}", "درخواست رد شد {id}",
                           "Siparişi reddet {id}")
            << "fa: رد شد";
    }
    void catchesTheMisreadWordsOfTheFixedRows()
    {
        QFETCH(l10nfix::Row, given);
        QFETCH(QString, expected);
        const QList<GlossaryConcept> concepts = readGlossary();
        const QStringList found = glossaryWrongWords(concepts, given);
        QVERIFY2(found.size() == 1 && found.first().contains(expected), qPrintable(found.join(QStringLiteral(" | "))));
        const QList<l10nfix::Row> table = l10nfix::tableRows();
        const auto mended = std::find_if(table.cbegin(), table.cend(), [&](const l10nfix::Row &r) { return r.key == given.key; });
        QVERIFY(mended != table.cend());
        QVERIFY2(glossaryWrongWords(concepts, *mended).isEmpty(), qPrintable(glossaryWrongWords(concepts, *mended).join(QStringLiteral(" | "))));
    }

    // A word right elsewhere stays right there: the Turkish debt in a debt's own rows, the
    // Persian "rejected" as an order's status.
    void misreadWordsStandWhereTheyMeanWhatTheySay()
    {
        const QList<GlossaryConcept> concepts = readGlossary();
        QVERIFY(glossaryWrongWords(concepts, glossaryRow("order.debt", "على الذمة", "قەرز", "Debt", "بدهی", "Borç")).isEmpty());
        QVERIFY(glossaryWrongWords(concepts, glossaryRow("orders.status.rejected", "مرفوض", "ڕەتکراوە", "Rejected", "رد شد", "Reddedildi"))
                    .isEmpty());
    }

    // Persian is written with spaces where a zero-width non-joiner could stand ("می شود"), as in
    // the fixed rows.
    void persianIsWrittenWithSpaces()
    {
        for (const l10nfix::Row &r : glossaryWrittenRows())
            QVERIFY2(!r.texts[3].contains(QChar(0x200C)), qPrintable(r.key + QStringLiteral(": ") + r.texts[3]));
    }

    // Rows as earlier versions of the table had them: each one is caught.
    void catchesTheSplitsItRulesOut_data()
    {
        QTest::addColumn<l10nfix::Row>("faulty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kurdish restaurant as kitchen")
            << glossaryRow("activation.restaurantSlug", "رمز المطعم", "کۆدی چێشتخانە", "Restaurant code", "کد رستوران", "Restoran kodu")
            << "ku: چێشتخانە…";
        QTest::newRow("kurdish cash") << glossaryRow("order.cash", "نقدي", "نەقد", "Cash", "نقدی", "Nakit") << "ku: نەقد";
        QTest::newRow("kurdish drawer") << glossaryRow("order.drawer", "فتح الدرج", "کردنەوەی قاسە", "Open drawer", "باز کردن کشو", "Çekmeceyi aç")
                                        << "ku: قاسە…";
        QTest::newRow("persian order") << glossaryRow("order.addToOrder", "إضافة للطلب", "زیادکردن بۆ داواکاری", "Add to order",
                                              "افزودن به سفارش", "Siparişe ekle")
                                       << "fa: سفارش…";
        QTest::newRow("persian debt") << glossaryRow("order.debt", "على الذمة", "قەرز", "Debt", "نسیه", "Borç") << "fa: نسیه…";
        QTest::newRow("persian ticket") << glossaryRow("order.voidKitchenWarning", "ستُطبع تذكرة إلغاء للمطبخ", "تیکەت", "A void ticket",
                                               "برگه لغو", "iptal fişi")
                                        << "fa: برگه…";
        QTest::newRow("turkish service tax") << glossaryRow("settings.taxService", "ضريبة الخدمة", "باجی خزمەتگوزاری", "Service tax",
                                                    "مالیات خدمات", "Servis ücreti")
                                             << "tr: servis ücreti";
        QTest::newRow("turkish due as debt") << glossaryRow("order.amountReceivedLow", "أقل من المستحق", "کەمترە", "Amount received is less than due",
                                                    "کمتر از مبلغ قابل پرداخت", "Alınan tutar borçtan az")
                                             << "tr: borç…";
        QTest::newRow("turkish preparing as in progress")
            << glossaryRow("orders.status.preparing", "قيد التحضير", "ئامادە دەکرێت", "Preparing", "در حال آماده سازی", "Hazırlanıyor")
            << "tr: hazırlanıyor";
        QTest::newRow("arabic receipt as invoice") << glossaryRow("order.receiptSent", "تم إرسال الفاتورة للطباعة", "پسوولە نێردرا",
                                                          "Receipt sent to printer", "رسید ارسال شد", "Fiş gönderildi")
                                                   << "ar: فاتورة";
        QTest::newRow("request read as an order") << glossaryRow("error.clientTitle", "فشل الطلب", "کردارەکە سەرکەوتوو نەبوو", "Request failed",
                                                         "عملیات ناموفق بود", "İstek başarısız")
                                                  << "ar: طلب";
    }
    void catchesTheSplitsItRulesOut()
    {
        QFETCH(l10nfix::Row, faulty);
        QFETCH(QString, expected);
        const QStringList found = glossaryViolations(readGlossary(), faulty);
        QVERIFY2(std::any_of(found.cbegin(), found.cend(), [&](const QString &f) { return f.contains(expected); }),
                 qPrintable(found.join(QStringLiteral(" | "))));
    }

    // The Arabic article in front of a ruled-out word counts; a longer word that merely starts like
    // it does not (the Kurdish cashier is not cash, the Arabic dinar is not a debt).
    void wordsMatchWhole()
    {
        const QList<GlossaryConcept> concepts = readGlossary();
        QVERIFY(glossaryViolations(concepts, glossaryRow("x", "إجمالي الديون", "-", "Total debt", "-", "-")).size() == 1);
        QVERIFY(glossaryViolations(concepts, glossaryRow("x", "دينار", "کاشێر", "Cash", "-", "-")).isEmpty());
    }
};

POS_TEST(TestPosStringsGlossary)
#include "test_strings_glossary.moc"
