/*
 * Qt Test suite that checks how online orders are worded and drawn. A slot ending in _data fills a
 * table, and the slot of the same name runs once per row, with a fresh WidgetTestEnv built before
 * it and destroyed after it. Orders start as JSON and go through posOrderSummaryFromMap, so the
 * reading of server data is exercised together with the widgets. The format tests pass in a fixed
 * clock; the card tests look up children by object name, mostly without showing a window; the list
 * and segment row tests show a real window and send mouse or finger input. Layout, animation and
 * deletion may finish in later events, hence the QTRY checks.
 */
#include "core/pos_json_type_error.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/app_orders/app_orders_stats_row.h"
#include "support/finger_drag.h"
#include "support/test_registry.h"
#include "widgets/app_order_card.h"
#include "widgets/app_order_card_grid.h"
#include "widgets/app_order_format.h"
#include "widgets/app_orders_empty.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Goes through the same reader as a server answer, so it throws PosJsonTypeError when a figure
// cannot be read; itemQuantities() relies on that for its refused rows.
PosOrderSummaryEntity viewsOrder(const Json &fields)
{
    return posOrderSummaryFromMap(fields);
}

// Builds lines that differ from one another: quantities alternate 1, 2, 1 and so on, and totals
// rise by 1500. For a count of 3 that gives Item 1 to Item 3 with totals 1500, 3000 and 4500.
Json viewsLines(int count)
{
    // Starts as an array, not as a null value, so that a count of 0 gives an order with an empty
    // list of items.
    Json lines = Json::array();
    for (int i = 0; i < count; ++i)
        lines.push_back(Json{{"qty", 1 + i % 2}, {"name", "Item " + std::to_string(i + 1)}, {"line_total", 1500 * (i + 1)}});
    return lines;
}

// The text without the direction isolates that wrap numbers.
QString viewsPlain(QString text)
{
    // The left-to-right, right-to-left and first-strong isolates and the mark that closes them.
    // Other direction marks are left in and would still make a comparison fail. The text is taken
    // by value, so the caller's string is untouched.
    for (char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// The accessible names (texts) of a card's children with the object name.
QStringList viewsTexts(const QWidget *card, const QString &name)
{
    // isVisibleTo(card) asks whether the child would show if the card did, so this works on a card
    // that was never shown, while children hidden on purpose are left out. Labels give their text,
    // other widgets their accessible name. Callers compare the whole list, which also catches a
    // chip drawn twice.
    QStringList texts;
    for (const QWidget *w : card->findChildren<QWidget *>(name))
        if (w->isVisibleTo(card))
            texts << (qobject_cast<const QLabel *>(w) ? qobject_cast<const QLabel *>(w)->text() : w->accessibleName());
    return texts;
}

} // namespace

// The online-order views on their own: the formats, the card's rules, the segment row and the list
// (cards kept per order, columns by width, pull-to-refresh).
class TestAppOrderViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Qt Test calls this before each data row too, not just before each test function, so a row
    // that changes the locale does so on an environment of its own.
    void init() { m_env = std::make_unique<WidgetTestEnv>(); }
    // Runs after the test function has returned, also when a check failed, so the cards and
    // windows local to the test are gone before the environment is. Without the reset, the
    // assignment in init() would build the next environment while the old one still lived.
    void cleanup() { m_env.reset(); }

    // The rows sit on both sides of each change of unit: 59 and 60 seconds, 59:59 and one hour,
    // 23:59 and a full day. A negative age is an order placed ahead of the till's clock.
    void timeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // The casts are needed: Qt Test checks the type of each value against its column, and a
        // plain int does not match a qint64 column.
        QTest::newRow("in the future") << qint64(-300) << QStringLiteral("Just now");
        QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("Just now");
        QTest::newRow("one minute") << qint64(60) << QStringLiteral("1 min ago");
        QTest::newRow("59:59") << qint64(59 * 60 + 59) << QStringLiteral("59 min ago");
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("1 h ago");
        QTest::newRow("23:59") << qint64(23 * 3600 + 59 * 60) << QStringLiteral("23 h ago");
        // From a day on, the clock time of the order replaces the age. Going back 24 hours from
        // 09:15:30 lands on 09:15:30 the day before, hence 09:15, as long as local time does not
        // shift in between.
        QTest::newRow("a day") << qint64(24 * 3600) << QStringLiteral("09:15");
    }

    void timeAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // A fixed moment, handed to the format as its "now", so the result does not depend on when
        // the test runs.
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 15, 30));
        const QDateTime at = now.addSecs(-secondsAgo);
        const PosL10n l10n(PosLocale::en);
        // Sent by the server in UTC; read in local time.
        const Json created = at.toUTC().toString(Qt::ISODate).toStdString();
        const std::optional<QString> text = AppOrderFormat::timeAgo(l10n, created, now);
        // Must come before the text is dereferenced: a failed QVERIFY returns from the function,
        // so an empty optional is never read.
        QVERIFY(text);
        QCOMPARE(viewsPlain(*text), expected);
    }

    // A right-to-left page writes the age in its own script, with no Latin unit ("21 d").
    void timeAgoInItsOwnScript_data()
    {
        // The digits stay Western in these languages; the words around them and their order
        // change. In Arabic and Kurdish the word for "ago" comes before the number.
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("persian minutes") << PosLocale::fa << qint64(21 * 60) << QStringLiteral("21 دقیقه پیش");
        QTest::newRow("persian hours") << PosLocale::fa << qint64(3 * 3600) << QStringLiteral("3 ساعت پیش");
        QTest::newRow("arabic minutes") << PosLocale::ar << qint64(21 * 60) << QStringLiteral("منذ 21 د");
        QTest::newRow("kurdish hours") << PosLocale::ku << qint64(3 * 3600) << QStringLiteral("پێش 3 کاتژمێر");
    }

    void timeAgoInItsOwnScript()
    {
        QFETCH(PosLocale, locale);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 15, 30));
        const Json created = now.addSecs(-secondsAgo).toUTC().toString(Qt::ISODate).toStdString();
        const std::optional<QString> text = AppOrderFormat::timeAgo(PosL10n(locale), created, now);
        QVERIFY(text);
        QCOMPARE(viewsPlain(*text), expected);
        // Static, so the expression is built once for all rows. The check looks at the text
        // itself, so it would also catch a Latin unit that had slipped into an expected value.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY2(!viewsPlain(*text).contains(latin), qPrintable(*text));
    }

    // The moment the text next changes: the next whole minute of age below an hour (a time ahead
    // reads "Just now" until a minute after it), the next whole hour below a day, then never. At
    // that moment the text indeed differs from the one before it.
    void timeAgoChangesAt_data()
    {
        // The two columns count from different points: secondsAgo back from now, changesAfter
        // forward from the moment the order was placed. An order 65 seconds old changes at 120,
        // which is 55 seconds after now; one placed 300 seconds ahead changes at 60, which is 360
        // seconds after now.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<qint64>("changesAfter"); // seconds after the order was placed; -1: never
        QTest::newRow("in the future") << qint64(-300) << qint64(60);
        QTest::newRow("just placed") << qint64(0) << qint64(60);
        QTest::newRow("59 seconds") << qint64(59) << qint64(60);
        QTest::newRow("65 seconds") << qint64(65) << qint64(120);
        QTest::newRow("59:59") << qint64(59 * 60 + 59) << qint64(3600);
        QTest::newRow("one hour") << qint64(3600) << qint64(7200);
        QTest::newRow("23:59:59") << qint64(24 * 3600 - 1) << qint64(24 * 3600);
        QTest::newRow("a day") << qint64(24 * 3600) << qint64(-1);
    }

    void timeAgoChangesAt()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(qint64, changesAfter);
        const QDateTime now(QDate(2026, 3, 10), QTime(9, 15, 30));
        const QDateTime at = now.addSecs(-secondsAgo);
        // ISODate keeps whole seconds only. Nothing is lost here, because the fixed time has no
        // milliseconds, and so the exact comparison of moments below can hold.
        const Json created = at.toUTC().toString(Qt::ISODate).toStdString();
        const std::optional<QDateTime> next = AppOrderFormat::timeAgoChangesAt(created, now);
        // Compares presence first, so a missing moment fails the rows that expect one, and an
        // unexpected moment fails the row marked -1. After that an empty result can only be the
        // "never" case.
        QCOMPARE(next.has_value(), changesAfter >= 0);
        if (!next)
            return;
        QCOMPARE(*next, at.addSecs(changesAfter));
        const PosL10n l10n(PosLocale::en);
        // Pins the moment from both sides. For the 65-second row the text is still "1 min ago" one
        // millisecond before 120 seconds and "2 min ago" at 120. A moment given too early would
        // fail the second check, one given too late the first.
        QCOMPARE(AppOrderFormat::timeAgo(l10n, created, next->addMSecs(-1)), AppOrderFormat::timeAgo(l10n, created, now));
        QVERIFY(AppOrderFormat::timeAgo(l10n, created, *next) != AppOrderFormat::timeAgo(l10n, created, now));
    }

    void timeAgoWithoutADate_data()
    {
        QTest::addColumn<QString>("kind");
        // Plain literals are enough here: Qt Test stores a const char pointer as a QString, which
        // is the type of the column.
        QTest::newRow("none") << "none";
        QTest::newRow("null") << "null";
        QTest::newRow("not a date") << "text";
    }

    void timeAgoWithoutADate()
    {
        QFETCH(QString, kind);
        // Three different inputs: no value at all, a JSON null that is present, and a text that is
        // no date. They are named in the table and built here because the first is an absent
        // optional, not a JSON value.
        const std::optional<Json> created = kind == QLatin1String("none") ? std::nullopt
            : kind == QLatin1String("null")                             ? std::optional<Json>(Json(nullptr))
                                                                        : std::optional<Json>(Json("yesterday"));
        // The answer has to be an absent text, not an empty one. The real clock will do, since
        // without a date there is no age to work out.
        QCOMPARE(AppOrderFormat::timeAgo(PosL10n(PosLocale::en), created, QDateTime::currentDateTime()), std::nullopt);
    }

    // The currency reads as on every other screen of the language: the dinar sign in Arabic script,
    // the code in Latin.
    void amount_data()
    {
        // Without a currency the number is also written without thousands separators: 12500
        // against 12,500 IQD. The Persian row sends the code in lower case and still expects the
        // dinar sign.
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no currency") << PosLocale::en << QString() << QStringLiteral("12500");
        QTest::newRow("IQD") << PosLocale::en << QStringLiteral("IQD") << QStringLiteral("12,500 IQD");
        QTest::newRow("IQD in Turkish") << PosLocale::tr << QStringLiteral("IQD") << QStringLiteral("12,500 IQD");
        QTest::newRow("IQD in Arabic") << PosLocale::ar << QStringLiteral("IQD") << QStringLiteral("12,500 د.ع");
        QTest::newRow("IQD in Persian") << PosLocale::fa << QStringLiteral("iqd") << QStringLiteral("12,500 د.ع");
        QTest::newRow("dollars in Arabic") << PosLocale::ar << QStringLiteral("USD") << QStringLiteral("12,500 $");
    }

    void amount()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        // amount() takes no locale, unlike timeAgo(), so the language has to be set on the
        // environment before the format is called and before the card is built.
        m_env->setLocale(locale);
        // The format's own text is compared as it stands, while the card's label goes through
        // viewsPlain() first, so isolates are accepted on the card but not in the bare format.
        QCOMPARE(AppOrderFormat::amount(12500, currency), expected);
        AppOrderCard card(viewsOrder(Json{{"id", 5}, {"status", "pending"}, {"total", 12500}, {"currency", currency.toStdString()}}),
                          QStringLiteral("pending"));
        QCOMPARE(viewsPlain(card.findChild<QLabel *>(QStringLiteral("amount"))->text()), expected);
    }

    void status_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("pending") << "pending" << "New" << QColor(0xE9, 0x25, 0x2E);
        QTest::newRow("open") << "open" << "In progress" << QColor(0xE9, 0x25, 0x2E);
        QTest::newRow("preparing") << "preparing" << "Preparing" << QColor(0xE9, 0x25, 0x2E);
        QTest::newRow("out for delivery") << "out_for_delivery" << "Delivery" << QColor(0xE9, 0x25, 0x2E);
        QTest::newRow("completed") << "completed" << "Completed" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("rejected") << "rejected" << "Rejected" << QColor(0xDC, 0x26, 0x26);
        // A status the till does not know is shown as the server sent it, in grey, so a new server
        // status still gives a readable card. The statuses of a running order share one red;
        // completed and rejected have colours of their own.
        QTest::newRow("other") << "on_hold" << "on_hold" << QColor(0x6B, 0x72, 0x80);
    }

    void status()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        const AppOrderFormat::Status s = AppOrderFormat::status(PosL10n(PosLocale::en), status);
        QCOMPARE(s.label, label);
        QCOMPARE(s.color, color);
    }

    void service_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("label");
        QTest::newRow("delivery") << "delivery" << "Delivery";
        QTest::newRow("pickup") << "pickup" << "Pickup";
        QTest::newRow("dine in") << "dine_in" << "Dine in";
        QTest::newRow("case counts") << "Delivery" << "Delivery";
        // As with statuses, an unknown service keeps the server's own word as its label.
        QTest::newRow("other") << "curbside" << "curbside";
    }

    void service()
    {
        QFETCH(QString, service);
        QFETCH(QString, label);
        QCOMPARE(AppOrderFormat::serviceLabel(PosL10n(PosLocale::en), service), label);
        AppOrderCard card(viewsOrder(Json{{"id", 5}, {"status", "open"}, {"service_type", service.toStdString()}}),
                          QStringLiteral("active"));
        // Comparing with a list of one also requires that exactly one service chip is visible on
        // the card.
        QCOMPARE(viewsTexts(&card, QStringLiteral("service")), QStringList{label});
    }

    // When the details toggle shows, and what it says.
    void toggle_data()
    {
        // An active card has a toggle even with nothing to list; pending and history cards have
        // one only when there are notes or lines. In the rows with lines the label counts them, so
        // 3 lines read "Show items (3)".
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("label"); // empty: no toggle
        QTest::newRow("active, nothing") << "active" << false << 0 << "Show details";
        QTest::newRow("pending, nothing") << "pending" << false << 0 << "";
        QTest::newRow("history, nothing") << "history" << false << 0 << "";
        QTest::newRow("pending, notes") << "pending" << true << 0 << "Show details";
        QTest::newRow("pending, lines") << "pending" << false << 3 << "Show items (3)";
        QTest::newRow("history, lines") << "history" << false << 2 << "Show items (2)";
    }

    void toggle()
    {
        QFETCH(QString, mode);
        QFETCH(bool, notes);
        QFETCH(int, lines);
        QFETCH(QString, label);
        // The mode is passed to the card apart from the status, so the history rows can use an
        // open order: what is tested here depends on the mode, the notes and the lines.
        Json order{{"id", 9}, {"status", mode == QLatin1String("pending") ? "pending" : "open"}, {"items", viewsLines(lines)}};
        if (notes)
            order["notes"] = "Ring twice";
        AppOrderCard card(viewsOrder(order), mode);
        auto *toggle = card.findChild<QPushButton *>(QStringLiteral("toggle"));
        // An empty label in the table stands for "no toggle", so this one check covers both a
        // missing button and one that should not be there.
        QCOMPARE(bool(toggle), !label.isEmpty());
        if (!toggle)
            return;
        QCOMPARE(viewsPlain(toggle->text()), label);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(card.isExpanded());
        // Looks the button up again on each try instead of using the earlier pointer, so the check
        // holds whether the card relabels its button or builds a new one when it opens.
        QTRY_COMPARE(card.findChild<QPushButton *>(QStringLiteral("toggle"))->text(), QStringLiteral("Hide details"));
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("details")));
        // The notes block has to exist exactly when the order has notes; an opened active card
        // without them still has its details, but no empty notes block.
        QCOMPARE(bool(card.findChild<QWidget *>(QStringLiteral("notes"))), notes);
    }

    void itemRows_data()
    {
        // An open card lists ten lines at most and sums up the rest: 13 lines give 10 rows and "+
        // 3 more items". The 11-line row covers the singular, the 10-line row the case where
        // nothing is left over.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more"); // empty: none
        QTest::newRow("13 lines") << 13 << 10 << "+ 3 more items";
        QTest::newRow("11 lines") << 11 << 10 << "+ 1 more item";
        QTest::newRow("10 lines") << 10 << 10 << "";
        QTest::newRow("1 line") << 1 << 1 << "";
    }

    void itemRows()
    {
        QFETCH(int, lines);
        QFETCH(int, rows);
        QFETCH(QString, more);
        AppOrderCard card(viewsOrder(Json{{"id", 3}, {"status", "open"}, {"items", viewsLines(lines)}}), QStringLiteral("active"));
        card.setExpanded(true);
        QCOMPARE(card.findChildren<PosElidedLabel *>(QStringLiteral("itemName")).size(), rows);
        auto *moreLabel = card.findChild<QLabel *>(QStringLiteral("moreItems"));
        // A missing label is read as an empty text, so rows that expect no summary fail if one
        // appears, and the other rows fail without a null pointer being followed.
        QCOMPARE(moreLabel ? viewsPlain(moreLabel->text()) : QString(), more);
    }

    // The card's count of items says one item in the singular.
    void itemCountChip_data()
    {
        // English changes its word between one and two; the Arabic rows expect the same word for
        // one and for three.
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("en, one") << PosLocale::en << 1 << "1 item";
        QTest::newRow("en, two") << PosLocale::en << 2 << "2 items";
        QTest::newRow("tr, one") << PosLocale::tr << 1 << "1 ürün";
        QTest::newRow("ar, one") << PosLocale::ar << 1 << "1 صنف";
        QTest::newRow("ar, three") << PosLocale::ar << 3 << "3 صنف";
    }
    void itemCountChip()
    {
        QFETCH(PosLocale, locale);
        QFETCH(int, lines);
        QFETCH(QString, text);
        m_env->setLocale(locale);
        AppOrderCard card(viewsOrder(Json{{"id", 3}, {"status", "new"}, {"items", viewsLines(lines)}}), QStringLiteral("pending"));
        const QStringList texts = viewsTexts(&card, QStringLiteral("itemCount"));
        // Checked before first() is called, which must not be used on an empty list.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(viewsPlain(texts.first()), text);
    }

    // The quantity badge reads the number as the order screen, the ticket and the receipt read it:
    // an unsigned count is no negative one, a real is written without an exponent, digits of any
    // script are digits; text that is no number, or one no till holds, leaves the order unreadable.
    void itemQuantities_data()
    {
        // The quantity column holds raw JSON, because the type the server sends (integer,
        // unsigned, real, text or null) is what these rows vary. An empty expected text means the
        // order has to be refused.
        QTest::addColumn<Json>("qty");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << Json(2) << "2";
        QTest::newRow("2.5") << Json(2.5) << "2.5";
        // The largest a till holds; beyond, the answer is refused before any card is built.
        QTest::newRow("2^53 unsigned") << Json(quint64(1) << 53) << "9007199254740992";
        QTest::newRow("1e15") << Json(1e15) << "1000000000000000";
        QTest::newRow("text") << Json("3") << "3";
        QTest::newRow("padded decimal text") << Json(" 2.50 ") << "2.5";
        // 1.9996 is 0.0004 away from 2, inside the tolerance, so the badge shows the whole number.
        QTest::newRow("within 0.001 of a whole") << Json(1.9996) << "2";
        QTest::newRow("Arabic-Indic three") << Json("\u0663") << "3";
        QTest::newRow("Persian one and a half") << Json("\u06F1\u066B\u06F5") << "1.5";
        // A null quantity counts as 1, while an empty text, further down, is refused: absent and
        // malformed are kept apart.
        QTest::newRow("null") << Json() << "1";
        // Text that is no number is refused as a quantity no till holds is, never shown as 1.
        QTest::newRow("NaN") << Json("NaN") << "";
        QTest::newRow("hex") << Json("0x10") << "";
        QTest::newRow("with a unit") << Json("12kg") << "";
        QTest::newRow("empty text") << Json("") << "";
        // Written like a number, but larger than a double can hold, so it is refused along with
        // the texts that are no number.
        QTest::newRow("text 1e400") << Json("1e400") << "";
    }
    void itemQuantities()
    {
        QFETCH(Json, qty);
        QFETCH(QString, text);
        const Json order{{"id", 3}, {"status", "open"}, {"items", Json::array({Json{{"qty", qty}, {"name", "Tea"}, {"line_total", 1500}}})}};
        if (text.isEmpty()) {
            // Refused with the answer that brings it, before any card meets it.
            QVERIFY_THROWS_EXCEPTION(PosJsonTypeError, viewsOrder(order));
            // Refused rows end here; the card checks below need an order that could be read.
            return;
        }
        AppOrderCard card(viewsOrder(order), QStringLiteral("active"));
        card.setExpanded(true);
        QCOMPARE(viewsTexts(&card, QStringLiteral("itemQty")), QStringList{text});
    }

    // Figures from a careless or hostile server stay inside the card at the smallest width: a
    // total or a price beyond what a till holds says the order cannot be read (never a wrapped
    // 64-bit number or a double's digits, never a card thousands of pixels wide), and the quantity
    // badge shows the largest quantities whole.
    void hostileFiguresStayInTheCard_data()
    {
        QTest::addColumn<Json>("order");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("shown"); // texts the card shows whole
        // Varies the total, the line total, the quantity and the currency, and keeps the rest
        // full: phone, service and the largest signed 64-bit id, so the card is tested with long
        // text in its other places too.
        const auto order = [](Json total, Json lineTotal, Json qty, const char *currency) {
            return Json{{"id", 9223372036854775807LL}, {"status", "pending"}, {"total", total}, {"currency", currency},
                        {"phone", "07701234567"}, {"service_type", "delivery"},
                        {"items", Json::array({Json{{"qty", qty}, {"name", "Tea"}, {"line_total", lineTotal}}})}};
        };
        // With and without a currency, because amounts are written differently in the two cases,
        // as the rows of amount_data() show.
        for (const char *currency : {"", "IQD"}) {
            // The largest signed 64-bit number is about 9.22e18, so 9.3e18 lies just past it; the
            // rows after it go far beyond, and one goes below zero.
            QTest::addRow("total 9.3e18 %s", currency) << order(9.3e18, 1500, 1, currency) << false << QStringList();
            QTest::addRow("total 1e30 %s", currency) << order(1e30, 1500, 1, currency) << false << QStringList();
            QTest::addRow("total 1e300 %s", currency) << order(1e300, 1500, 1, currency) << false << QStringList();
            QTest::addRow("total -1e300 %s", currency) << order(-1e300, 1500, 1, currency) << false << QStringList();
            QTest::addRow("line total 1e300 %s", currency) << order(1500, 1e300, 1, currency) << false << QStringList();
        }
        QTest::newRow("the largest amount") << order(1e15, 1e15, 1, "IQD") << true
                                            << QStringList{QStringLiteral("#9223372036854775807"), QStringLiteral("1,000,000,000,000,000")};
        // This is 2 to the power of 53, the largest quantity accepted in itemQuantities_data(),
        // here checked for room on the card and not only for its digits.
        QTest::newRow("the largest quantity") << order(1500, 1500, 9007199254740992.0, "IQD") << true
                                              << QStringList{QStringLiteral("9007199254740992")};
        QTest::newRow("a quantity of three decimals") << order(1500, 1500, 123456.789, "IQD") << true
                                                      << QStringList{QStringLiteral("123456.789")};
    }
    void hostileFiguresStayInTheCard()
    {
        QFETCH(Json, order);
        QFETCH(bool, readable);
        QFETCH(QStringList, shown);
        // Each order is laid out in a left-to-right and in a right-to-left language, since the
        // card is mirrored and the currency text differs.
        for (const PosLocale locale : {PosLocale::en, PosLocale::ar}) {
            m_env->setLocale(locale);
            QWidget window;
            // The window has no layout, so the test alone decides the card's size. The window owns
            // the card and destroys it at the end of each turn of the loop.
            auto *card = new AppOrderCard(viewsOrder(order), QStringLiteral("active"), {}, &window);
            card->setExpanded(true);
            // One column at the smallest window, 480 px, less the page's margins.
            const int width = 440;
            // The card then gets exactly the height it asks for at this width, so a height
            // reported too small shows up below as a label that sticks out of the card.
            const int height = card->heightForWidth(width);
            QVERIFY2(height < 800, qPrintable(QString::number(height)));
            QVERIFY2(card->minimumSizeHint().width() <= width, qPrintable(QString::number(card->minimumSizeHint().width())));
            window.resize(width, height);
            card->setGeometry(0, 0, width, height);
            // The labels get their final places only once the window is shown and laid out;
            // measuring them earlier would check default geometry.
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // A card shows either the notice that it cannot be read or an amount, never both and
            // never neither.
            QCOMPARE(bool(card->findChild<QLabel *>(QStringLiteral("unreadable"))), !readable);
            QCOMPARE(bool(card->findChild<QLabel *>(QStringLiteral("amount"))), readable);
            QStringList texts;
            for (const QLabel *label : card->findChildren<QLabel *>()) {
                if (!label->isVisibleTo(card) || label->text().isEmpty())
                    continue;
                const QString text = viewsPlain(label->text());
                texts << text;
                // This is 2 to the power of 63, what a wrapped 64-bit number would show. It is one
                // more than the id used in the rows, so the id's own text does not trip the check.
                QVERIFY2(!text.contains(QStringLiteral("9223372036854775808")), qPrintable(text));
                // Labels may sit inside nested widgets, so their position is translated into the
                // card's coordinates before it is compared with the card's rectangle.
                const QRect box(label->mapTo(card, QPoint(0, 0)), label->size());
                QVERIFY2(card->rect().contains(box), qPrintable(text));
                // Shown whole: a one-line figure as wide as its label at most.
                if (!label->wordWrap())
                    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(), qPrintable(text));
            }
            // Looks for a part of the text, because the amount carries its currency and the id its
            // number sign. Rows that cannot be read list no figures and pass straight through.
            for (const QString &figure : shown)
                QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(figure); }),
                         qPrintable(texts.join(QLatin1Char('|'))));
        }
    }

    // The table chip and the footer by mode and status.
    void tableChipAndFooter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("floorTable");
        QTest::addColumn<bool>("tableChip");
        QTest::addColumn<QString>("footer"); // accept, openTable, driverHint or none
        // While an order is pending its table chip stays hidden, although the order has a table.
        // The button to open the table needs an active order with a floor table that is not out
        // for delivery; other active orders show the driver hint.
        QTest::newRow("pending") << "pending" << "pending" << true << false << "accept";
        QTest::newRow("open with table") << "active" << "open" << true << true << "openTable";
        QTest::newRow("preparing with table") << "active" << "preparing" << true << true << "openTable";
        QTest::newRow("out for delivery") << "active" << "out_for_delivery" << true << true << "driverHint";
        QTest::newRow("open without table") << "active" << "open" << false << true << "driverHint";
        QTest::newRow("history") << "history" << "completed" << true << true << "none";
    }

    void tableChipAndFooter()
    {
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(bool, floorTable);
        QFETCH(bool, tableChip);
        QFETCH(QString, footer);
        // The table label is always sent, and only the floor table's id varies. That is why the
        // row without a floor table still expects the chip but no button.
        Json order{{"id", 4}, {"status", status.toStdString()}, {"table_label", "D2"}};
        if (floorTable)
            order["pos_floor_table_id"] = 31;
        // The callback holds this list by reference, so it is declared before the card and
        // outlives it.
        QList<qint64> opened;
        AppOrderCard::Actions actions;
        actions.onOpenTable = [&opened](qint64 id) { opened << id; };
        AppOrderCard card(viewsOrder(order), mode, actions);
        QCOMPARE(viewsTexts(&card, QStringLiteral("table")), tableChip ? QStringList{QStringLiteral("D2")} : QStringList());
        // Looks for all three footers and requires just the named one. For "none" no name matches,
        // so none of them may exist.
        for (const QString &name : {QStringLiteral("accept"), QStringLiteral("openTable"), QStringLiteral("driverHint")})
            QCOMPARE(bool(card.findChild<QWidget *>(name)), name == footer);
        if (footer == QLatin1String("openTable")) {
            auto *open = card.findChild<QPushButton *>(QStringLiteral("openTable"));
            QVERIFY(open->text().endsWith(QStringLiteral(" · D2")));
            QTest::mouseClick(open, Qt::LeftButton);
            // The callback has to receive the floor table's id, 31, and not the order's own id, 4.
            QCOMPARE(opened, QList<qint64>{31});
        }
    }

    // A new poll keeps each order's card (and its expanded flag) and rebuilds only the changed one;
    // an order that left loses its card.
    void cardsKeptPerOrder()
    {
        auto window = posTestWindow(1366, 768);
        auto *column = new QVBoxLayout(window.get());
        AppOrdersList::Actions actions;
        auto *list = new AppOrdersList(actions, window.get());
        column->addWidget(list);
        // This order is sent again unchanged in the second poll, while the other is edited in
        // between; that contrast is what the rebuild counters below measure.
        const Json a{{"id", 1}, {"status", "open"}, {"total", 1000}, {"items", viewsLines(2)}};
        Json b{{"id", 2}, {"status", "open"}, {"total", 2000}, {"items", viewsLines(1)}};
        list->setOrders({viewsOrder(a), viewsOrder(b)}, 1, QStringLiteral("active"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A QPointer turns null when its widget is destroyed. That is how the test later sees that
        // the card of an order that left is really gone and not merely hidden.
        QPointer<AppOrderCard> first = list->card(1);
        QPointer<AppOrderCard> second = list->card(2);
        QVERIFY(first && second);
        QCOMPARE(first->objectName(), QStringLiteral("order-1"));
        // Tapped once the list is drawn, as a person would.
        QTRY_VERIFY(first->findChild<QPushButton *>(QStringLiteral("toggle"))->isVisible());
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("toggle")), Qt::LeftButton);
        QVERIFY(first->isExpanded());
        b["total"] = 2500;
        const Json c{{"id", 3}, {"status", "open"}};
        // Three changes in one poll: a new order in front, the first order as it was but moved,
        // and the second with a new total.
        list->setOrders({viewsOrder(c), viewsOrder(a), viewsOrder(b)}, 1, QStringLiteral("active"));
        QCOMPARE(list->card(1), first.data());
        QCOMPARE(list->card(2), second.data());
        QVERIFY(first->isExpanded());
        // Moving to another place in the list is no reason to rebuild; the changed total rebuilds
        // the second card once, inside the same widget.
        QCOMPARE(first->rebuildsForChanges(), 0);
        QCOMPARE(second->rebuildsForChanges(), 1);
        QCOMPARE(list->grid()->visibleCards().first(), list->card(3));
        list->setOrders({viewsOrder(b)}, 1, QStringLiteral("active"));
        // Retried, because a widget may be deleted in a later turn of the event loop and not
        // inside setOrders().
        QTRY_VERIFY(!first);
        QCOMPARE(list->hintCount()->text().contains(QLatin1Char('1')), true);
        // Another segment: cards of another mode.
        list->setOrders({viewsOrder(b)}, 0, QStringLiteral("pending"));
        // The same order id now has a card in the other mode, so a card left over from the earlier
        // segment must not be handed out as it was.
        QCOMPARE(list->card(2)->mode(), QStringLiteral("pending"));
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("desktop") << 1366 << 3;
        QTest::newRow("tablet") << 900 << 2;
        QTest::newRow("phone") << 480 << 1;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto window = posTestWindow(width, 700);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto *list = new AppOrdersList(AppOrdersList::Actions{}, window.get());
        column->addWidget(list);
        QList<PosOrderSummaryEntity> orders;
        for (int i = 1; i <= 4; ++i)
            orders << viewsOrder(Json{{"id", i}, {"status", "pending"}});
        list->setOrders(orders, 0, QStringLiteral("pending"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(list->grid()->columns(), columns);
        const QList<AppOrderCard *> cards = list->grid()->visibleCards();
        const int available = list->grid()->width();
        // The expected width is what remains after 32 px at the sides and 12 px between
        // neighbours, with 1 px allowed for rounding. A grid 900 px wide with two columns gives
        // (900 - 32 - 12) / 2 = 428, so at least 427.
        QVERIFY(cards.first()->width() >= (available - 32 - 12 * (columns - 1)) / columns - 1);
        // Confirms the column count by position: with several columns the second card stands level
        // with the first, with one column it stands below it.
        if (columns > 1)
            QCOMPARE(cards.at(1)->y(), cards.at(0)->y());
        else
            QVERIFY(cards.at(1)->y() > cards.at(0)->y());
        // A narrower window lays the cards out again.
        window->resize(480, 700);
        QTRY_COMPARE(list->grid()->columns(), 1);
    }

    // A downward drag from the top past the threshold runs the refresh once; a
    // short one does not; with no orders there is only the empty panel.
    void pullToRefresh_data()
    {
        // Distances in pixels on either side of the threshold, far enough from it that a small
        // change of the threshold does not break the test.
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("far") << 140 << 1;
        QTest::newRow("short") << 40 << 0;
    }

    void pullToRefresh()
    {
        QFETCH(int, distance);
        QFETCH(int, refreshes);
        auto window = posTestWindow(900, 700);
        auto *column = new QVBoxLayout(window.get());
        int ran = 0;
        AppOrdersList::Actions actions;
        // The co_return makes this lambda a coroutine, as the action's type requires. It awaits
        // nothing, so the refresh ends without waiting for any outside work.
        actions.onRefresh = [&ran]() -> QCoro::Task<void> {
            ++ran;
            co_return;
        };
        auto *list = new AppOrdersList(actions, window.get());
        column->addWidget(list);
        list->setOrders({viewsOrder(Json{{"id", 1}, {"status", "pending"}})}, 0, QStringLiteral("pending"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // One order fits the window: the list has nothing to scroll once laid out.
        QTRY_COMPARE(list->scrollArea()->verticalScrollBar()->maximum(), 0);
        QWidget *viewport = list->scrollArea()->viewport();
        // On the hint bar, which lets the press through.
        const QPoint start = list->hintText()->mapTo(viewport, list->hintText()->rect().center());
        // Set up before the drag, because the refresh may already finish while the release is
        // being handled.
        QSignalSpy finished(list, &AppOrdersList::refreshFinished);
        // The finger moves in two steps, half the distance and then all of it, so the list sees a
        // drag under way and not one jump to the end.
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, start + QPoint(0, distance / 2));
        QTest::mouseMove(viewport, start + QPoint(0, distance));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, distance));
        if (refreshes)
            QVERIFY(finished.count() > 0 || finished.wait());
        // Lets pending events run before counting, so a refresh that a short pull had wrongly
        // queued would still be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(ran, refreshes);
        QCOMPARE(list->refreshesStarted(), refreshes);
        // The ring has to be gone in both cases: after a finished refresh and after a pull that
        // was let go too early.
        QVERIFY(!list->pullRing()->isVisible());

        // Emptying a list that had cards has to swap in the empty panel, with the wording of the
        // pending segment.
        list->setOrders({}, 0, QStringLiteral("pending"));
        QVERIFY(list->emptyPanel());
        QCOMPARE(list->emptyPanel()->textLabel()->text(), QStringLiteral("No new orders"));
    }

    // A list longer than the window scrolls under a finger; back at its top, a finger pulled down
    // far enough refreshes it once, a short pull does not.
    void longListScrollsAndPullsUnderAFinger_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("far") << 160 << 1;
        QTest::newRow("short") << 40 << 0;
    }
    void longListScrollsAndPullsUnderAFinger()
    {
        QFETCH(int, distance);
        QFETCH(int, refreshes);
        auto window = posTestWindow(480, 600);
        auto *column = new QVBoxLayout(window.get());
        int ran = 0;
        AppOrdersList::Actions actions;
        actions.onRefresh = [&ran]() -> QCoro::Task<void> {
            ++ran;
            co_return;
        };
        auto *list = new AppOrdersList(actions, window.get());
        column->addWidget(list);
        QList<PosOrderSummaryEntity> orders;
        for (int id = 1; id <= 8; ++id)
            orders << viewsOrder(Json{{"id", id}, {"status", "pending"}, {"phone", "0770 000 0000"}});
        list->setOrders(orders, 0, QStringLiteral("pending"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QScrollBar *bar = list->scrollArea()->verticalScrollBar();
        // Waits until the layout leaves more than 200 px to scroll; otherwise the 200 px drag
        // below could reach the end of the list and prove little.
        QTRY_VERIFY(bar->maximum() > 200);
        QWidget *viewport = list->scrollArea()->viewport();
        const QPoint middle = viewport->rect().center();
        PosFinger::drag(viewport, middle, middle - QPoint(0, 200));
        // Asks for more than half of the finger's path, not the exact distance, so the test does
        // not depend on how much movement passes before the scroll begins.
        QVERIFY2(bar->value() > 100, qPrintable(QString::number(bar->value())));
        QCOMPARE(ran, 0);
        // A pull refreshes from the top of the list, so the position is reset directly and not
        // with another drag, which could itself start a refresh.
        bar->setValue(0);
        QSignalSpy finished(list, &AppOrdersList::refreshFinished);
        const QPoint top(middle.x(), 40);
        PosFinger::drag(viewport, top, top + QPoint(0, distance));
        // Looks at the count first: if the signal has already come, wait() would wait for a second
        // one and time out.
        if (refreshes)
            QVERIFY(finished.count() > 0 || finished.wait());
        QCoreApplication::processEvents();
        QCOMPARE(ran, refreshes);
        QVERIFY(!list->pullRing()->isVisible());
    }

    void statsRow()
    {
        auto window = posTestWindow(600, 200);
        auto *column = new QVBoxLayout(window.get());
        QList<int> asked;
        auto *row = new AppOrdersStatsRow([&asked](int segment) { asked << segment; }, window.get());
        column->addWidget(row);
        column->addStretch(1);
        // One count is zero on purpose: a segment with no orders shows no badge at all, while the
        // other has room for its number.
        row->setCounts(0, 4);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(row->button(0)->text(), QStringLiteral("Awaiting"));
        QCOMPARE(row->button(1)->text(), QStringLiteral("In progress"));
        QVERIFY(row->button(0)->badgeRect().isEmpty());
        QVERIFY(row->button(1)->badgeRect().width() >= 22);
        QTest::mouseClick(row->button(1), Qt::LeftButton);
        QTest::mouseClick(row->button(0), Qt::LeftButton);
        QCOMPARE(asked, QList<int>({1, 0}));
        // The last click asked for segment 0, so the selection checked next must come from this
        // call.
        row->setSegment(1);
        QVERIFY(row->button(1)->isSelected() && !row->button(0)->isSelected());
        // The white ground slides over to the chosen segment.
        QTRY_COMPARE(row->selectionPosition(), 1.0);
    }

    // A page turned from Arabic to Turkish puts "Awaiting" back at the left, as a left-to-right
    // reader starts; and the other way round.
    void statsRowFollowsTheDirection()
    {
        auto window = posTestWindow(600, 200);
        // The direction is set on the window only; the row inherits it like any child widget
        // without a direction of its own, which is how a change of language reaches it.
        window->setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(window.get());
        auto *row = new AppOrdersStatsRow([](int) {}, window.get());
        column->addWidget(row);
        column->addStretch(1);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // On failure the message gives the x of both buttons, the row's direction and its width,
        // which tells a direction that never arrived from a row that was not laid out again.
        QTRY_VERIFY2(row->button(0)->x() > row->button(1)->x(), qPrintable(QStringLiteral("%1 %2 %3 %4").arg(row->button(0)->x()).arg(row->button(1)->x()).arg(int(row->layoutDirection())).arg(row->width())));
        window->setLayoutDirection(Qt::LeftToRight);
        QTRY_VERIFY(row->button(0)->x() < row->button(1)->x());
        // Turned back once more, so both changes are tested on a row that is already on screen,
        // not just the direction it started with.
        window->setLayoutDirection(Qt::RightToLeft);
        QTRY_VERIFY(row->button(0)->x() > row->button(1)->x());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// after the class; without it the meta-object code that lets Qt Test find the slots would be
// missing.
POS_TEST(TestAppOrderViews)

#include "test_app_order_views.moc"
