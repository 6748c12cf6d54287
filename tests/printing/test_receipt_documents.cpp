// Whole receipts read back as a person checking the paper would (poppler), and receipts printed
// through a CUPS scheduler of the test's own, fetched from the stand-in.
#include "../services/services_fixture.h"
#include "core/pos_device_binding.h"
#include "core/pos_format_exception.h"
#include "core/pos_json_type_error.h"
#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_l10n.h"
#include "printing/output/pos_printer_cache.h"
#include "printing/layout/pos_pdf_layout_engine.h"
#include "printing/hostile_text.h"
#include "printing/pdf_probe.h"
#include "printing/print_ink_check.h"
#include "printing/print_test_support.h"
#include "printing/receipt/pos_receipt_data.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "printing/receipt_test_payloads.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_paper_length.h"
#include "printing/toolkit/pos_receipt_logo.h"
#include "printing/toolkit/pos_receipt_pdf_text.h"
#include "services/api/settings_api.h"
#include "standin/asset_files.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/private_cups.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QPrintDialog>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include <cmath>

namespace RT = ReceiptTestPayloads;

namespace {

constexpr int kReceiptSpoolWaitMs = 20000;

// Unbroken text of about `length` characters in the script.
QString receiptUnbroken(bool arabic, int length)
{
    const QString word = arabic ? QStringLiteral("شاورمادجاجعربيمعبطاطا") : QStringLiteral("Chickenshawarmaplatewithfries");
    return word.repeated(length / int(word.size()) + 1).left(length);
}

// A receipt from a careless or hostile server: a name of 200 and one of 300 unbroken characters,
// notes of 150, long captions and names, and amounts at the largest a restaurant is owed.
Json receiptHostile(bool arabic)
{
    Json payload = RT::whole(arabic);
    const auto text = [arabic](int length) { return receiptUnbroken(arabic, length).toStdString(); };
    Json &items = payload["order"]["items"];
    items[0]["name"] = text(200);
    items[0]["notes"] = text(150);
    items[1]["name"] = text(300);
    items.push_back(RT::line(arabic ? QStringLiteral("مشاوي") : QStringLiteral("Grill"), 1, 999999999999999.0, 999999999999999.0));
    payload["restaurant"]["name"] = text(120);
    payload["order"]["notes"] = text(150);
    Json &receipt = payload["receipt"];
    receipt["labels"]["final_total"] = text(60);
    receipt["labels"]["paid"] = text(40);
    receipt["cashier_name"] = text(80);
    receipt["table_label"] = text(60);
    receipt["service_type_label"] = text(90);
    receipt["subtotal"] = 1e15;
    receipt["total"] = 999999999999999.0;
    receipt["received_iqd"] = 1e15;
    return payload;
}

QByteArray receiptPdf(const Json &payload)
{
    return RT::layOut(payload)->toPdf();
}

} // namespace

class TestReceiptDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        loadPrintFonts();
    }

    // Rendered for a person to look at, and read back: what a cashier checks on the paper.
    void wholeReceiptsReadBack_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("paper");
        for (const int paper : {58, 80, 210})
            for (const bool arabic : {true, false})
                QTest::addRow("receipt-%s-%s", paper == 210 ? "a4" : qPrintable(QString::number(paper) + "mm"),
                              arabic ? "ar" : "en")
                    << arabic << paper;
    }

    void wholeReceiptsReadBack()
    {
        QFETCH(bool, arabic);
        QFETCH(int, paper);
        // A 58 mm roll is set smaller than the default 13 points, as a restaurant would.
        const QByteArray pdf =
            receiptPdf(RT::withLayout(RT::whole(arabic), {{"paper_mm", paper}, {"font_size_pt", paper == 58 ? 10 : 13}}));
        const QStringList pngs = PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200);
        // A roll is one page, and so is this four-line receipt on A4.
        QCOMPARE(pngs.size(), 1);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));

        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        const QStringList wanted =
            arabic ? QStringList{"مطعم فيلمورا", "شاورما", "بطاطا", "Pepsi", "ضيافة", "اجمالي الفاتورة",
                                 "ضريبة الدولة", "المجموع النهائي", "19,500", "20,000", "-1,500", "13.27", "د.ع",
                                 "قرب النافذة", "05-03-2025", "9:07", "1042", "أحمد", "علي"}
                   : QStringList{"Velmora Grill", "Chicken", "shawarma", "Kebab", "Pepsi", "Tea", "Free", "Subtotal",
                                 "State tax", "Service charge", "Total due", "19,500", "20,000", "-1,500", "13.27", "IQD",
                                 "By the window", "05-03-2025", "9:07", "1042", "Ahmed", "Ali", "Thank you"};
        for (const QString &w : wanted)
            QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" missing from:\n") + text));
        // The receipt's total (19,500) wins over the order's (21,000); the dinar line of the
        // other currencies is left out; the server's note entries are not the cashier's.
        QVERIFY(!text.contains(QStringLiteral("21,000")));
        QVERIFY(!text.contains(QStringLiteral("أرسل للمطبخ")) && !text.contains(QStringLiteral("sent")));
        if (!arabic) {
            QVERIFY2(!text.contains(QStringLiteral("د.ع")), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("ضريبة")));
        }
    }

    // Direction overrides in the server's texts are dropped before layout: the table, the phone, an
    // item and the currency print in their logical order, read back from the page.
    void serverTextPrintsInItsLogicalOrder_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("receipt-direction-controls-ar") << true;
        QTest::newRow("receipt-direction-controls-en") << false;
    }

    void serverTextPrintsInItsLogicalOrder()
    {
        QFETCH(bool, arabic);
        Json payload = RT::whole(arabic);
        payload["receipt"]["table_label"] = "\u202E12";
        payload["restaurant"]["phone"] = "\u202E0770 123 4567";
        payload["order"]["items"][0]["name"] = "\u202ETea 250";
        payload["order"]["items"][0]["notes"] = "\u2067\u202B0770 555\u2069";
        payload["receipt"]["currency_symbol"] = "\u202EUSD";
        payload["receipt"]["cashier_name"] = "\u2066\u2066Ali 9";
        const QByteArray pdf = receiptPdf(payload);
        const QString page = PdfProbe::text(pdf);
        const auto word = [&page](const QString &w) {
            return QRegularExpression(QStringLiteral("(?<![\\w,.])") + QRegularExpression::escape(w) + QStringLiteral("(?![\\w,.])"))
                .match(page)
                .hasMatch();
        };
        for (const QString &w : {QStringLiteral("12"), QStringLiteral("0770 123 4567"), QStringLiteral("Tea 250"),
                                 QStringLiteral("0770 555"), QStringLiteral("USD"), QStringLiteral("Ali 9")})
            QVERIFY2(word(w), qPrintable(w + QStringLiteral(" missing from:\n") + page));
        for (const QString &w : {QStringLiteral("21"), QStringLiteral("7654 321 0770"), QStringLiteral("052 aeT"),
                                 QStringLiteral("555 0770"), QStringLiteral("DSU")})
            QVERIFY2(!word(w), qPrintable(w + QStringLiteral(" reversed in:\n") + page));
        const QStringList pngs = PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));
    }

    // A closed isolate pair the owner typed around a bilingual header is kept: its halves print in
    // the order typed, read back from the page, on an Arabic receipt and an English one; an
    // override beside it is still dropped ("12", never "21").
    void aClosedIsolatePairKeepsAHeadersHalvesInOrder_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("receipt-isolated-header-ar") << true;
        QTest::newRow("receipt-isolated-header-en") << false;
    }

    void aClosedIsolatePairKeepsAHeadersHalvesInOrder()
    {
        QFETCH(bool, arabic);
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        Json payload = RT::whole(arabic);
        payload["restaurant"]["name"] = "\u2066Velmora Grill مطعم الريف\u2069";
        payload["receipt"]["table_label"] = "\u202E12";
        const QByteArray pdf = receiptPdf(payload);
        const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
        std::optional<PdfProbe::Word> latin;
        for (const PdfProbe::Word &w : words)
            if (!latin && w.text == QStringLiteral("Velmora"))
                latin = w;
        QVERIFY(latin);
        // Every Arabic glyph of the header's line stands after the Latin half, to its right.
        int arabicWords = 0;
        for (const PdfProbe::Word &w : words) {
            if (std::abs(w.box.center().y() - latin->box.center().y()) > latin->box.height() / 2
                || !PosReceiptPdfText::containsArabic(w.text))
                continue;
            ++arabicWords;
            QVERIFY2(w.box.left() > latin->box.right(), qPrintable(PdfProbe::normalized(w.text)));
        }
        QVERIFY(arabicWords >= 2);
        const QString page = PdfProbe::text(pdf);
        QVERIFY2(QRegularExpression(QStringLiteral("(?<![\\w,.])12(?![\\w,.])")).match(page).hasMatch(), qPrintable(page));
        QVERIFY2(!QRegularExpression(QStringLiteral("(?<![\\w,.])21(?![\\w,.])")).match(page).hasMatch(), qPrintable(page));
        qInfo().noquote() << "rendered"
                          << PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200).join(QLatin1Char(' '));
    }

    // A quantity is read as the order screen reads it: sent as text it counts; beyond what a till
    // holds it stops the build and names its key.
    void aQuantityIsReadAsOnTheOrderScreen()
    {
        Json payload = RT::whole(true);
        payload["order"]["items"][1]["qty"] = "2";
        QVERIFY(RT::layOut(payload)->laidOut().findText(QStringLiteral("2")));
        payload["order"]["items"][1]["qty"] = 9223372036854775807LL;
        try {
            RT::layOut(payload);
            QFAIL("the receipt was built");
        } catch (const PosJsonTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), QStringLiteral("qty"));
        }
    }

    // A quantity prints as the number it spells, in any script's digits; text that is no number
    // stops the build as a quantity no till holds does: a line never prints as 1 of something.
    void aQuantityThatIsNoNumber_data()
    {
        QTest::addColumn<Json>("qty");
        QTest::addColumn<QString>("printed"); // empty: the build is refused
        QTest::newRow("Arabic-Indic three") << Json("\u0663") << "3";
        QTest::newRow("Persian three") << Json("\u06F3") << "3";
        QTest::newRow("Arabic one and a half") << Json("\u0661\u066B\u0665") << "1.5";
        QTest::newRow("comma as the point") << Json("1,5") << "1.5";
        QTest::newRow("NaN") << Json("NaN") << "";
        QTest::newRow("hex") << Json("0x10") << "";
        QTest::newRow("with a unit") << Json("12kg") << "";
        QTest::newRow("empty text") << Json("") << "";
        QTest::newRow("boolean") << Json(true) << "";
        QTest::newRow("text 1e400") << Json("1e400") << "";
    }
    void aQuantityThatIsNoNumber()
    {
        QFETCH(Json, qty);
        QFETCH(QString, printed);
        Json payload = RT::whole(true);
        payload["order"]["items"][1]["qty"] = qty;
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
        if (printed.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosReceiptData::fromPayload(payload, now));
            return;
        }
        const PosReceiptData data = PosReceiptData::fromPayload(payload, now);
        QCOMPARE(PosReceiptData::quantityText(data.lines().at(1).qty), printed);
    }

    // The largest quantity a till holds stays inside its cell on every roll and in both scripts:
    // it is set smaller, never printed over the name or the price.
    void theLargestQuantityStaysInItsCell_data()
    {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<int>("paper");
        for (const int paper : {58, 80})
            for (const bool arabic : {true, false})
                QTest::addRow("receipt-big-qty-%dmm-%s", paper, arabic ? "ar" : "en") << arabic << paper;
    }
    void theLargestQuantityStaysInItsCell()
    {
        QFETCH(bool, arabic);
        QFETCH(int, paper);
        Json payload = RT::withLayout(RT::whole(arabic), {{"paper_mm", paper}});
        payload["order"]["items"][0]["qty"] = 9007199254740992.0;
        const std::unique_ptr<PosPdfDocument> doc = RT::layOut(payload);
        const PosPdfLaidOut &root = doc->laidOut();
        const PosPdfLaidOut *qty = root.findText(QStringLiteral("9007199254740992"));
        QVERIFY(qty);
        // Sixteen digits fit the 80 mm quantity column on one line; the 58 mm one is too narrow for
        // them at the readable floor, so there they are broken inside the cell.
        if (paper == 80)
            QCOMPARE(qty->lineCount, 1);
        QVERIFY(qty->style.fontSize >= PosPdfLayoutEngine::readableFloorPt);
        // Where the glyphs stand against every other text of the document.
        for (const QRectF &ink : qty->lineRects())
            for (const PosPdfLaidOut *other : root.findAll(PosPdfKind::Text)) {
                if (other == qty || other->text.trimmed().isEmpty())
                    continue;
                for (const QRectF &line : other->lineRects())
                    QVERIFY2(!ink.intersects(line), qPrintable(other->text));
            }
        const QStringList pngs = PdfProbe::renderPng(doc->toPdf(), QString::fromLatin1(QTest::currentDataTag()), 200);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));
    }

    // What a careless or hostile server may send: names, notes, captions and a restaurant name of
    // hundreds of unbroken characters, and the largest amounts a restaurant can be owed. On every
    // paper and in both scripts, and on the narrowest the designer allows (58 mm with 48-point
    // margins), every line of glyphs stays inside its cell and the page, no two texts are printed
    // over each other, nothing is set below the readable floor, and each figure prints whole.
    void noTextLeavesItsCell_data()
    {
        QTest::addColumn<Json>("payload");
        for (const int paper : {58, 80, 210})
            for (const bool arabic : {true, false})
                QTest::addRow("receipt-hostile-%s-%s", paper == 210 ? "a4" : qPrintable(QString::number(paper) + "mm"),
                              arabic ? "ar" : "en")
                    << RT::withLayout(receiptHostile(arabic), {{"paper_mm", paper}});
        for (const bool arabic : {true, false})
            QTest::addRow("receipt-58mm-48pt-margins-%s", arabic ? "ar" : "en")
                << RT::withLayout(RT::whole(arabic), {{"paper_mm", 58}, {"margin_left", 48}, {"margin_right", 48}});
    }

    void noTextLeavesItsCell()
    {
        QFETCH(Json, payload);
        const std::unique_ptr<PosPdfDocument> doc = RT::layOut(payload);
        const PosPdfLaidOut &root = doc->laidOut();
        const QStringList faults = PrintInkCheck::faults(*doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const bool hostile = QByteArray(QTest::currentDataTag()).contains("hostile");
        if (hostile)
            for (const char *figure : {"999,999,999,999,999", "1,000,000,000,000,000"})
                QVERIFY2(root.findText(QString::fromLatin1(figure)), figure);
        const QStringList pngs = PdfProbe::renderPng(doc->toPdf(), QString::fromLatin1(QTest::currentDataTag()), 200);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));
    }


    // Marks stacked on one letter (10, 100 or 1,000 above, 100 below) and graphemes wider than
    // their cell (200 men joined into one, a wide letter) in an item's name or note, in the table
    // note and in the restaurant's name, on every paper and in the narrowest item cell the designer
    // allows (58 mm with 48-point margins): every glyph's ink stays in its cell, on the paper and
    // off every other text; with the marks in a line, the header, the date and the time stand where
    // an ordinary receipt has them; the totals always print.
    void marksAndWideGraphemesStayInTheirCells_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Json>("ordinary");
        QTest::addColumn<bool>("inALine");
        struct Place
        {
            const char *where;
            int paper;
            bool arabic;
            bool narrow;
        };
        const Place places[] = {{"name", 80, true, false},       {"note", 80, false, false},
                                {"name", 58, false, true},       {"name", 210, true, false},
                                {"table-note", 80, true, false}, {"restaurant", 80, false, false}};
        for (const auto &[tag, hostile] : HostileText::all())
            for (const Place &p : places) {
                Json ordinary = RT::withLayout(RT::whole(p.arabic), {{"paper_mm", p.paper}});
                if (p.narrow)
                    ordinary = RT::withLayout(ordinary, {{"margin_left", 48}, {"margin_right", 48}});
                Json payload = ordinary;
                const std::string text = hostile.toStdString();
                const QByteArray where(p.where);
                if (where == "name")
                    payload["order"]["items"][2]["name"] = text;
                else if (where == "note")
                    payload["order"]["items"][0]["notes"] = text;
                else if (where == "table-note")
                    payload["order"]["notes"] = text;
                else
                    payload["restaurant"]["name"] = text;
                QTest::addRow("receipt-%s-%s-%s%s-%s", tag, p.where, p.paper == 210 ? "a4" : qPrintable(QString::number(p.paper) + "mm"),
                              p.narrow ? "-48pt-margins" : "", p.arabic ? "ar" : "en")
                    << payload << ordinary << (where == "name" || where == "note");
            }
    }

    void marksAndWideGraphemesStayInTheirCells()
    {
        QFETCH(Json, payload);
        QFETCH(Json, ordinary);
        QFETCH(bool, inALine);
        const std::unique_ptr<PosPdfDocument> doc = RT::layOut(payload);
        const std::unique_ptr<PosPdfDocument> usual = RT::layOut(ordinary);
        const QStringList faults = PrintInkCheck::faults(*doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag.contains(QLatin1String("-name-")) && (tag.contains(QLatin1String("1000-marks")) || tag.contains(QLatin1String("emoji"))))
            qInfo().noquote() << "rendered" << PdfProbe::renderPng(doc->toPdf(), tag, 150).join(QLatin1Char(' '));
        QCOMPARE(RT::rowsAfterTable(doc->laidOut()).size(), RT::rowsAfterTable(usual->laidOut()).size());
        for (const char *figure : {"19,500", "20,000"})
            QVERIFY2(doc->laidOut().findText(QString::fromLatin1(figure)), figure);
        if (!inALine)
            return;
        const double tableTop = usual->laidOut().findAll(PosPdfKind::Table).front()->rect.top();
        for (const PosPdfLaidOut *text : usual->laidOut().findAll(PosPdfKind::Text)) {
            if (text->rect.bottom() > tableTop)
                continue;
            const PosPdfLaidOut *here = doc->laidOut().findText(text->text);
            QVERIFY2(here, qPrintable(text->text));
            QCOMPARE(here->rect, text->rect);
        }
    }

    // A receipt of more lines than five metres of roll or twenty A4 sheets hold prints its first lines,
    // under them how many more there are in the receipt's language, and then all its totals, the
    // table note and the thanks as an ordinary receipt does.
    void aReceiptLongerThanThePaperKeepsItsTotals_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("cut");
        QTest::newRow("receipt-80mm-ar-150-lines-whole") << QStringLiteral("ar") << 80 << 150 << false;
        QTest::newRow("receipt-80mm-ar-600-lines") << QStringLiteral("ar") << 80 << 600 << true;
        QTest::newRow("receipt-58mm-en-600-lines") << QStringLiteral("en") << 58 << 600 << true;
        QTest::newRow("receipt-80mm-ku-5000-lines") << QStringLiteral("ku") << 80 << 5000 << true;
        QTest::newRow("receipt-a4-fa-1200-lines") << QStringLiteral("fa") << 210 << 1200 << true;
        QTest::newRow("receipt-a4-tr-120-lines-whole") << QStringLiteral("tr") << 210 << 120 << false;
    }

    void aReceiptLongerThanThePaperKeepsItsTotals()
    {
        QFETCH(QString, lang);
        QFETCH(int, paper);
        QFETCH(int, count);
        QFETCH(bool, cut);
        const Json payload = RT::withLayout(RT::withLines(RT::wholeIn(lang), count), {{"paper_mm", paper}});
        const std::unique_ptr<PosPdfDocument> doc = RT::layOut(payload);
        const std::unique_ptr<PosPdfDocument> usual = RT::layOut(RT::withLines(payload, 3));
        const PosPdfLaidOut &root = doc->laidOut();
        if (paper == 210)
            QVERIFY2(doc->pages().size() <= std::size_t(PosPaperLength::mostSheets), qPrintable(QString::number(doc->pages().size())));
        else
            QVERIFY2(doc->pageSize().height() <= PosPaperLength::longestRollPt, qPrintable(QString::number(doc->pageSize().height())));
        const int shown = int(RT::tableRows(root).size()) - 1;
        QList<QStringList> after = RT::rowsAfterTable(root);
        if (!cut) {
            QCOMPARE(shown, count);
        } else {
            // As many lines as the bound takes: all it counts, or most of the paper (a line more
            // may widen the figures' columns and take a line's room from every name).
            const bool full = paper == 210 ? doc->pages().size() > std::size_t(PosPaperLength::mostSheets) / 2
                                           : doc->pageSize().height() > PosPaperLength::longestRollPt / 2;
            QVERIFY2(shown < count && (shown == PosPaperLength::mostLines || full), qPrintable(QString::number(shown)));
            const QString mark = PosPaperLength::cutMarkText(PosL10n(PosLocales::fromCode(lang)).t(QStringLiteral("print.itemsNotPrinted"))
                                                             + QStringLiteral(": ") + PosBidi::isolate(QString::number(count - shown)));
            QVERIFY(!after.isEmpty());
            QCOMPARE(after.takeFirst(), QStringList{mark});
        }
        // Every total, the other currencies, the table note and the thanks, as on a short receipt.
        QCOMPARE(after, RT::rowsAfterTable(usual->laidOut()));
        const QStringList faults = PrintInkCheck::faults(*doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (!cut)
            return;
        const QByteArray pdf = doc->toPdf();
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        for (const QString &figure : {QString::number(count - shown), QStringLiteral("19,500"), QStringLiteral("20,000"),
                                      QStringLiteral("13.27")})
            QVERIFY2(text.contains(figure), qPrintable(figure));
        if (paper == 80 && lang == QLatin1String("ar"))
            qInfo().noquote() << "rendered"
                              << PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 40).join(QLatin1Char(' '));
    }

    // A receipt too long for any paper without a single line (thousands of other-currency lines
    // from a broken server) is refused, never printed in metres.
    void aReceiptTooLongWithoutItsLinesIsRefused()
    {
        Json payload = RT::withLayout(RT::whole(true), {{"show_dual_currency", true}});
        Json amounts = Json::array();
        for (int i = 0; i < 600; ++i)
            amounts.push_back(Json{{"label", "USD"}, {"amount", 13.27}, {"symbol", "$"}});
        payload["receipt"]["amounts"] = amounts;
        QVERIFY_THROWS_EXCEPTION(PosFormatException, RT::layOut(payload));
    }

    void pageFormats_data()
    {
        QTest::addColumn<Json>("paper");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height"); // < 0: a roll, as high as its content
        QTest::newRow("58 mm") << Json(58) << 164.0 << -1.0;
        QTest::newRow("80 mm") << Json(80) << 227.0 << -1.0;
        QTest::newRow("paper 100 prints on the 80 mm roll") << Json(100) << 227.0 << -1.0;
        QTest::newRow("A4") << Json(210) << 595.0 << 842.0;
    }

    void pageFormats()
    {
        QFETCH(Json, paper);
        QFETCH(double, width);
        QFETCH(double, height);
        const auto doc = RT::layOut(RT::withLayout(RT::minimal(), {{"paper_mm", paper}}));
        const QList<QSizeF> sizes = PdfProbe::pageSizes(doc->toPdf());
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(qAbs(sizes[0].width() - width) <= 0.5, qPrintable(QString::number(sizes[0].width())));
        if (height > 0)
            QVERIFY2(qAbs(sizes[0].height() - height) <= 0.5, qPrintable(QString::number(sizes[0].height())));
        else
            QVERIFY(qAbs(sizes[0].height() - doc->pageSize().height()) <= 0.5);
    }

    void aRollReceiptIsOnePageThatGrowsWithItsLines()
    {
        const auto rollOf = [](int count) {
            Json payload = RT::minimal();
            Json items = Json::array();
            for (int i = 1; i <= count; ++i)
                items.push_back(RT::line(QStringLiteral("صنف %1").arg(i), 1, 1000, 1000));
            payload["order"]["items"] = items;
            return PdfProbe::pageSizes(receiptPdf(payload));
        };
        const QList<QSizeF> three = rollOf(3);
        const QList<QSizeF> sixty = rollOf(60);
        QCOMPARE(three.size(), 1);
        QCOMPARE(sixty.size(), 1);
        QVERIFY2(sixty[0].height() > three[0].height() + 57 * 15, qPrintable(QString::number(sixty[0].height())));
    }

    void aLongA4ReceiptFlowsOntoFurtherPagesWithoutSplittingARow()
    {
        Json payload = RT::withLayout(RT::whole(true), {{"paper_mm", 210}});
        Json items = Json::array();
        for (int i = 1; i <= 120; ++i) {
            Json line = RT::line(QStringLiteral("صنف رقم %1 مع وصف أطول قليلاً").arg(i), 1, 250 * i, 250 * i);
            if (i % 7 == 0)
                line["notes"] = "بدون بصل، مع صلصة إضافية";
            items.push_back(line);
        }
        payload["order"]["items"] = items;
        const auto doc = RT::layOut(payload);
        const QByteArray pdf = doc->toPdf();

        const QList<QSizeF> sizes = PdfProbe::pageSizes(pdf);
        QVERIFY(sizes.size() >= 3);
        QCOMPARE(qsizetype(doc->pages().size()), sizes.size());
        for (const QSizeF &s : sizes)
            QVERIFY(qAbs(s.width() - 595) <= 0.5 && qAbs(s.height() - 842) <= 0.5);
        // Every row of the lines table stands whole on one page.
        const PosPdfLaidOut *table = doc->laidOut().findAll(PosPdfKind::Table).front();
        for (const PosPdfLaidOut &row : table->children) {
            const bool whole = std::any_of(doc->pages().begin(), doc->pages().end(), [&row](const PosPdfPageWindow &p) {
                return row.rect.top() >= p.top - 0.01 && row.rect.bottom() <= p.bottom + 0.01;
            });
            QVERIFY2(whole, qPrintable(row.texts().join(QLatin1Char(' '))));
        }
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        for (int i : {1, 60, 120})
            QVERIFY2(text.contains(PosReceiptFormat::formatAmount(250 * i)), qPrintable(QString::number(i)));
        PdfProbe::renderPng(pdf, QStringLiteral("receipt-a4-120-lines"), 60);
    }

    // A money value the server sent as text, or one beyond what any restaurant is owed (10^15),
    // stops the build and names its key, as a quantity no till holds does: never a figure of
    // hundreds of digits printed over its neighbours.
    void aMoneyValueThatCannotBeReadFails_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("receipt total") << "receipt" << "total" << Json("5000");
        QTest::newRow("receipt discount") << "receipt" << "discount_amount" << Json("5000");
        QTest::newRow("order total, when the receipt has none") << "order" << "total" << Json("5000");
        QTest::newRow("received") << "receipt" << "received_iqd" << Json("5000");
        QTest::newRow("a line total") << "line" << "line_total" << Json("2");
        QTest::newRow("another currency's amount") << "amounts" << "amount" << Json("13.27");
        QTest::newRow("a unit price of 1e300") << "line" << "unit_price" << Json(1e300);
        QTest::newRow("a line total of 1e300") << "line" << "line_total" << Json(1e300);
        QTest::newRow("a total of 1e30") << "receipt" << "total" << Json(1e30);
        QTest::newRow("an order subtotal of -1e16") << "order" << "subtotal" << Json(-1e16);
        QTest::newRow("received just beyond 10^15") << "receipt" << "received_iqd" << Json(1000000000000000.2);
        QTest::newRow("dollars paid 1e20") << "receipt" << "paid_usd" << Json(1e20);
        QTest::newRow("another currency's 1e300") << "amounts" << "amount" << Json(1e300);
        QTest::newRow("a price from a line total over a tiny quantity") << "quotient" << "unit_price" << Json(5000);
    }

    void aMoneyValueThatCannotBeReadFails()
    {
        QFETCH(QString, member);
        QFETCH(QString, key);
        QFETCH(Json, value);
        Json payload = RT::whole(true);
        const std::string k = key.toStdString();
        if (member == QLatin1String("receipt"))
            payload["receipt"][k] = value;
        else if (member == QLatin1String("order")) {
            payload["receipt"].erase(k);
            payload["order"][k] = value;
        } else if (member == QLatin1String("line"))
            payload["order"]["items"][1][k] = value;
        else if (member == QLatin1String("quotient")) {
            payload["order"]["items"][1].erase("unit_price");
            payload["order"]["items"][1]["line_total"] = value;
            payload["order"]["items"][1]["qty"] = 1e-12;
        } else
            payload["receipt"]["amounts"][0][k] = value;
        try {
            RT::layOut(payload);
            QFAIL("the receipt was built");
        } catch (const PosJsonTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), key);
        }
    }

    // The restaurant's logo is fetched by its address; one that cannot be had leaves the receipt
    // without it, and without an error.
    void theLogoPrintsInItsBox_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("found");
        QTest::newRow("receipt-80mm-logo-ar") << 80 << true;
        QTest::newRow("receipt-a4-logo-ar") << 210 << true;
        QTest::newRow("a missing logo") << 80 << false;
    }

    void theLogoPrintsInItsBox()
    {
        QFETCH(int, paper);
        QFETCH(bool, found);
        standin::Server server;
        standin::routes::installAssetRoutes(server);
        QVERIFY(server.listen());
        PosReceiptLogo::clearCache();
        Json payload = RT::withLayout(RT::minimal(), {{"paper_mm", paper}, {"show_logo", true}, {"logo_size_pt", 64},
                                                      {"show_phone", true}});
        payload["restaurant"]["phone"] = "07701234567";
        payload["restaurant"]["logo"] =
            (server.origin() + (found ? standin::assets::logoPath : standin::assets::missingLogoPath)).toStdString();
        const auto doc = RT::layOut(payload);
        const auto images = doc->laidOut().findAll(PosPdfKind::Image);
        QCOMPARE(images.size(), std::size_t(found ? 1 : 0));
        if (found) {
            QCOMPARE(images.front()->rect.size(), QSizeF(64, 64));
            PdfProbe::renderPng(doc->toPdf(), QString::fromLatin1(QTest::currentDataTag()), 150);
        }
        PosReceiptLogo::clearCache();
    }

    // Bills settled in dinars with another currency: the paper says what was paid in each
    // currency, as the settlement and the drawer count it, beside the bill's total in the other
    // currency. 3,750 with $2 and 1,250 dinars at the stand-in's 1,310; 33,000 with 14 pounds and
    // 10,000 dinars at 1,670 ("both:GBP", the pounds carried as paid_usd), 380 over the bill. The
    // same bill all in pounds ("GBP"): 19.76 asked, £20 received, and the change in pounds.
    void aTwoCurrencySettlementPrintsWhatWasPaid_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("foreign");
        QTest::addColumn<double>("due"); // the dinars asked for beside the foreign part; all in one: the foreign amount
        QTest::addColumn<double>("dinars");
        QTest::addColumn<QStringList>("rows");
        const QStringList en{"Subtotal = 3,500 IQD", "Service tax = 250 IQD", "Grand total = 3,750 IQD", "USD = 2.86 $",
                             "Paid = 1,250 IQD", "Paid = 2 $", "Change = 0 IQD"};
        const QStringList ar{"اجمالي الفاتورة = 3,500 د.ع", "ضريبة الخدمة = 250 د.ع", "المجموع النهائي = 3,750 د.ع",
                             "USD = 2.86 $", "المدفوع = 1,250 د.ع", "المدفوع = 2 $", "الباقي = 0 د.ع"};
        QTest::newRow("receipt-dinars-with-dollars-en") << "en" << 80 << "both" << 2.0 << 1250.0 << 1250.0 << en;
        QTest::newRow("receipt-dinars-with-dollars-ar") << "ar" << 80 << "both" << 2.0 << 1250.0 << 1250.0 << ar;
        // On A4 the other currencies stand below the totals box.
        QTest::newRow("receipt-dinars-with-dollars-a4-ar")
            << "ar" << 210 << "both" << 2.0 << 1250.0 << 1250.0 << (ar.mid(0, 3) + ar.mid(4) + ar.mid(3, 1));
        QTest::newRow("receipt-dinars-with-pounds-en")
            << "en" << 80 << "both:GBP" << 14.0 << 9750.0 << 10000.0
            << QStringList{"Subtotal = 30,000 IQD", "Service tax = 3,000 IQD", "Grand total = 33,000 IQD",
                           "GBP = 19.76 GBP", "Paid = 10,000 IQD", "Paid = 14 £", "Change = 500 IQD"};
        QTest::newRow("receipt-dinars-with-pounds-ar")
            << "ar" << 80 << "both:GBP" << 14.0 << 9750.0 << 10000.0
            << QStringList{"اجمالي الفاتورة = 30,000 د.ع", "ضريبة الخدمة = 3,000 د.ع", "المجموع النهائي = 33,000 د.ع",
                           "GBP = 19.76 GBP", "المدفوع = 10,000 د.ع", "المدفوع = 14 £", "الباقي = 500 د.ع"};
        QTest::newRow("receipt-pounds-alone-en")
            << "en" << 80 << "GBP" << 20.0 << 19.76 << 0.0
            << QStringList{"Subtotal = 30,000 IQD", "Service tax = 3,000 IQD", "Grand total = 33,000 IQD",
                           "GBP = 19.76 GBP", "Paid = 20 £", "Change = 0.24 £"};
        QTest::newRow("receipt-pounds-alone-ar")
            << "ar" << 80 << "GBP" << 20.0 << 19.76 << 0.0
            << QStringList{"اجمالي الفاتورة = 30,000 د.ع", "ضريبة الخدمة = 3,000 د.ع", "المجموع النهائي = 33,000 د.ع",
                           "GBP = 19.76 GBP", "المدفوع = 20 £", "الباقي = 0.24 £"};
    }

    void aTwoCurrencySettlementPrintsWhatWasPaid()
    {
        QFETCH(QString, lang);
        QFETCH(int, paper);
        QFETCH(QString, currency);
        QFETCH(double, foreign);
        QFETCH(double, due);
        QFETCH(double, dinars);
        QFETCH(QStringList, rows);
        const bool dollars = currency == QLatin1String("both");
        const bool alone = !currency.startsWith(QLatin1String("both"));
        ServicesFixture f;
        // The seeded shift ends at 02:00: a whole-day shift counts this settlement at any hour.
        f.restaurant.updateSettings(Json{{"pos_shift_start", "00:00"}, {"pos_shift_end", "00:00"},
                                         {"exchange_rates", Json{{"GBP", 1670}}}});
        const auto drawer = [&f] { return f.restaurant.dailyReport(std::nullopt)["cash_drawer"]; };
        const Json before = drawer();
        standin::Caller cashier;
        cashier.userId = 2;
        if (dollars)
            f.restaurant.addItems(1, {{201, 1, std::nullopt}}, std::nullopt, cashier);
        else
            f.restaurant.addItems(1, {{101, 2, std::nullopt}, {401, 1, std::nullopt}}, std::nullopt, cashier);
        const double rate = dollars ? 1310 : 1670;
        // What the two-currency dialog answers for that foreign amount and the dinars received.
        standin::Restaurant::Settlement st;
        st.id = QStringLiteral("dinars-with-") + currency;
        st.type = QStringLiteral("cash");
        st.currency = currency;
        if (alone) {
            // What the cash tender answers: the amount received in pounds.
            st.receivedIqd = foreign;
        } else {
            st.paidIqd = due;
            st.paidUsd = foreign;
            st.receivedIqd = dinars;
        }
        st.receiptLang = lang;
        const Json settled = f.restaurant.settle(1, st, cashier)["settlement"];
        const double total = settled.value("total", 0.0);
        const double change = settled.value("change_iqd", -1.0);
        if (alone) {
            QCOMPARE(std::round(total / rate * 100) / 100, due);
            QCOMPARE(change, std::round((foreign - due) * 100) / 100);
        } else {
            QCOMPARE(IqdFinanceService::dualCurrencyIqdDue(total, foreign * rate), due);
            QCOMPARE(change, IqdFinanceService::dualCurrencyChangeIqd(total, foreign * rate, dinars));
        }

        // The drawer took the dinars less the change, and the dollars.
        const Json after = drawer();
        QCOMPARE(after.value("balance_iqd", 0.0) - before.value("balance_iqd", 0.0), alone ? 0.0 : dinars - change);
        QCOMPARE(after.value("balance_usd", 0.0) - before.value("balance_usd", 0.0), dollars ? foreign : 0.0);

        Json payload = runTask(f.orders->fetchReceipt(settled.value("order_id", qint64(0)), std::nullopt, lang, std::nullopt))
                           .toJson();
        payload = RT::withLayout(payload, {{"paper_mm", paper}});
        const auto doc = RT::layOut(payload);
        QStringList printed;
        for (const QStringList &row : RT::rowsAfterTable(doc->laidOut()))
            if (row.size() >= 2)
                printed << RT::totalRowText(row);
        QCOMPARE(printed, rows);
        const QStringList pngs = PdfProbe::renderPng(doc->toPdf(), QString::fromLatin1(QTest::currentDataTag()), 150);
        qInfo().noquote() << "rendered" << pngs.join(QLatin1Char(' '));
    }

    void anItemThatIsNoObjectFails()
    {
        Json payload = RT::minimal();
        payload["order"]["items"].push_back("شاي");
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, RT::layOut(payload));
    }
};

// Receipts through the printing service to queues of a private scheduler.
class TestReceiptPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServicesFixture> m_f;
    std::unique_ptr<PrivateCups> m_cups;

    void bindReceiptPrinter(const QString &name)
    {
        runTask(PosDeviceBinding::save(m_f->restaurant.id(), m_f->restaurant.name(), m_f->restaurant.slug()));
        runTask(PosDeviceBinding::saveRegister(name, 1, QStringLiteral("Main")));
    }

    // Runs printReceipt, answering the dialog with `answer` when one opens; the error it ended with.
    std::exception_ptr printAnswering(const Json &payload, const std::function<void(QPrintDialog *)> &answer)
    {
        return PrintDialogDriver::runAnswering(
            [payload]() -> QCoro::Task<void> { co_await PosReceiptPrinter::printReceipt(payload); }, answer,
            kReceiptSpoolWaitMs);
    }

    // The settled order of table 1, by the stand-in's own rules.
    qint64 settledOrder()
    {
        standin::Caller cashier;
        cashier.userId = 2;
        m_f->restaurant.addItems(1, {{201, 3, std::nullopt}, {301, 2, std::nullopt}}, std::nullopt, cashier);
        standin::Restaurant::Settlement cash;
        cash.id = QStringLiteral("receipt-test");
        cash.type = QStringLiteral("cash");
        cash.currency = QStringLiteral("IQD");
        cash.receivedIqd = 100000;
        cash.receiptLang = QStringLiteral("ar");
        const Json settled = m_f->restaurant.settle(1, cash, cashier);
        return settled.value("order_id", settled["order"].value("id", qint64(0)));
    }

private slots:
    void initTestCase()
    {
        QString missing = PrivateCups::missingTools();
        if (missing.isEmpty())
            missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        loadPrintFonts();
    }

    void init()
    {
        m_f = std::make_unique<ServicesFixture>();
        m_cups = std::make_unique<PrivateCups>();
        const QString failure = m_cups->start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        PosPrinterCache::clear();
    }

    void cleanup()
    {
        m_cups.reset();
        m_f.reset();
        PosPrinterCache::clear();
    }

    void aDirectReceiptReachesTheBoundPrinterUnchanged()
    {
        RawPrinterListener *front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        RawPrinterListener *cashier = m_cups->addRawQueue(QStringLiteral("Cashier_Printer"));
        QVERIFY2(front && cashier, qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));
        bindReceiptPrinter(QStringLiteral("cashier"));

        const Json payload = RT::withLayout(RT::whole(true), {{"print_method", "direct"}});
        const std::exception_ptr error = printAnswering(payload, {});
        if (error)
            std::rethrow_exception(error);
        QTRY_COMPARE_WITH_TIMEOUT(cashier->documents().size(), 1, kReceiptSpoolWaitMs);
        QCOMPARE(PdfProbe::withoutCreationTime(cashier->documents().first()), PdfProbe::withoutCreationTime(receiptPdf(payload)));
        QVERIFY(front->documents().isEmpty());
        const QList<PrivateCups::Job> jobs = m_cups->jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().printer, QStringLiteral("Cashier_Printer"));
        QCOMPARE(jobs.first().title, QStringLiteral("Document"));
    }

    void aDirectReceiptWithoutAMatchGoesToTheDefault()
    {
        RawPrinterListener *kitchen = m_cups->addRawQueue(QStringLiteral("Kitchen"));
        RawPrinterListener *front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        QVERIFY2(kitchen && front, qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));
        bindReceiptPrinter(QStringLiteral("Bar"));
        const std::exception_ptr error = printAnswering(RT::withLayout(RT::minimal(), {{"print_method", "direct"}}), {});
        if (error)
            std::rethrow_exception(error);
        QTRY_COMPARE_WITH_TIMEOUT(front->documents().size(), 1, kReceiptSpoolWaitMs);
        QVERIFY(kitchen->documents().isEmpty());
    }

    // The dialog opens (and a cancelled one ends the print quietly) for a direct receipt when no
    // printer is installed, and for a payload without a layout whatever is installed.
    void theDialogOpens_data()
    {
        QTest::addColumn<bool>("withLayout");
        QTest::addColumn<bool>("printerInstalled");
        QTest::newRow("direct, no printer installed") << true << false;
        QTest::newRow("no layout: the 80 mm roll through the dialog") << false << true;
    }

    void theDialogOpens()
    {
        QFETCH(bool, withLayout);
        QFETCH(bool, printerInstalled);
        RawPrinterListener *front = printerInstalled ? m_cups->addRawQueue(QStringLiteral("Front_Desk")) : nullptr;
        if (printerInstalled)
            QVERIFY2(front && m_cups->setDefault(QStringLiteral("Front_Desk")), qPrintable(m_cups->lastError()));
        bindReceiptPrinter(QStringLiteral("Front_Desk"));
        Json payload = RT::withLayout(RT::minimal(), {{"print_method", "direct"}});
        if (!withLayout)
            payload.erase("layout");
        const std::exception_ptr error = printAnswering(payload, [](QPrintDialog *d) { PrintDialogDriver::cancel(d); });
        if (error)
            std::rethrow_exception(error);
        QVERIFY(m_cups->jobs().isEmpty());
        QVERIFY(!front || front->documents().isEmpty());
    }

    // The stand-in's receipt with its own layout ("dialog"): the queue chosen in the dialog gets it.
    void theStandinReceiptPrintsThroughTheDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void theStandinReceiptPrintsThroughTheDialog()
    {
        QFETCH(bool, accept);
        RawPrinterListener *front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        RawPrinterListener *cashier = m_cups->addRawQueue(QStringLiteral("Cashier_Printer"));
        QVERIFY2(front && cashier, qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));

        const qint64 order = settledOrder();
        QVERIFY(order > 0);
        const PosReceiptResponse receipt = runTask(m_f->orders->fetchReceipt(order, std::nullopt, QStringLiteral("en"), std::nullopt));
        const Json payload = receipt.toJson();
        QCOMPARE(payload["layout"].value("print_method", std::string()), std::string("dialog"));

        bool handedOver = !accept;
        const std::exception_ptr error = PrintDialogDriver::runAnswering(
            [&receipt, &handedOver]() -> QCoro::Task<void> {
                handedOver = co_await PosReceiptPrinter::printReceiptSnapshot(receipt.answer());
            },
            [accept](QPrintDialog *dialog) {
                if (accept)
                    QVERIFY(PrintDialogDriver::accept(dialog, QStringLiteral("Cashier_Printer")));
                else
                    PrintDialogDriver::cancel(dialog);
            },
            kReceiptSpoolWaitMs);
        if (error)
            std::rethrow_exception(error);
        // The outcome tells a cancel from a print, as the reports' does.
        QCOMPARE(handedOver, accept);
        if (!accept) {
            QVERIFY(m_cups->jobs().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(cashier->documents().size(), 1, kReceiptSpoolWaitMs);
        const QByteArray printed = cashier->documents().first();
        QVERIFY(front->documents().isEmpty());
        QCOMPARE(m_cups->jobs().first().title, QStringLiteral("Document"));
        const QString text = PdfProbe::normalized(PdfProbe::text(printed));
        QVERIFY2(text.contains(QStringLiteral("IQD")), qPrintable(text));
        QVERIFY2(text.contains(PosReceiptFormat::formatAmount(payload["receipt"].value("total", 0.0))), qPrintable(text));
        PdfProbe::renderPng(printed, QStringLiteral("standin-receipt-en"), 150);
    }

    // The settings screen prints the sample with the edited layout laid in.
    void theStandinSampleWithADirectLayoutPrints()
    {
        RawPrinterListener *front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        QVERIFY2(front, qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));
        const Json sample = runTask(SettingsApi(m_f->client).fetchReceiptSample(QStringLiteral("ar"))).toJson();
        PosReceiptLayout::Changes changes;
        changes.printMethod = QStringLiteral("direct");
        changes.paperMm = 58;
        const Json payload = PosReceiptPrinter::applyLayoutFields(sample, PosReceiptData::layoutOf(sample).copyWith(changes));
        const std::exception_ptr error = printAnswering(payload, {});
        if (error)
            std::rethrow_exception(error);
        QTRY_COMPARE_WITH_TIMEOUT(front->documents().size(), 1, kReceiptSpoolWaitMs);
        const QByteArray printed = front->documents().first();
        const QList<QSizeF> sizes = PdfProbe::pageSizes(printed);
        QCOMPARE(sizes.size(), 1);
        QVERIFY(qAbs(sizes.first().width() - 164) <= 0.5);
        QVERIFY(PdfProbe::normalized(PdfProbe::text(printed)).contains(m_f->restaurant.name()));
        PdfProbe::renderPng(printed, QStringLiteral("standin-sample-58mm-ar"), 150);
    }

    void aMoneyValueAsTextReachesNoPrinter()
    {
        RawPrinterListener *front = m_cups->addRawQueue(QStringLiteral("Front_Desk"));
        QVERIFY2(front, qPrintable(m_cups->lastError()));
        QVERIFY(m_cups->setDefault(QStringLiteral("Front_Desk")));
        const qint64 order = settledOrder();
        Json payload = runTask(m_f->orders->fetchReceipt(order, std::nullopt, QStringLiteral("ar"), std::nullopt)).toJson();
        payload = RT::withLayout(payload, {{"print_method", "direct"}});
        payload["receipt"]["total"] = "5000";
        const std::exception_ptr error = printAnswering(payload, {});
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const PosJsonTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), QStringLiteral("total"));
        }
        QVERIFY(m_cups->jobs().isEmpty());
        QVERIFY(front->documents().isEmpty());
    }
};

POS_TEST(TestReceiptDocuments)
POS_TEST(TestReceiptPrinting)
#include "test_receipt_documents.moc"
