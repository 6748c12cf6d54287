// Kitchen and void tickets on the laid-out tree: what stands where, in which size and weight, and
// the payloads that fail. A few tickets are read back with poppler and rendered for a look.
#include "core/pos_json_type_error.h"
#include "printing/pdf_probe.h"
#include "printing/print_ink_check.h"
#include "printing/hostile_text.h"
#include "printing/layout/pos_pdf_layout_engine.h"
#include "printing/print_test_support.h"
#include "printing/tickets/pos_kitchen_printer.h"
#include "printing/toolkit/pos_paper_length.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QtTest>

#include <limits>

namespace {

Json kitchenTicket(Json changes = Json::object())
{
    Json payload{{"station", "grill"},
                 {"station_label", "مطبخ المشاوي"},
                 {"printer_name", "Kitchen"},
                 {"table_label", "طاولة 5"},
                 {"service_type", "dine_in"},
                 {"staff_name", "سارة"},
                 {"ordered_at", "2025-03-08T21:07:00"},
                 {"lines",
                  Json::array({Json{{"id", 11}, {"qty", 2}, {"name", "كباب لحم"}, {"notes", "بدون بصل"}},
                               Json{{"id", 12}, {"qty", 0.5}, {"name", "Pepsi 330ml"}},
                               Json{{"id", 13}, {"name", "شوربة عدس"}, {"notes", "  "}}})}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        payload[it.key()] = it.value();
    return payload;
}

struct LaidTicket
{
    std::unique_ptr<PosPdfDocument> doc;
    const PosPdfLaidOut *root = nullptr;

    // The text node that reads `t`, its no-break spaces (a time kept with its mark) as blanks.
    const PosPdfLaidOut *text(const QString &t) const
    {
        const auto found = root->findAll([&t](const PosPdfLaidOut &n) {
            // A closed isolate pair of the server's text stays around its words.
            QString shown = QString(n.text).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
            if (shown.size() > 2 && shown.front() == QChar(0x2068) && shown.back() == QChar(0x2069))
                shown = shown.mid(1, shown.size() - 2);
            return n.kind == PosPdfKind::Text && shown == t;
        });
        return found.empty() ? nullptr : found.front();
    }
    QStringList texts() const { return root->texts(); }
};

// The first box ends where the second begins, or before (within rounding).
bool leftOf(const PosPdfLaidOut *a, const PosPdfLaidOut *b, double gap = 0)
{
    return a->rect.right() + gap <= b->rect.left() + 0.01;
}

// What makes the ticket of kitchenTicket() an English one.
Json englishTicketChanges()
{
    return Json{{"station_label", "Grill station"},
                {"staff_name", "Sarah Jones"},
                {"staff_label", "Cashier"},
                {"table_label", "Table 12"},
                {"order_time_label", "Ordered"},
                {"lines", Json::array({Json{{"qty", 2}, {"name", "Lamb kebab"}, {"notes", "no onion"}},
                                       Json{{"qty", 1.5}, {"name", "Lentil soup"}, {"notes", "hot"}},
                                       Json{{"qty", 1}, {"name", "Tea"}}})}};
}

LaidTicket layTicket(const Json &payload)
{
    LaidTicket l;
    l.doc = PosKitchenPrinter::buildTicketDocument(payload);
    l.root = &l.doc->laidOut();
    return l;
}

} // namespace

class TestKitchenTickets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadPrintFonts(); }

    // Top to bottom: the station in the title size, staff at the left and table at the right of
    // one row, the order time centred, then the lines table with its Arabic header.
    void aKitchenTicketReadsTopToBottom()
    {
        const LaidTicket t = layTicket(kitchenTicket());
        const QStringList texts = t.texts();
        QCOMPARE(texts.first(), QStringLiteral("مطبخ المشاوي"));
        QVERIFY(!texts.contains(PosKitchenPrinter::cancelLine));
        const double content = t.doc->contentWidth();

        const auto *station = t.text(QStringLiteral("مطبخ المشاوي"));
        QCOMPARE(station->style.fontSize, 14.0);
        QVERIFY(station->style.isBold());
        QCOMPARE(station->rect.center().x(), content / 2);

        const auto *staffLabel = t.text(QStringLiteral("الكاشير: "));
        const auto *staff = t.text(QStringLiteral("سارة"));
        const auto *tableLabel = t.text(QStringLiteral("طاولة: "));
        const auto *table = t.text(QStringLiteral("5"));
        QVERIFY(staffLabel && staff && tableLabel && table);
        // Staff at the left edge, its label to the right of the name; the table at the right edge.
        QVERIFY(staff->rect.left() < 1);
        QVERIFY(leftOf(staff, staffLabel));
        QVERIFY(qAbs(tableLabel->rect.right() - content) < 1);
        QVERIFY(leftOf(table, tableLabel));
        QVERIFY(leftOf(staffLabel, table, 8));
        QCOMPARE(table->style.fontSize, 13.0);
        QVERIFY(!table->style.isBold());
        QVERIFY(station->rect.bottom() <= staff->rect.top());

        const auto *timeLabel = t.text(QStringLiteral("وقت الطلب: "));
        const auto *time = t.text(QStringLiteral("08-03-2025 9:07 م"));
        QVERIFY(timeLabel && time);
        QCOMPARE(time->style.fontSize, 12.0);
        QVERIFY(qAbs((time->rect.left() + timeLabel->rect.right()) / 2 - content / 2) < 1);
        QVERIFY(staff->rect.bottom() + 2 <= time->rect.top());

        // The table: quantity at the left, the name at the right, a bordered grid.
        const auto tables = t.root->findAll(PosPdfKind::Table);
        QCOMPARE(tables.size(), size_t(1));
        const PosPdfLaidOut *grid = tables.front();
        QCOMPARE(grid->paint->lineWidth, 1.0);
        QCOMPARE(grid->rect.width(), content);
        QVERIFY(time->rect.bottom() + 6 <= grid->rect.top());
        const auto *qtyHeader = t.text(QStringLiteral("العدد"));
        const auto *noteHeader = t.text(QStringLiteral("ملاحظة"));
        const auto *nameHeader = t.text(QStringLiteral("اسم المادة"));
        QVERIFY(leftOf(qtyHeader, noteHeader) && leftOf(noteHeader, nameHeader));
        QVERIFY(qtyHeader->style.isBold() && nameHeader->style.isBold());
        QCOMPARE(nameHeader->style.fontSize, 13.0);
        QCOMPARE(noteHeader->style.fontSize, 13.0);
        // No header word is broken: the quantity header is set smaller to fit its narrow column.
        for (const auto *header : {qtyHeader, noteHeader, nameHeader})
            QCOMPARE(header->lineCount, 1);
        QVERIFY(qtyHeader->style.fontSize < 13.0 && qtyHeader->style.fontSize >= 10.0);
        // Inside the right rule (one point) and the cell padding (three).
        QVERIFY(qAbs(nameHeader->rect.right() - (content - 4)) < 0.5);

        const auto *name = t.text(QStringLiteral("كباب لحم"));
        const auto *note = t.text(QStringLiteral("بدون بصل"));
        const auto *qty = t.text(QStringLiteral("2 ×"));
        QVERIFY(name && note && qty);
        QCOMPARE(name->style.fontSize, 12.0);
        QVERIFY(name->style.isBold() && qty->style.isBold() && !note->style.isBold());
        QVERIFY(qAbs(name->rect.top() - qty->rect.top()) < 1);
        QVERIFY(leftOf(qty, note) && leftOf(note, name));
        QVERIFY(t.text(QStringLiteral("0.5 ×")));
        QVERIFY(t.text(QStringLiteral("1 ×")));
    }

    // The sizes follow the base size; the table body is one smaller only above 10.
    void sizesFollowTheBase_data()
    {
        QTest::addColumn<Json>("fontSize");
        QTest::addColumn<double>("title");
        QTest::addColumn<double>("time"); // 0: its date wider than the roll, set smaller
        QTest::addColumn<double>("body");
        QTest::addColumn<double>("nameHeader"); // 0: too wide for its column, set smaller
        QTest::newRow("default 13") << Json() << 14.0 << 12.0 << 12.0 << 13.0;
        QTest::newRow("13") << Json(13) << 14.0 << 12.0 << 12.0 << 13.0;
        QTest::newRow("10") << Json(10) << 11.0 << 9.0 << 10.0 << 10.0;
        // Held to the receipt's range: a huge size would lay out nothing, a negative one unreadably.
        QTest::newRow("40.5 held to 28") << Json(40.5) << 29.0 << 0.0 << 27.0 << 0.0;
        QTest::newRow("1e300 held to 28") << Json(1e300) << 29.0 << 0.0 << 27.0 << 0.0;
        QTest::newRow("-5 held to 5") << Json(-5) << 6.0 << 4.0 << 5.0 << 5.0;
    }
    void sizesFollowTheBase()
    {
        QFETCH(Json, fontSize);
        QFETCH(double, title);
        QFETCH(double, time);
        QFETCH(double, body);
        QFETCH(double, nameHeader);
        Json payload = kitchenTicket();
        if (!fontSize.is_null())
            payload["font_size"] = fontSize;
        const LaidTicket t = layTicket(payload);
        QCOMPARE(t.text(QStringLiteral("مطبخ المشاوي"))->style.fontSize, title);
        const auto *orderTime = t.text(QStringLiteral("08-03-2025 9:07 م"));
        if (time > 0) {
            QCOMPARE(orderTime->style.fontSize, time);
        } else {
            QVERIFY(orderTime->style.fontSize < title - 1);
            QVERIFY2(orderTime->lines().filter(QStringLiteral("08-03-2025")).size() == 1, qPrintable(orderTime->lines().join('|')));
        }
        QCOMPARE(t.text(QStringLiteral("كباب لحم"))->style.fontSize, body);
        const auto *name = t.text(QStringLiteral("اسم المادة"));
        if (nameHeader > 0)
            QCOMPARE(name->style.fontSize, nameHeader);
        else
            QVERIFY(name->style.fontSize < title - 1);
        QCOMPARE(name->lineCount, 1);
        QCOMPARE(t.text(QStringLiteral("العدد"))->lineCount, 1);
    }

    void marginsAreHeld_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QMarginsF>("margins");
        QTest::newRow("none given") << Json::object() << QMarginsF(8, 8, 8, 8);
        QTest::newRow("top 60") << Json{{"margin_top", 60}} << QMarginsF(8, 48, 8, 8);
        QTest::newRow("left as text") << Json{{"margin_left", "5"}} << QMarginsF(8, 8, 8, 8);
        QTest::newRow("negative, real") << Json{{"margin_right", -3}, {"margin_bottom", 2.5}} << QMarginsF(8, 8, 0, 2.5);
    }
    void marginsAreHeld()
    {
        QFETCH(Json, changes);
        QFETCH(QMarginsF, margins);
        const PosPdfPageFormat f = PosKitchenPrinter::pageFormat(kitchenTicket(changes));
        QCOMPARE(f.margins, margins);
        QVERIFY(f.isRoll());
        QCOMPARE(f.widthPt, 80 * 72 / 25.4);
    }

    // Only the boolean true makes a void ticket.
    void theCancelLineOnlyForTrue_data()
    {
        QTest::addColumn<Json>("isCancel");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("text true") << Json("true") << false;
        QTest::newRow("1") << Json(1) << false;
        QTest::newRow("false") << Json(false) << false;
    }
    void theCancelLineOnlyForTrue()
    {
        QFETCH(Json, isCancel);
        QFETCH(bool, cancel);
        const LaidTicket t = layTicket(kitchenTicket(Json{{"is_cancel", isCancel}}));
        QCOMPARE(t.texts().first() == PosKitchenPrinter::cancelLine, cancel);
        if (cancel) {
            const auto *line = t.text(PosKitchenPrinter::cancelLine);
            QVERIFY(line->style.isBold());
            QCOMPARE(line->style.fontSize, 14.0);
            QVERIFY(line->rect.bottom() <= t.text(QStringLiteral("مطبخ المشاوي"))->rect.top());
        }
    }

    // The header row shows what there is: the table takes the row alone at the right, the staff
    // alone at the left, a takeaway its own word; without either the row is left out.
    void theHeaderRow_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("table word not twice") << Json{{"staff_name", ""}}
                                              << QStringList{QStringLiteral("طاولة: "), QStringLiteral("5")}
                                              << QStringList{QStringLiteral("الكاشير: "), QStringLiteral("طاولة 5")};
        QTest::newRow("takeaway") << Json{{"service_type", " Delivery "}, {"table_label", "A7"}, {"staff_label", "النادل"}}
                                  << QStringList{QStringLiteral("سفري: "), QStringLiteral("A7"), QStringLiteral("النادل: ")}
                                  << QStringList{QStringLiteral("طاولة: ")};
        QTest::newRow("staff only") << Json{{"table_label", "  "}}
                                    << QStringList{QStringLiteral("الكاشير: "), QStringLiteral("سارة")}
                                    << QStringList{QStringLiteral("طاولة: ")};
        QTest::newRow("no time label") << Json{{"order_time_label", " "}} << QStringList{QStringLiteral("5")}
                                       << QStringList{QStringLiteral("08-03-2025 9:07 م")};
        QTest::newRow("time unreadable") << Json{{"ordered_at", "yesterday"}} << QStringList{QStringLiteral("5")}
                                         << QStringList{QStringLiteral("وقت الطلب: ")};
    }
    void theHeaderRow()
    {
        QFETCH(Json, changes);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const LaidTicket t = layTicket(kitchenTicket(changes));
        for (const QString &p : present)
            QVERIFY2(t.text(p), qPrintable(p));
        for (const QString &a : absent)
            QVERIFY2(!t.text(a), qPrintable(a));
        if (const auto *table = t.text(QStringLiteral("طاولة: ")))
            QVERIFY(qAbs(table->rect.right() - t.doc->contentWidth()) < 1);
        if (const auto *staff = t.text(QStringLiteral("سارة")))
            QVERIFY(staff->rect.left() < 1);
    }

    // Labels the server sends in a left-to-right script stand at the left of their values, with
    // the time after them in its own order; the Arabic table prefix keeps its place at the right.
    void anEnglishLabelReadsLeftToRight()
    {
        const LaidTicket t = layTicket(kitchenTicket(
            Json{{"staff_label", "Cashier"}, {"staff_name", "Sarah"}, {"order_time_label", "Ordered"}, {"table_label", "Table 12"}}));
        const auto *label = t.text(QStringLiteral("Cashier:"));
        const auto *name = t.text(QStringLiteral("Sarah"));
        QVERIFY(label && name);
        QVERIFY(label->rect.left() < 1);
        QVERIFY(leftOf(label, name, 3));
        QCOMPARE(name->direction, Qt::LeftToRight);
        const auto *ordered = t.text(QStringLiteral("Ordered:"));
        const auto *time = t.text(QStringLiteral("08-03-2025 9:07 م"));
        QVERIFY(leftOf(ordered, time, 3));
        QCOMPARE(time->direction, Qt::LeftToRight);
        QVERIFY(leftOf(t.text(QStringLiteral("12")), t.text(QStringLiteral("طاولة: "))));
    }

    // A cashier's two-word name never breaks between its words while it fits the paper's width:
    // under its label, or on a row of its own with the table on the next.
    void aTwoWordNameStaysWhole_data()
    {
        QTest::addColumn<Json>("changes");
        for (const int size : {13, 18}) {
            QTest::addRow("english label, %d", size)
                << Json{{"staff_label", "Cashier"}, {"staff_name", "Omar Haddad"}, {"font_size", size}};
            QTest::addRow("arabic label, %d", size) << Json{{"staff_name", "Omar Haddad"}, {"font_size", size}};
        }
    }
    void aTwoWordNameStaysWhole()
    {
        QFETCH(Json, changes);
        const LaidTicket t = layTicket(kitchenTicket(changes));
        bool seen = false;
        for (const PosPdfLaidOut *node : t.root->findAll(PosPdfKind::Text))
            for (QString line : node->lines()) {
                line.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
                if (line.contains(QStringLiteral("Omar")) || line.contains(QStringLiteral("Haddad"))) {
                    QVERIFY2(line.contains(QStringLiteral("Omar Haddad")), qPrintable(node->lines().join(QStringLiteral(" | "))));
                    seen = true;
                }
            }
        QVERIFY(seen);
    }

    // A quantity never breaks from its sign, however large the type.
    void aQuantityStaysOnOneLine_data()
    {
        QTest::addColumn<Json>("fontSize");
        QTest::newRow("13") << Json(13);
        QTest::newRow("18") << Json(18);
        QTest::newRow("26") << Json(26);
    }
    void aQuantityStaysOnOneLine()
    {
        QFETCH(Json, fontSize);
        const LaidTicket t = layTicket(kitchenTicket(
            Json{{"font_size", fontSize},
                 {"lines", Json::array({Json{{"qty", 2}, {"name", "شاي"}}, Json{{"qty", 1.25}, {"name", "كنافة"}},
                                        Json{{"qty", 12.5}, {"name", "خبز"}}})}}));
        for (const QString &q : {QStringLiteral("2 ×"), QStringLiteral("1.25 ×"), QStringLiteral("12.5 ×")})
            QCOMPARE(t.text(q)->lineCount, 1);
        const double body = fontSize.get<double>() - 1;
        QVERIFY(t.text(QStringLiteral("2 ×"))->style.fontSize <= body);
        QVERIFY(t.text(QStringLiteral("1.25 ×"))->style.fontSize < body);
        QCOMPARE(t.text(QStringLiteral("شاي"))->style.fontSize, body);
    }

    void quantityText_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.0") << 2.0 << QStringLiteral("2 ×");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("0.5 ×");
        QTest::newRow("1.9996") << 1.9996 << QStringLiteral("2 ×");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("1.25 ×");
        QTest::newRow("0.333") << 0.333 << QStringLiteral("0.333 ×");
    }
    void quantityText()
    {
        QFETCH(double, qty);
        QFETCH(QString, text);
        QCOMPARE(PosKitchenPrinter::quantityText(qty), text);
    }

    // A present value of the wrong kind where a number or the lines belong fails the ticket.
    void aPayloadOfTheWrongKindFails_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::newRow("font size as text") << Json{{"font_size", "13"}};
        QTest::newRow("lines as an object") << Json{{"lines", Json{{"id", 1}}}};
        QTest::newRow("a line that is no object") << Json{{"lines", Json::array({Json{{"name", "شاي"}}, "شاي"})}};
        // Beyond 2^53 no till holds the quantity: the ticket fails (and shows as unprinted) rather
        // than printing a number nobody ordered.
        QTest::newRow("quantity 2^63 - 1")
            << Json{{"lines", Json::array({Json{{"qty", std::numeric_limits<qint64>::max()}, {"name", "شاي"}}})}};
        QTest::newRow("quantity 1e300") << Json{{"lines", Json::array({Json{{"qty", 1e300}, {"name", "شاي"}}})}};
        QTest::newRow("quantity text 1e20") << Json{{"lines", Json::array({Json{{"qty", "1e20"}, {"name", "شاي"}}})}};
        // Beyond a double as text is beyond a till as well, never a quantity of 1.
        QTest::newRow("quantity text 1e400") << Json{{"lines", Json::array({Json{{"qty", "1e400"}, {"name", "شاي"}}})}};
        // A quantity that is no number fails the ticket (it shows as unprinted), never "1 ×".
        for (const Json &qty : {Json("NaN"), Json("0x10"), Json("12kg"), Json("abc"), Json(""), Json(true)})
            QTest::addRow("quantity %s", qty.dump().c_str()) << Json{{"lines", Json::array({Json{{"qty", qty}, {"name", "شاي"}}})}};
    }

    // A quantity sent as text reads as the order screen reads it.
    void aQuantityAsTextIsRead()
    {
        const LaidTicket t = layTicket(kitchenTicket(
            Json{{"lines", Json::array({Json{{"qty", "3"}, {"name", "شاي"}}, Json{{"qty", " 0.5 "}, {"name", "خبز"}},
                                        Json{{"qty", 9007199254740992.0}, {"name", "ماء"}}})}}));
        QVERIFY(t.text(QStringLiteral("3 ×")));
        QVERIFY(t.text(QStringLiteral("0.5 ×")));
        QVERIFY(t.text(QStringLiteral("9007199254740992 ×")));
    }

    // A quantity in any script's digits reaches the kitchen as its number, read off the paper:
    // an order for three in Arabic-Indic or Persian digits never prints as one.
    void aQuantityInAnyScriptPrintsItsNumber_data()
    {
        QTest::addColumn<Json>("qty");
        QTest::addColumn<QString>("printed");
        QTest::newRow("Arabic-Indic three") << Json("\u0663") << "3";
        QTest::newRow("Persian three") << Json("\u06F3") << "3";
        QTest::newRow("full-width three") << Json("\uFF13") << "3";
        QTest::newRow("Arabic one and a half") << Json("\u0661\u066B\u0665") << "1.5";
        QTest::newRow("comma as the point") << Json("1,5") << "1.5";
    }
    void aQuantityInAnyScriptPrintsItsNumber()
    {
        QFETCH(Json, qty);
        QFETCH(QString, printed);
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const std::unique_ptr<PosPdfDocument> doc =
            PosKitchenPrinter::buildTicketDocument(kitchenTicket(Json{{"lines", Json::array({Json{{"qty", qty}, {"name", "شاي"}}})}}));
        const QString text = PdfProbe::normalized(PdfProbe::text(doc->toPdf()));
        // The figure and its sign, in whichever order the reader gives the run.
        const auto quantity = [](const QString &figure) {
            const QString f = QRegularExpression::escape(figure);
            return QRegularExpression(QStringLiteral("(^|\\s)(%1\\s*×|×\\s*%1)(\\s|$)").arg(f));
        };
        QVERIFY2(text.contains(quantity(printed)), qPrintable(text));
        QVERIFY2(!text.contains(quantity(QStringLiteral("1"))), qPrintable(text));
    }

    // A name of a megabyte is cut before it is laid out: the ticket comes out at once, the name's
    // beginning on it.
    void aHugeNameIsCut()
    {
        const QString name = QStringLiteral("كباب ") + QString(1 << 20, u'x');
        const LaidTicket t = layTicket(kitchenTicket(Json{{"lines", Json::array({Json{{"qty", 1}, {"name", name.toStdString()}}})}}));
        const auto found = t.root->findAll([](const PosPdfLaidOut &n) {
            return n.kind == PosPdfKind::Text && n.text.startsWith(QStringLiteral("كباب"));
        });
        QCOMPARE(found.size(), std::size_t(1));
        QVERIFY2(found.front()->text.size() <= 1000, qPrintable(QString::number(found.front()->text.size())));
        QVERIFY(found.front()->text.endsWith(QChar(0x2026)));
    }
    void aPayloadOfTheWrongKindFails()
    {
        QFETCH(Json, changes);
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, PosKitchenPrinter::buildTicket(kitchenTicket(changes)));
    }

    void onlyTicketsWithLinesPrint_data()
    {
        QTest::addColumn<Json>("lines");
        QTest::addColumn<bool>("print");
        QTest::newRow("missing") << Json() << false;
        QTest::newRow("empty") << Json::array() << false;
        QTest::newRow("one") << Json::array({Json{{"name", "شاي"}}}) << true;
        QTest::newRow("wrong kind, fails later") << Json("x") << true;
    }
    void onlyTicketsWithLinesPrint()
    {
        QFETCH(Json, lines);
        QFETCH(bool, print);
        Json payload = kitchenTicket();
        if (lines.is_null())
            payload.erase("lines");
        else
            payload["lines"] = lines;
        QCOMPARE(PosKitchenPrinter::hasLines(payload), print);
    }

    // A careless or hostile payload: notes and names of 150 and 300 unbroken characters, a long
    // station, staff name and table. Every line of glyphs stays inside its cell and the paper, no
    // two texts stand over each other, and nothing is set below the readable floor.
    void noTextLeavesItsCell_data()
    {
        QTest::addColumn<Json>("payload");
        for (const bool arabic : {true, false}) {
            const QString word = arabic ? QStringLiteral("بدونبصلوبدونطماطممعصلصةحارة") : QStringLiteral("nosaltnoonionextrasaucewellcooked");
            const auto text = [&word](int length) { return word.repeated(length / int(word.size()) + 1).left(length).toStdString(); };
            const Json lines = Json::array({Json{{"qty", 2}, {"name", arabic ? "كباب لحم" : "Lamb kebab"}, {"notes", text(150)}},
                                            Json{{"qty", 1}, {"name", text(120)}, {"notes", text(300)}},
                                            Json{{"qty", 12.5}, {"name", text(300)}}});
            QTest::addRow("ticket-hostile-%s", arabic ? "ar" : "en")
                << kitchenTicket(Json{{"station_label", text(100)}, {"staff_name", text(80)}, {"table_label", text(60)},
                                      {"staff_label", arabic ? "الكاشير" : "Cashier"}, {"lines", lines}});
            QTest::addRow("ticket-hostile-48pt-margins-%s", arabic ? "ar" : "en")
                << kitchenTicket(Json{{"margin_left", 48}, {"margin_right", 48}, {"lines", lines}});
        }
    }

    void noTextLeavesItsCell()
    {
        QFETCH(Json, payload);
        const std::unique_ptr<PosPdfDocument> doc = PosKitchenPrinter::buildTicketDocument(payload);
        const PosPdfLaidOut &root = doc->laidOut();
        QVERIFY(!root.findAll(PosPdfKind::Text).empty());
        const QStringList faults = PrintInkCheck::faults(*doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QStringList files = PdfProbe::renderPng(doc->toPdf(), QString::fromLatin1(QTest::currentDataTag()), 200);
        qInfo().noquote() << "rendered" << files.join(QLatin1Char(' '));
    }


    // Marks stacked on one letter (10, 100 or 1,000 above, 100 below) and graphemes wider than
    // their room (200 men joined into one, a wide letter) in a line's name or note, or in the
    // header: every glyph's ink stays in its cell, on the paper and off every other text; the row
    // takes the height its marks need, at most a line more above and below; the header and the
    // order time stand where they stand on an ordinary ticket; ten marks print whole.
    void marksAndWideGraphemesStayInTheirCells_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<Json>("ordinary");
        QTest::addColumn<bool>("inALine");
        for (const auto &[tag, hostile] : HostileText::all()) {
            const std::string text = hostile.toStdString();
            for (const bool arabic : {true, false}) {
                const char *lang = arabic ? "ar" : "en";
                const Json base = arabic ? kitchenTicket() : kitchenTicket(englishTicketChanges());
                Json named = base;
                named["lines"][0]["name"] = text;
                QTest::addRow("ticket-%s-name-%s", tag, lang) << named << base << true;
                Json noted = base;
                noted["lines"][1]["notes"] = text;
                QTest::addRow("ticket-%s-note-%s", tag, lang) << noted << base << true;
            }
            Json station = kitchenTicket();
            station["station_label"] = text;
            station["staff_name"] = text;
            QTest::addRow("ticket-%s-header-ar", tag) << station << kitchenTicket() << false;
        }
    }

    void marksAndWideGraphemesStayInTheirCells()
    {
        QFETCH(Json, payload);
        QFETCH(Json, ordinary);
        QFETCH(bool, inALine);
        const LaidTicket t = layTicket(payload);
        const LaidTicket usual = layTicket(ordinary);
        const QStringList faults = PrintInkCheck::faults(*t.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag.contains(QLatin1String("-name-")) && !tag.contains(QLatin1String("10-marks")) && PdfProbe::missingTools().isEmpty())
            qInfo().noquote() << "rendered" << PdfProbe::renderPng(t.doc->toPdf(), tag, 150).join(QLatin1Char(' '));
        // Each text is at most two lines higher than its lines.
        for (const PosPdfLaidOut *text : t.root->findAll(PosPdfKind::Text)) {
            const QList<QRectF> lines = text->lineRects();
            QVERIFY(!lines.isEmpty());
            QVERIFY2(text->rect.height() <= lines.first().height() * (lines.size() + 2) + 0.01,
                     qPrintable(QString::number(text->rect.height())));
            if (tag.contains(QLatin1String("-10-marks-")) && text->text.contains(QChar(0x0301)))
                QVERIFY2(!text->clipRect(), "ten marks print whole");
        }
        // The ticket grows by at most the two lines' room of each text holding marks.
        const double line = usual.text(QStringLiteral("2 ×"))->rect.height();
        QVERIFY2(t.doc->pageSize().height() <= usual.doc->pageSize().height() + (inALine ? 2 : 4) * line + 1,
                 qPrintable(QString::number(t.doc->pageSize().height())));
        if (!inALine)
            return;
        for (const QString &header : usual.root->texts().mid(0, usual.root->texts().indexOf(PosKitchenPrinter::quantityHeader) + 3)) {
            const PosPdfLaidOut *here = t.root->findText(header);
            QVERIFY2(here, qPrintable(header));
            QCOMPARE(here->rect, usual.root->findText(header)->rect);
        }
    }

    // A note of 200 line feeds, or of a thousand letters broken in the narrow note column, prints
    // its first lines, the last one ending in an ellipsis: a ticket of centimetres, not metres.
    void aTextOfManyLinesIsCut_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("200 line feeds") << QStringLiteral("بدون بصل") + QString(200, QLatin1Char('\n')) + QStringLiteral("صلصة");
        QTest::newRow("200 lines") << QStringLiteral("سطر\n").repeated(200);
        QTest::newRow("a thousand letters") << QStringLiteral("nosaltnoonion").repeated(77);
    }

    void aTextOfManyLinesIsCut()
    {
        QFETCH(QString, note);
        Json payload = kitchenTicket();
        payload["lines"][0]["notes"] = note.toStdString();
        const LaidTicket t = layTicket(payload);
        const auto cut = t.root->findAll([](const PosPdfLaidOut &n) { return n.kind == PosPdfKind::Text && n.text.endsWith(QChar(0x2026)); });
        QCOMPARE(cut.size(), std::size_t(1));
        QCOMPARE(cut.front()->lineCount, PosPdfLayoutEngine::mostLinesPerText);
        QVERIFY(note.startsWith(QString(cut.front()->text).chopped(1).trimmed()));
        // 24 lines of the body size and the rest of the ticket: well under half a metre.
        QVERIFY2(t.doc->pageSize().height() < 1000, qPrintable(QString::number(t.doc->pageSize().height())));
        const QStringList faults = PrintInkCheck::faults(*t.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A ticket of more lines than five metres of roll hold prints its first lines and, under them,
    // how many more there are; never metres of paper.
    void aTicketLongerThanThePaperIsCut_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("cut");
        QTest::newRow("60 lines print whole") << 60 << QStringLiteral("بدون بصل") << false;
        QTest::newRow("450 lines, 400 print") << 450 << QStringLiteral("بدون بصل") << true;
        QTest::newRow("3,000 lines with long notes") << 3000 << QStringLiteral("بدون بصل، الصلصة على جنب، خبز إضافي") << true;
    }

    void aTicketLongerThanThePaperIsCut()
    {
        QFETCH(int, count);
        QFETCH(QString, note);
        QFETCH(bool, cut);
        Json lines = Json::array();
        for (int i = 1; i <= count; ++i)
            lines.push_back(Json{{"qty", 1}, {"name", QStringLiteral("صنف %1").arg(i).toStdString()}, {"notes", note.toStdString()}});
        const LaidTicket t = layTicket(kitchenTicket(Json{{"lines", lines}}));
        QVERIFY2(t.doc->pageSize().height() <= PosPaperLength::longestRollPt,
                 qPrintable(QString::number(t.doc->pageSize().height())));
        int shown = 0;
        while (shown < count && t.text(QStringLiteral("صنف %1").arg(shown + 1)))
            ++shown;
        QVERIFY(!t.text(QStringLiteral("صنف %1").arg(shown + 1)));
        const QByteArray pdf = t.doc->toPdf();
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        if (!cut) {
            QCOMPARE(shown, count);
            QVERIFY(!text.contains(QChar(0x2026)));
            return;
        }
        // As many lines as the bound takes: all it counts, or a roll filled to within a line or two.
        QVERIFY2(shown == PosPaperLength::mostLines || t.doc->pageSize().height() > PosPaperLength::longestRollPt - 150,
                 qPrintable(QString::number(shown)));
        // The mark under the lines, in the ticket's language.
        const QString mark = PosPaperLength::cutMarkText(QStringLiteral("أصناف لم تُطبع: %1").arg(count - shown));
        QVERIFY2(t.root->texts().last().remove(QChar(0x2066)).remove(QChar(0x2069)) == mark, qPrintable(t.root->texts().last()));
        QVERIFY2(text.contains(QStringLiteral("أصناف لم تُطبع")) && text.contains(QString::number(count - shown)),
                 qPrintable(text.right(300)));
        QVERIFY(text.contains(QStringLiteral("صنف 1")));
        const QStringList faults = PrintInkCheck::faults(*t.doc);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (count == 3000)
            qInfo().noquote() << "rendered" << PdfProbe::renderPng(pdf, QStringLiteral("ticket-cut-3000-lines-ar"), 30).join(QLatin1Char(' '));
    }

    // Direction overrides, embeddings and isolates in the server's texts are dropped before layout:
    // each text prints in its logical order, on the laid-out tree and read back from the page
    // ("12" for a table, never "21").
    void serverTextPrintsInItsLogicalOrder_data()
    {
        QTest::addColumn<Json>("changes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("table after an override") << Json{{"table_label", "\u202E12"}} << QStringLiteral("12") << QStringLiteral("21");
        QTest::newRow("table word and number in an embedding")
            << Json{{"table_label", "\u202Bطاولة 34\u202C"}} << QStringLiteral("34") << QStringLiteral("43");
        QTest::newRow("item after an override")
            << Json{{"lines", Json::array({Json{{"qty", 1}, {"name", "\u202ETea 250"}}})}} << QStringLiteral("Tea 250")
            << QStringLiteral("052 aeT");
        QTest::newRow("note in a right-to-left isolate")
            << Json{{"lines", Json::array({Json{{"qty", 1}, {"name", "Tea"}, {"notes", "\u20670770 123 4567\u2069"}}})}}
            << QStringLiteral("0770 123 4567") << QStringLiteral("4567 123 0770");
        QTest::newRow("staff after a stray isolate and a left-to-right override")
            << Json{{"staff_name", "\u2066\u202DSarah 7"}, {"station_label", "\u202EGrill 2"}} << QStringLiteral("Grill 2")
            << QStringLiteral("2 llirG");
    }

    void serverTextPrintsInItsLogicalOrder()
    {
        QFETCH(Json, changes);
        QFETCH(QString, shown);
        QFETCH(QString, reversed);
        const LaidTicket t = layTicket(kitchenTicket(changes));
        for (const QString &text : t.texts())
            for (const QChar c : text)
                QVERIFY2(!(c.unicode() >= 0x202A && c.unicode() <= 0x202E) && c.unicode() != 0x2067,
                         qPrintable(QStringLiteral("a direction control left in: ") + text));
        QVERIFY2(t.text(shown), qPrintable(t.texts().join(QLatin1Char('|'))));
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QByteArray pdf = t.doc->toPdf();
        // Read back without the marks poppler adds around runs, a wrapped note on one line.
        const QString page = PdfProbe::normalized(PdfProbe::text(pdf)).simplified();
        QVERIFY2(page.contains(shown) && !page.contains(reversed), qPrintable(page));
        if (QByteArray(QTest::currentDataTag()) == "table after an override")
            qInfo().noquote() << "rendered" << PdfProbe::renderPng(pdf, QStringLiteral("ticket-direction-controls-ar"), 200).join(QLatin1Char(' '));
    }

    // The count of the lines left off is written in the ticket's language (its own words are
    // Arabic), whatever language the interface is in.
    void theCountOfLinesLeftOffIsInTheTicketsLanguage()
    {
        PosLocaleController *controller = runTask(PosLocaleController::load());
        runTask(controller->setLocale(PosLocale::en));
        const auto restore = qScopeGuard([] { PosLocaleController::resetForTesting(); });
        Json lines = Json::array();
        for (int i = 1; i <= 450; ++i)
            lines.push_back(Json{{"qty", 1}, {"name", QStringLiteral("صنف %1").arg(i).toStdString()}});
        const LaidTicket t = layTicket(kitchenTicket(Json{{"lines", lines}}));
        const QString mark = t.root->texts().last();
        QVERIFY2(mark.contains(PosL10n(PosKitchenPrinter::documentLocale).t(QStringLiteral("print.itemsNotPrinted"))), qPrintable(mark));
        QVERIFY2(!mark.contains(PosL10n(PosLocale::en).t(QStringLiteral("print.itemsNotPrinted"))), qPrintable(mark));
        QVERIFY(mark.contains(QStringLiteral("50")));
    }

    // The paper as a cook reads it: Arabic and English tickets, a void ticket, read back with
    // poppler and rendered for a person to look at.
    void ticketsAreRenderedForALook_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("ticket-kitchen-ar") << kitchenTicket() << QStringList{QStringLiteral("مطبخ"), QStringLiteral("08-03-2025")};
        QTest::newRow("ticket-void-ar") << kitchenTicket(Json{{"is_cancel", true}, {"font_size", 16}})
                                        << QStringList{QStringLiteral("إلغاء"), QStringLiteral("Pepsi")};
        // A size of 1e300 from the print configuration prints at the largest size, not blank.
        QTest::newRow("ticket-huge-size-ar") << kitchenTicket(Json{{"font_size", 1e300}})
                                             << QStringList{QStringLiteral("مطبخ"), QStringLiteral("Pepsi")};
        QTest::newRow("ticket-long-ar")
            << kitchenTicket(Json{{"staff_name", "محمد عبد الرحمن الجبوري"},
                                  {"service_type", "delivery"},
                                  {"table_label", "سفري 112"},
                                  {"lines", Json::array({Json{{"qty", 12}, {"name", "مشاوي مشكلة عائلية مع خبز تنور وسلطة"}, {"notes", "الصلصة على جنب، بدون طماطم"}},
                                                         Json{{"qty", 1.25}, {"name", "كنافة"}}})}})
            << QStringList{QStringLiteral("الجبوري"), QStringLiteral("112")};
        QTest::newRow("ticket-kitchen-en")
            << kitchenTicket(Json{{"station_label", "Grill station"},
                                  {"staff_name", "Sarah Jones"},
                                  {"staff_label", "Cashier"},
                                  {"table_label", "Table 12"},
                                  {"order_time_label", "Ordered"},
                                  {"lines", Json::array({Json{{"qty", 2}, {"name", "Lamb kebab with rice and grilled tomatoes"}, {"notes", "no onion, extra sauce"}},
                                                         Json{{"qty", 1.5}, {"name", "Lentil soup"}}})}})
            << QStringList{QStringLiteral("Grill"), QStringLiteral("Sarah"), QStringLiteral("12")};
    }
    void ticketsAreRenderedForALook()
    {
        QFETCH(Json, payload);
        QFETCH(QStringList, words);
        const QByteArray pdf = PosKitchenPrinter::buildTicketDocument(payload)->toPdf();
        const QString missing = PdfProbe::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        const QStringList files = PdfProbe::renderPng(pdf, QString::fromLatin1(QTest::currentDataTag()), 200);
        QCOMPARE(files.size(), 1);
        qInfo().noquote() << "rendered" << files.first();
        QCOMPARE(PdfProbe::pageSizes(pdf).size(), 1);
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        for (const QString &w : words)
            QVERIFY2(text.contains(w), qPrintable(text));
        for (const PdfProbe::Font &f : PdfProbe::fonts(pdf))
            QVERIFY2(f.embedded, qPrintable(f.name));
    }
};

POS_TEST(TestKitchenTickets)

#include "test_kitchen_tickets.moc"
