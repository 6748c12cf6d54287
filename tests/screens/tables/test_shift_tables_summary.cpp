/*
 * Checks the shift summary dialog at two levels. The static functions for default tabs, size and
 * amounts are called directly with tables of values. The rest opens the dialog from the header of
 * a real tables screen and compares its tabs, rows and error texts with an answer the test server
 * gives. That answer has to be set up before the dialog is opened, because opening it starts the
 * request, and loading must have ended before anything is read. Tests that change the locale
 * restore it themselves through a scope guard.
 */
#include "core/pos_detached.h"
#include "screens/tables/shift_tables_summary_dialog.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "l10n/pos_l10n.h"
#include "support/test_registry.h"
#include "tables_screen_rig.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_shell_page_header.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Shared by the served answer, the faults and the request counts, which must all mean the same
// path.
const QString summaryPath = QStringLiteral("/api/v1/pos/reports/shift-tables");

// The text without its directional isolates.
QString summaryBare(QString text)
{
    // U+2066 to U+2069 are invisible marks that keep mixed-direction text in order. They count as
    // characters, so they have to go before a text is compared from its start or cut by length.
    text.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    return text;
}

// Fills in only the four counts; the choice of the default tabs is tested on those alone, with no
// rows behind them.
ShiftTablesSummaryView summaryCounts(qint64 dOpen, qint64 dSettled, qint64 vOpen, qint64 vSettled)
{
    ShiftTablesSummaryView v;
    v.dineIn.open.count = dOpen;
    v.dineIn.settled.count = dSettled;
    v.delivery.open.count = vOpen;
    v.delivery.settled.count = vSettled;
    return v;
}

// Only the drawer's money depends on the flag. The tables and orders stay the same, so both
// variants open on the same tab with the same rows.
Json summaryAnswer(bool money)
{
    // The euro entry has its flag off and must give no chip, while dollars and debt have theirs
    // on. 1125 and 1100 were picked to fall on either side of the rounding.
    Json financial = money ? Json{{"cash_iqd", 1125}, {"cash_usd", 12.5}, {"has_cash_usd", true}, {"cash_eur", 0},
                                  {"has_cash_eur", false}, {"debt_total", 1100}, {"has_debt", true},
                                  {"cash_drawer_total_iqd", 19250}}
                           : Json{{"cash_iqd", 0}, {"cash_drawer_total_iqd", 0}};
    // The second table has no guest_count and a long label, so a row with a missing optional field
    // is read too.
    Json openTables = Json::array({Json{{"table_label", "3"}, {"order_id", 11}, {"guest_count", 2}, {"items_count", 4},
                                        {"total", 12000}},
                                   Json{{"table_label", "Terrace corner twelve"}, {"order_id", 12}, {"items_count", 1},
                                        {"total", 1125}, {"is_hospitality", true}}});
    Json settledOrders = Json::array({Json{{"label", "D1"}, {"order_id", 21}, {"items_count", 2}, {"total", 9000},
                                           {"is_debt", true}, {"confirmed_at", "2025-06-15T18:30:00Z"}}});
    // The totals agree with the lists: 12000 + 1125 = 13125 for the two open tables, and 9000 for
    // the single settled order.
    return Json{{"currency_symbol", "د.ع"},
                {"base_currency", "IQD"},
                {"financial", financial},
                {"dine_in", Json{{"open", Json{{"count", 2}, {"guests_count", 2}, {"total", 13125}, {"tables", openTables}}},
                                 {"settled", Json{{"count", 0}, {"guests_count", 0}, {"total", 0}, {"tables", Json::array()}}}}},
                {"delivery", Json{{"open", Json{{"count", 0}, {"total", 0}, {"orders", Json::array()}}},
                                  {"settled", Json{{"count", 1}, {"total", 9000}, {"orders", settledOrders}}}}}};
}

void serveSummary(TablesScreenRig &rig, const Json &answer)
{
    // Status and body are replaced whatever the server had prepared. The answer is captured by
    // value, because the callback runs long after this function has returned.
    rig.f.server.decorate(QStringLiteral("GET"), summaryPath, [answer](standin::Response response) {
        response.status = 200;
        response.body = QByteArray::fromStdString(answer.dump());
        return response;
    });
}

// Needs a screen already opened by the rig. Gives null when no overlay appears in time or when its
// content is another kind of widget, so a caller can check the result before using it.
ShiftTablesSummaryDialog *summaryOpen(TablesScreenRig &rig)
{
    TablesOverviewScreen *screen = rig.screen;
    QTest::mouseClick(screen->header()->shiftSummaryButton(), Qt::LeftButton);
    PosOverlay *overlay = nullptr;
    if (!QTest::qWaitFor([&] { return !PosOverlay::openIn(screen).isEmpty(); }))
        return nullptr;
    // The last entry of the list is taken, so another overlay opened earlier would not be mistaken
    // for the summary.
    overlay = PosOverlay::openIn(screen).last();
    return qobject_cast<ShiftTablesSummaryDialog *>(overlay->content());
}

} // namespace

// The shift summary: its default tabs, its size per window, its amounts, the drawer card shown
// only with money in it, the rows of each tab, and a dialog closed while it loads.
class TestShiftTablesSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void defaultTabs_data()
    {
        // In the two columns after this one, 0 and 1 mean dine-in and delivery for the area, open
        // and settled for the sub-tab.
        QTest::addColumn<QList<int>>("counts"); // dine-in open, settled, delivery open, settled
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("sub");
        // Settled bills outrank open ones: two open dine-in tables do not keep the dialog from
        // starting at delivery, settled.
        QTest::newRow("delivery settled only") << QList<int>{2, 0, 0, 3} << 1 << 1;
        // With nothing settled and dine-in empty, the open delivery orders are next.
        QTest::newRow("delivery open only") << QList<int>{0, 0, 4, 0} << 1 << 0;
        // A single settled dine-in bill wins against five settled deliveries, so the areas are
        // compared by presence and not by size.
        QTest::newRow("dine-in settled") << QList<int>{0, 1, 5, 5} << 0 << 1;
        // Both areas have only open entries; dine-in goes first although delivery has more.
        QTest::newRow("dine-in open and delivery open") << QList<int>{1, 0, 4, 0} << 0 << 0;
        // With nothing to show, the dialog still needs a valid pair, which is dine-in, open.
        QTest::newRow("empty") << QList<int>{0, 0, 0, 0} << 0 << 0;
    }
    void defaultTabs()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, area);
        QFETCH(int, sub);
        const auto [a, s] = ShiftTablesSummaryDialog::defaultTabs(summaryCounts(counts[0], counts[1], counts[2], counts[3]));
        QCOMPARE(int(a), area);
        QCOMPARE(int(s), sub);
    }

    void dialogSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("size");
        // The width is the window less 32 until it reaches 960: 480 - 32 = 448 here, 599 - 32 =
        // 567 in the next row. The height stays at 640 for both phone windows, even though the
        // second is 200 taller.
        QTest::newRow("phone") << QSize(480, 800) << QSize(448, 640);
        QTest::newRow("phone, roomy") << QSize(599, 1000) << QSize(567, 640);
        // 800 - 32 = 768 for the width; the height of 828 is 92 % of 900.
        QTest::newRow("compact") << QSize(800, 900) << QSize(768, 828);
        // 1000 - 32 = 968 is cut to 960, and the height ends at 900.
        QTest::newRow("medium") << QSize(1000, 1000) << QSize(960, 900);
        // The width is at its limit of 960 again, and the height is 768 - 32 = 736.
        // loadedFromTheServer expects this very size from the live dialog.
        QTest::newRow("desktop") << QSize(1366, 768) << QSize(960, 736);
    }
    void dialogSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, size);
        QCOMPARE(ShiftTablesSummaryDialog::dialogSize(window), size);
    }

    void amounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("iqd");
        // Amounts go to the nearest 250: 1125 / 250 = 4.5, and the half goes up to 5 × 250 =
        // 1,250.
        QTest::newRow("1,125") << 1125.0 << QStringLiteral("1,250 IQD");
        // 1100 / 250 = 4.4 goes down to 4 × 250 = 1,000.
        QTest::newRow("1,100") << 1100.0 << QStringLiteral("1,000 IQD");
        QTest::newRow("0") << 0.0 << QStringLiteral("0 IQD");
        // A half goes away from zero on the negative side as well, giving -1,250 rather than
        // -1,000.
        QTest::newRow("-1,125") << -1125.0 << QStringLiteral("-1,250 IQD");
    }
    void amounts()
    {
        QFETCH(double, value);
        QFETCH(QString, iqd);
        QCOMPARE(ShiftTablesSummaryDialog::iqdAmount(value, QStringLiteral("IQD")), iqd);
        // Without a symbol the space before it must vanish too: the four characters chopped off
        // are " IQD".
        QCOMPARE(ShiftTablesSummaryDialog::iqdAmount(value, QString()), iqd.chopped(4));
        // Foreign money is not rounded to 250, carries its symbol in front, and shows decimals
        // only when there are some.
        QCOMPARE(ShiftTablesSummaryDialog::foreignAmount(12.5, QStringLiteral("$")), QStringLiteral("$12.5"));
        QCOMPARE(ShiftTablesSummaryDialog::foreignAmount(12, QStringLiteral("€")), QStringLiteral("€12"));
    }

    void loadedFromTheServer_data()
    {
        QTest::addColumn<bool>("money");
        QTest::newRow("with money") << true;
        QTest::newRow("no money") << false;
    }
    void loadedFromTheServer()
    {
        QFETCH(bool, money);
        TablesScreenRig rig;
        // In place before the screen opens, so the dialog's first request already meets this
        // answer.
        serveSummary(rig, summaryAnswer(money));
        rig.open(rig.inputs(), QSize(1366, 768));
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        rig.settle();
        QVERIFY(!dialog->errorText());
        // Taken from the summary the dialog has read, so the texts below are checked against the
        // symbol it really uses.
        const QString symbol = dialog->summary()->currencySymbol;
        QVERIFY(!symbol.isEmpty());
        QCOMPARE(dialog->size(), QSize(960, 736));
        QCOMPARE(dialog->drawerCard()->isVisible(), money);
        if (money) {
            // Cash of 1125 shows as 1,250 and debt of 1100 as 1,000, while the dollars keep their
            // 12.5. There is no euro chip. The order of the chips is checked as well.
            QCOMPARE(dialog->drawerChipTexts(),
                     (QStringList{QStringLiteral("Cash IQD: 1,250 ") + symbol, QStringLiteral("Cash USD: $12.5"),
                                  QStringLiteral("Debt: 1,000 ") + symbol}));
            // 19250 is 77 × 250, so rounding leaves it alone.
            QCOMPARE(dialog->drawerTotalText(), QStringLiteral("Drawer total (IQD): 19,250 ") + symbol);
        }
        // Delivery has settled orders and dine-in none: the delivery tab, settled.
        QCOMPARE(dialog->area(), ShiftTablesSummaryDialog::delivery);
        QCOMPARE(dialog->subTab(), ShiftTablesSummaryDialog::settled);
        QCOMPARE(dialog->rowWidgets().size(), 1);
        // The expected text is 20 characters long, and the cut drops the amount and the time that
        // follow. The time depends on the machine's time zone and has its own test below.
        QCOMPARE(summaryBare(dialog->rowWidgets().first()->accessibleName()).left(20), QStringLiteral("D1 Bill 21 · 2 items"));
        // Switching the area keeps the sub-tab, even with nothing in it.
        QTest::mouseClick(dialog->areaTabs().at(0), Qt::LeftButton);
        QCOMPARE(dialog->area(), ShiftTablesSummaryDialog::dineIn);
        QCOMPARE(dialog->subTab(), ShiftTablesSummaryDialog::settled);
        // Dine-in has no settled bills in the answer, so the empty view takes the place of the
        // rows.
        QVERIFY(dialog->emptyView()->isVisible());
        QCOMPARE(dialog->emptyLabel()->text(), QStringLiteral("No tables"));
        QTest::mouseClick(dialog->subTabChips().at(0), Qt::LeftButton);
        // rows() is the data behind the tab and rowWidgets() what was built from it; both must
        // follow the switch to the open tables.
        QCOMPARE(dialog->rows().size(), 2);
        QCOMPARE(dialog->rowWidgets().size(), 2);
        QVERIFY(summaryBare(dialog->rowWidgets().at(0)->accessibleName()).startsWith(
            QStringLiteral("3 Bill 11 · 2 guests · 4 items 12,000")));
        // The second table's total of 1125 is rounded in the row in the same way as in the drawer
        // card.
        QVERIFY(dialog->rowWidgets().at(1)->accessibleName().contains(QStringLiteral("1,250")));
        QCOMPARE(PosTestPlainText::richLabels(rig.window.get()), QStringList());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(PosOverlay::openIn(rig.screen).isEmpty());
    }

    // "Newest first": the bill settled last leads, though its order was opened before the other's.
    void settledBillsNewestFirst()
    {
        TablesScreenRig rig;
        // The clock is shared with the callback below, so moving it here moves the server's time.
        // The rig is destroyed after this variable, so a callback holding only a reference could
        // outlive what it reads.
        auto now = std::make_shared<QDateTime>(QDate(2025, 6, 15), QTime(12, 0));
        rig.f.restaurant.setClock([now] { return *now; });
        // Table 1 is opened first but left unsettled, so its order gets the lower id.
        const qint64 opened = rig.f.openOrder(1, {{101, 1.0}});
        const qint64 later = rig.settledOrder(2);
        // Guards the setup: if the ids did not grow, an order by id could not be told from an
        // order by settling time.
        QVERIFY(later > opened);
        *now = now->addSecs(30 * 60);
        // Half an hour later the order already open on table 1 is settled; the same id coming back
        // shows that no new order was made.
        QCOMPARE(rig.settledOrder(1), opened);
        rig.open(rig.inputs(), QSize(1024, 768));
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        rig.settle();
        QCOMPARE(dialog->area(), ShiftTablesSummaryDialog::dineIn);
        QCOMPARE(dialog->subTab(), ShiftTablesSummaryDialog::settled);
        QList<qint64> shown;
        for (const ShiftTableRowView &row : dialog->rows())
            shown << row.orderId.value_or(0);
        // Sorting by id or by opening time would put the other bill first; only the settling time
        // gives this order.
        QCOMPARE(shown, (QList<qint64>{opened, later}));
        QCOMPARE(dialog->rowWidgets().size(), 2);
        QVERIFY(summaryBare(dialog->rowWidgets().first()->accessibleName()).contains(QStringLiteral("Bill %1").arg(opened)));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(PosOverlay::openIn(rig.screen).isEmpty());
    }

    void settledRowTimeInThePageLanguage_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("kurdish") << PosLocale::ku;
        QTest::newRow("persian") << PosLocale::fa;
        QTest::newRow("english") << PosLocale::en;
    }
    void settledRowTimeInThePageLanguage()
    {
        QFETCH(PosLocale, locale);
        m_env->setLocale(locale);
        // Runs on each way out, including a failed check that returns early. It is declared before
        // the rig, so the locale changes back only after the screen is gone.
        const auto restore = qScopeGuard([this] { m_env->setLocale(PosLocale::en); });
        TablesScreenRig rig;
        serveSummary(rig, summaryAnswer(true));
        rig.open(rig.inputs(), QSize(1024, 768));
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        rig.settle();
        QCOMPARE(dialog->subTab(), ShiftTablesSummaryDialog::settled);
        QCOMPARE(dialog->rowWidgets().size(), 1);
        const QString name = summaryBare(dialog->rowWidgets().first()->accessibleName());
        // The expected time is converted to the machine's own zone, as 18:30 UTC may be morning or
        // evening there. At UTC+3 it is 21:30, with the afternoon mark.
        const QDateTime local = QDateTime::fromString(QStringLiteral("2025-06-15T18:30:00Z"), Qt::ISODate).toLocalTime();
        const PosL10n l10n(locale);
        const QString mark = l10n.t(local.time().hour() < 12 ? QStringLiteral("time.am") : QStringLiteral("time.pm"));
        // The minutes and the mark are compared as one piece, which also fixes the mark's place
        // right after the time.
        QVERIFY2(name.contains(local.toString(QStringLiteral("mm")) + QLatin1Char(' ') + mark), qPrintable(name));
        // Matches the Arabic marks only when they stand alone. The same letters inside a Kurdish
        // or Persian word have a letter beside them and do not count.
        static const QRegularExpression arabicMark(QStringLiteral("(?<![\\p{L}])[صم](?![\\p{L}])"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY2(!name.contains(arabicMark), qPrintable(name));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(PosOverlay::openIn(rig.screen).isEmpty());
    }

    // The section chips give their counts with words ("2 tables · 2 guests"), and a row's amount
    // stands at the reading start of its column, under its heading, in either direction.
    void countsWithWordsAndAmountsUnderTheirHeading_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("kurdish") << PosLocale::ku;
        QTest::newRow("arabic") << PosLocale::ar;
        QTest::newRow("english") << PosLocale::en;
        QTest::newRow("turkish") << PosLocale::tr;
    }
    void countsWithWordsAndAmountsUnderTheirHeading()
    {
        QFETCH(PosLocale, locale);
        m_env->setLocale(locale);
        const auto restore = qScopeGuard([this] { m_env->setLocale(PosLocale::en); });
        TablesScreenRig rig;
        serveSummary(rig, summaryAnswer(true));
        rig.open(rig.inputs(), QSize(1024, 768));
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        rig.settle();
        const PosL10n l10n(locale);
        // The dialog starts in delivery, which has no open orders; the chip still has to give its
        // zero in words.
        QCOMPARE(dialog->subTabCountText(ShiftTablesSummaryDialog::open),
                 l10n.t(QStringLiteral("shiftTables.deliveryOpenMeta"), {{QStringLiteral("count"), 0}}));
        QTest::mouseClick(dialog->areaTabs().at(0), Qt::LeftButton);
        // After the switch to dine-in the same chip uses another text, with tables and guests
        // counted separately.
        QCOMPARE(dialog->subTabCountText(ShiftTablesSummaryDialog::open),
                 l10n.t(QStringLiteral("shiftTables.openMeta"), {{QStringLiteral("tables"), 2}, {QStringLiteral("guests"), 2}}));
        // The area switch kept the settled sub-tab, which is empty for dine-in, so the open tables
        // have to be chosen to get rows.
        QTest::mouseClick(dialog->subTabChips().at(0), Qt::LeftButton);
        rig.settle();
        QCOMPARE(dialog->rowWidgets().size(), 2);
        QWidget *row = dialog->rowWidgets().first();
        const QImage image = row->grab().toImage();
        const bool rtl = row->layoutDirection() == Qt::RightToLeft;
        // The row less its padding on both sides is divided into 8 units, and the amount begins 6
        // units from the reading side. With 800 px between the paddings a unit is 100, so the
        // column starts 600 px after the padding, counted from the right edge on a right-to-left
        // page.
        const double unit = (row->width() - 2.0 * PosSpace::medium) / 8.0;
        // The amount column, mirrored on a right-to-left page; the badge's column left out.
        const double start = rtl ? row->width() - PosSpace::medium - 6 * unit : PosSpace::medium + 6 * unit;
        // The amount is found by its colour, as the row is examined as a picture and not as
        // separate labels.
        const QColor ink = posRoleColor(PosColorRole::accent);
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Skips what lies before the amount in reading order, with 2 px to spare, so accent
            // ink in other columns is not taken for the amount.
            if (rtl ? x > start + 2 : x < start - 2)
                continue;
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
                // The three channel differences are added up, and a sum under 60 still counts,
                // because smoothed edges of letters are never exactly the accent colour.
                if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 60) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        // No ink at all would leave both at -1, which must fail here instead of being measured.
        QVERIFY(last >= 0);
        // Reading starts at the right edge of the ink on a right-to-left page and at the left edge
        // otherwise, so only that edge is compared with the column's start.
        QVERIFY2(rtl ? qAbs(last - start) < 12 : qAbs(first - start) < 12,
                 qPrintable(QStringLiteral("ink %1..%2, column starts at %3").arg(first).arg(last).arg(start)));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(PosOverlay::openIn(rig.screen).isEmpty());
    }

    // A refresh within 30 seconds is answered from the cache; a failure shows its text with a
    // refresh that works.
    void refreshAndFailure()
    {
        TablesScreenRig rig;
        serveSummary(rig, summaryAnswer(true));
        // The fault is used up by one request. It wins over the served summary, so the first load
        // fails and the next one succeeds.
        rig.f.server.setFault(QStringLiteral("GET"), summaryPath,
                              standin::Response::json(Json{{"message", "Shift closed"}}, 422), 1);
        rig.open(rig.inputs());
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QTRY_VERIFY(!dialog->isLoading());
        // The server's own message is shown as it came, and as plain text.
        QCOMPARE(dialog->errorText(), std::optional<QString>(QStringLiteral("Shift closed")));
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->textFormat(), Qt::PlainText);
        // The failure must not have been kept in the cache: this refresh has to reach the server
        // to get a summary.
        QTest::mouseClick(dialog->footerRefresh(), Qt::LeftButton);
        QTRY_VERIFY(dialog->summary().has_value());
        QTRY_VERIFY(!dialog->isLoading());
        // Counted after the successful load; the next refresh has to finish without raising this
        // number.
        const int gets = rig.f.gets(summaryPath);
        QTest::mouseClick(dialog->footerRefresh(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(rig.f.gets(summaryPath), gets);
    }

    // A summary whose rows break the rules (an order id of 5.5, 2.5 guests, a total of 1e300) is
    // not shown: the dialog says, in the cashier's words, that the answer could not be read.
    void anUnreadableSummaryIsTold_data()
    {
        // A JSON pointer to the one field that is spoiled; the rest of the answer stays valid, so
        // a refusal can only come from that field.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("locale");
        QTest::newRow("order 5.5, English") << QStringLiteral("/dine_in/open/tables/0/order_id") << Json(5.5) << int(PosLocale::en);
        QTest::newRow("2.5 guests, Arabic") << QStringLiteral("/dine_in/open/guests_count") << Json(2.5) << int(PosLocale::ar);
        // 1e300 is valid JSON and fits a double, so it arrives as a number and has to be refused
        // for its size.
        QTest::newRow("total of 1e300, English") << QStringLiteral("/delivery/settled/orders/0/total") << Json(1e300)
                                                 << int(PosLocale::en);
    }

    void anUnreadableSummaryIsTold()
    {
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        QFETCH(int, locale);
        m_env->setLocale(PosLocale(locale));
        const auto restore = qScopeGuard([this] { m_env->setLocale(PosLocale::en); });
        TablesScreenRig rig;
        Json answer = summaryAnswer(true);
        // The pointer names a field that exists, so the value is replaced and nothing is added.
        // The change touches only this test's own copy.
        answer[Json::json_pointer(pointer.toStdString())] = value;
        serveSummary(rig, answer);
        rig.open(rig.inputs());
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        // One bad field drops the whole summary; the dialog does not show the rows that could be
        // read.
        QVERIFY(!dialog->summary().has_value());
        // The wording comes from the texts of the row's locale, so the Arabic row also proves that
        // the message is translated.
        QCOMPARE(dialog->errorText(), std::optional<QString>(PosL10n(PosLocale(locale)).t(QStringLiteral("error.badResponseBody"))));
        QVERIFY(dialog->errorLabel()->isVisible());
    }

    // Closed while loading: the answer is dropped.
    void closedWhileLoading()
    {
        TablesScreenRig rig;
        // The first answer is held back by the server until it is released, which keeps the dialog
        // loading for as long as the test needs.
        rig.f.server.setFault(QStringLiteral("GET"), summaryPath, standin::Response::held(), 1);
        rig.open(rig.inputs());
        ShiftTablesSummaryDialog *dialog = summaryOpen(rig);
        // Becomes null when the dialog is destroyed, which the plain pointer cannot tell.
        QPointer<ShiftTablesSummaryDialog> watched(dialog);
        // The request must have reached the server before closing, or there would be no answer
        // left to drop.
        QTRY_COMPARE(rig.f.server.heldCount(), 1);
        QVERIFY(dialog->isLoading());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // The answer is released only once the dialog is really gone, so it arrives with nobody to
        // receive it.
        QTRY_VERIFY(!watched);
        rig.f.server.releaseHeld();
        QTRY_COMPARE(rig.f.gets(summaryPath), 1);
        // Gives the late answer time to be delivered, so that a handler still touching the dialog
        // would show up here, inside this test.
        rig.settle();
        QVERIFY(PosOverlay::openIn(rig.screen).isEmpty());
    }
};

// As in the sidebar test, the class with its slots lives in the .cpp file, so its .moc is included
// at the end.
POS_TEST(TestShiftTablesSummary)

#include "test_shift_tables_summary.moc"
