#include "core/pos_detached.h"
#include "domain/mappers/app_order_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "widgets/app_order_card.h"
#include "widgets/app_orders_empty.h"
#include "screens/settings/pos_date_input_field.h"
#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_report_section_parts.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "screens/settings/pos_report_sections.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString historyPath = QStringLiteral("/api/v1/pos/orders/history");

// One path for each order, so holding, changing or counting the receipt of one invoice leaves the
// other invoices' receipts alone.
QString receiptPath(qint64 orderId)
{
    return QStringLiteral("/api/v1/pos/orders/%1/receipt").arg(orderId);
}

// A rig whose stand-in holds a whole period of report data: 500 settled invoices from the first of
// the month to the rig's today, and the online orders, voids and accounts that go with them.
struct PeriodRig
{
    // Owns the server, the client and the recording printer that the tests reach through it, so a
    // screen or section must not be used after the rig is gone.
    SettingsScreenRig rig;
    QList<qint64> settled;

    // The default of 500 is for tests of a long list; tests that need only a few rows pass a
    // smaller number to seed less. The number of online orders does not follow it: the history
    // tests seed 10 invoices and find 8 orders.
    PeriodRig(int invoices = 500)
    {
        // The clock is fixed before seeding so that the server's today is 15 June 2025, the last
        // seeded day. Default ranges and the Today button then give the same dates on any day the
        // tests run.
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        settled = rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), invoices);
    }

    // Opens the screen as the owner, switches to range mode, sets both ends and only then loads,
    // so the report asked for covers 1 to 15 June. The load has finished on return, but the
    // section may still be on its way, which is why callers poll for it.
    PosSettingsReportsScreen *openRange(QSize size = QSize(1366, 768))
    {
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size);
        screen->onReportsRangeMode();
        screen->onRangeFromChanged(QDate(2025, 6, 1));
        screen->onRangeToChanged(QDate(2025, 6, 15));
        runTask(screen->loadRangeReport());
        return screen;
    }
};

// Waits for the history section to exist and then for its fetch to end. Either wait can run out,
// and the result is then null, so callers must check the pointer before using it; a helper that
// returns a value cannot use QVERIFY itself.
PosAppOrdersHistorySection *screenHistory(PosSettingsReportsScreen *screen)
{
    PosAppOrdersHistorySection *history = nullptr;
    // The lambda stores the section into the outer variable on every poll, so the pointer used
    // below is the one that ended the wait.
    if (!QTest::qWaitFor([&] { return (history = screen->section<PosAppOrdersHistorySection>()) != nullptr; }))
        return nullptr;
    // Without this wait a caller could read the orders, the error or the request count while the
    // first fetch is still running.
    if (!QTest::qWaitFor([&] { return !history->isLoading(); }))
        return nullptr;
    return history;
}

} // namespace

// The report sections inside the screen against the stand-in over loopback: a period of 500
// invoices with their receipts, the debt, station and void reports, and the online-order history
// with its fetches, search, prints and grid.
class TestReportSectionsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    // Released here and not with the test object, so the environment goes while Qt Test is still
    // running the class.
    void cleanupTestCase() { m_env.reset(); }
    // Qt Test calls init before every test function and every data row. Tests that switch to
    // Arabic, Kurdish or Persian therefore need not switch back, even when they stop at a failed
    // check.
    void init() { m_env->setLocale(PosLocale::en); }

    // A new language starts the invoices over: the open row closes and its detail, fetched in the
    // old language, is fetched again when it opens.
    void aNewLanguageStartsTheInvoicesOver()
    {
        PeriodRig period;
        PosSettingsReportsScreen *screen = period.openRange();
        QTRY_VERIFY(screen->section<PosReportsSection>());
        // A QPointer, because the change of language may replace the section: a deleted block then
        // reads as null instead of leaving a dangling pointer.
        QPointer<PosReportInvoicesBlock> block = screen->section<PosReportsSection>()->invoicesBlock();
        QTRY_VERIFY(!block->invoices().isEmpty());
        const qint64 a = block->invoices().at(0).orderId;
        PosInvoiceRowsView *rows = block->rowsView();
        // The rows belong to one view and are not widgets of their own, so a click on an invoice
        // is aimed at the centre of its row rectangle.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(0).center());
        QTRY_VERIFY(block->hasCachedDetail(a));
        QCOMPARE(block->expandedId(), std::optional<qint64>(a));
        m_env->setLocale(PosLocale::ar);
        QVERIFY(period.rig.waitIdle());
        // Section and block are looked up again after the switch, since nothing promises that the
        // ones from before it are still in use.
        QTRY_VERIFY(screen->section<PosReportsSection>());
        block = screen->section<PosReportsSection>()->invoicesBlock();
        QVERIFY(block);
        QVERIFY(!block->expandedId());
        QVERIFY(!block->hasCachedDetail(a));
        // Counted before the row opens again, so the check below sees only what this opening adds:
        // exactly one more request, whatever the number was before.
        const int fetches = int(period.rig.requestsTo(QStringLiteral("GET"), receiptPath(a)).size());
        block->toggle(a);
        QTRY_VERIFY(block->hasCachedDetail(a));
        QCOMPARE(int(period.rig.requestsTo(QStringLiteral("GET"), receiptPath(a)).size()), fetches + 1);
    }

    // Opening A, then B before A's receipt answers: A is not cached and is fetched anew later; B
    // is fetched once however often it opens.
    void invoiceDetailsFromTheServer()
    {
        PeriodRig period;
        PosSettingsReportsScreen *screen = period.openRange();
        QTRY_VERIFY(screen->section<PosReportsSection>());
        PosReportInvoicesBlock *block = screen->section<PosReportsSection>()->invoicesBlock();
        QTRY_COMPARE(block->invoices().size(), 500);
        const qint64 a = block->invoices().at(0).orderId;
        const qint64 b = block->invoices().at(1).orderId;
        // Holds back only the first request for A's receipt; the one sent when A opens again near
        // the end is answered as usual.
        period.rig.f.server.setFault(QStringLiteral("GET"), receiptPath(a), standin::Response::held(), 1);
        QSignalSpy held(&period.rig.f.server, &standin::Server::requestHeld);
        // Counts settled details from the first click on, so that the late answer for A can be
        // told apart from the answer for B.
        QSignalSpy settled(block, &PosReportInvoicesBlock::detailSettled);
        PosInvoiceRowsView *rows = block->rowsView();
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(0).center());
        // The request may already have reached the server while the click was handled.
        // QSignalSpy::wait only sees signals that come after it is called, so the count is looked
        // at first.
        QVERIFY(held.count() == 1 || held.wait());
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(1).center());
        QCOMPARE(block->expandedId(), std::optional<qint64>(b));
        QTRY_VERIFY(block->hasCachedDetail(b));
        period.rig.f.server.releaseHeld();
        // Two settled details mean that B's answer and A's late one have both been handled. Only
        // from here on does a missing cache entry for A show that the late answer was dropped and
        // not merely slow.
        QTRY_VERIFY(settled.count() >= 2);
        QVERIFY(!block->hasCachedDetail(a));
        // A's late answer must neither reopen A's row nor put its receipt into the panel that now
        // belongs to B.
        QCOMPARE(block->expandedId(), std::optional<qint64>(b));
        QCOMPARE(block->detailPanel()->state(), PosInvoiceDetailPanel::State::detail);
        // B again: from the cache. A again: fetched anew.
        block->toggle(b);
        // The pair of toggles closes B, which is open, and opens it again; that second opening
        // must be served from the cache.
        block->toggle(b);
        block->toggle(a);
        QTRY_VERIFY(block->hasCachedDetail(a));
        // B was opened twice and requested once. A was requested twice: the held request whose
        // answer was dropped, and the fresh one.
        QCOMPARE(period.rig.requestsTo(QStringLiteral("GET"), receiptPath(b)).size(), 1);
        QCOMPARE(period.rig.requestsTo(QStringLiteral("GET"), receiptPath(a)).size(), 2);
        // The detail shows the receipt's lines and its total.
        rows->finishAnimations();
        QVERIFY(!block->detailPanel()->findChildren<QWidget *>(QStringLiteral("lineName")).isEmpty());
        QVERIFY(!block->detailPanel()->findChild<QLabel *>(QStringLiteral("totalValue"))->text().isEmpty());
        POS_VERIFY_PLAIN_TEXT(screen);
    }

    // A tax the server names with an empty or blank label is captioned by the tax's own name, in
    // the page's language, never left without a caption beside its amount.
    void aTaxWithABlankLabelIsNamed_data()
    {
        // Two languages show that the caption comes from the page's language and is not a fixed
        // English fallback.
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("english") << PosLocale::en;
        QTest::newRow("arabic") << PosLocale::ar;
    }
    void aTaxWithABlankLabelIsNamed()
    {
        QFETCH(PosLocale, locale);
        m_env->setLocale(locale);
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.openRange(QSize(1024, 768));
        QTRY_VERIFY(screen->section<PosReportsSection>());
        PosReportInvoicesBlock *block = screen->section<PosReportsSection>()->invoicesBlock();
        QTRY_VERIFY(!block->invoices().isEmpty());
        const qint64 id = block->invoices().at(0).orderId;
        // The stand-in's service tax has no label; its state tax is given one of blanks here.
        period.rig.f.server.decorate(QStringLiteral("GET"), receiptPath(id), [](standin::Response response) {
            Json body = Json::parse(response.body.toStdString());
            // The receipt may be wrapped in a "receipt" object or be the body itself. A reference
            // is taken, so the edits below land in the body that is written back.
            Json &receipt = body.contains("receipt") ? body["receipt"] : body;
            receipt["tax_state_label"] = "  ";
            // The amount is not zero, so the blank label stands beside a real figure that needs a
            // caption.
            receipt["tax_state_amount"] = 1462.5;
            response.body = QByteArray::fromStdString(body.dump());
            return response;
        });
        block->toggle(id);
        QTRY_VERIFY(block->hasCachedDetail(id));
        block->rowsView()->finishAnimations();
        const PosL10n l10n(locale);
        // Each pair joins a caption's object name to its translation key. The amount's label has
        // the same name with "Value" added, so taxState goes with taxStateValue.
        for (const auto &[name, key] : {std::pair{"taxState", "settings.taxState"}, std::pair{"taxService", "settings.taxService"}}) {
            auto *caption = block->detailPanel()->findChild<QLabel *>(QString::fromLatin1(name));
            // The name is passed as the message because both taxes share this loop, and a failure
            // should tell which caption is absent.
            QVERIFY2(caption, name);
            QCOMPARE(caption->text(), l10n.t(QString::fromLatin1(key)));
            auto *value = block->detailPanel()->findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Value"));
            QVERIFY(value && !value->text().isEmpty());
        }
    }

    // Another section and back: the same section, with no open row and no cache; a receipt that
    // answers after the user left changes nothing.
    void leavingTheReportsStartsAfresh()
    {
        PeriodRig period(20);
        PosSettingsReportsScreen *screen = period.openRange();
        QTRY_VERIFY(screen->section<PosReportsSection>());
        // The QPointer lets the check after the navigation tell a kept block from a deleted one.
        QPointer<PosReportInvoicesBlock> block = screen->section<PosReportsSection>()->invoicesBlock();
        QTRY_COMPARE(block->invoices().size(), 20);
        const qint64 a = block->invoices().at(0).orderId;
        const qint64 b = block->invoices().at(1).orderId;
        block->toggle(a);
        QTRY_VERIFY(block->hasCachedDetail(a));
        // B's receipt is held so that its request is still open when the user leaves the section.
        period.rig.f.server.setFault(QStringLiteral("GET"), receiptPath(b), standin::Response::held(), 1);
        QSignalSpy held(&period.rig.f.server, &standin::Server::requestHeld);
        block->toggle(b);
        QVERIFY(held.count() == 1 || held.wait());
        runTask(screen->selectNav(PosSettingsNav::debts));
        // The block outlives the change of section, but its open row and its cache do not: keeping
        // the widget must not mean keeping old details.
        QVERIFY(block);
        QVERIFY(!block->expandedId());
        QVERIFY(!block->hasCachedDetail(a));
        // Made only after leaving, so the signal waited for below is that of B's held receipt and
        // not the earlier one of A.
        QSignalSpy settled(block.data(), &PosReportInvoicesBlock::detailSettled);
        period.rig.f.server.releaseHeld();
        // A dropped answer still emits detailSettled. Waiting for it matters, because the cache
        // would also lack B if the answer had simply not arrived yet.
        QVERIFY(settled.wait());
        QVERIFY(!block->hasCachedDetail(b));
        runTask(screen->selectNav(PosSettingsNav::reports));
        QTRY_VERIFY(screen->section<PosReportsSection>());
        PosReportInvoicesBlock *fresh = screen->section<PosReportsSection>()->invoicesBlock();
        // The very same block comes back, so its state has to be cleared by leaving, not by
        // building a new one.
        QCOMPARE(fresh, block.data());
        QTRY_COMPARE(fresh->invoices().size(), 20);
        QVERIFY(!fresh->expandedId());
        QVERIFY(!fresh->hasCachedDetail(a));
        QVERIFY(!fresh->hasCachedDetail(b));
    }

    // Checks which station cards start open, then that a print button sends its own station and
    // that the voids print goes through the same printer.
    void stationsAndVoidsPrintThroughTheScreen()
    {
        PeriodRig period(60);
        PosSettingsReportsScreen *screen = period.openRange();
        runTask(screen->selectNav(PosSettingsNav::stationSales));
        QVERIFY(period.rig.waitIdle());
        QTRY_VERIFY(screen->section<PosStationSalesSection>());
        PosStationSalesSection *sales = screen->section<PosStationSalesSection>();
        QTRY_COMPARE(sales->cards().size(), 2);
        QHash<QString, bool> openByStation;
        // The expected rule: a station with up to 8 items starts open, and one with 9 or more
        // starts folded. Results are kept by station name, so the order of the cards does not
        // matter here.
        for (const StationSalesStationView &s : sales->inputs().stations)
            openByStation.insert(s.station, s.items.size() <= 8);
        // Two stations share 17 items. If both had 8 or fewer the sum would be at most 16, so at
        // least one card must start folded and the rule above is really tried.
        QCOMPARE(sales->inputs().stations.at(0).items.size() + sales->inputs().stations.at(1).items.size(), 17);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(static_cast<ReportFoldCard *>(sales->cards().at(i))->isOpen(),
                     openByStation.value(sales->inputs().stations.at(i).station));
        // The second station's button is used because a button that printed the first station
        // whatever was clicked would pass with the first one.
        auto *stationPrint = static_cast<QToolButton *>(sales->stationPrintButtons().at(1));
        QTest::mouseClick(stationPrint, Qt::LeftButton);
        QTRY_COMPARE(period.rig.printer.calls.size(), 1);
        QCOMPARE(period.rig.printer.calls.at(0).name, QStringLiteral("station"));
        QCOMPARE(QString::fromStdString(period.rig.printer.calls.at(0).payload["station"].get<std::string>()),
                 sales->inputs().stations.at(1).station);
        // Lets the print and what follows it finish before moving on, so the next count belongs to
        // the voids alone.
        QVERIFY(period.rig.waitIdle());

        runTask(screen->selectNav(PosSettingsNav::kitchenVoids));
        QVERIFY(period.rig.waitIdle());
        QTRY_VERIFY(screen->section<PosKitchenVoidsSection>());
        PosKitchenVoidsSection *voids = screen->section<PosKitchenVoidsSection>();
        QTRY_COMPARE(voids->cards().size(), 6);
        int withoutTime = 0;
        // A card whose "when" text lacks the "·" is counted as one without a time.
        for (QWidget *card : voids->cards()) {
            const QString when = card->findChild<QLabel *>(QStringLiteral("when"))->text();
            withoutTime += when.contains(QStringLiteral("·")) ? 0 : 1;
        }
        // The seeded voids must include at least one such card; otherwise the case of a void
        // without a time would not be shown at all.
        QVERIFY(withoutTime > 0);
        // The button is polled until enabled, since a click on a disabled button does nothing and
        // the print below would never come.
        QTRY_VERIFY(voids->printButton()->isEnabled());
        QTest::mouseClick(voids->printButton(), Qt::LeftButton);
        // The printer keeps earlier calls, so the voids print is the second one, at index 1.
        QTRY_COMPARE(period.rig.printer.calls.size(), 2);
        QCOMPARE(period.rig.printer.calls.at(1).name, QStringLiteral("voids"));
        POS_VERIFY_PLAIN_TEXT(screen);
    }

    // A report answer that does not read (an id outside the id rule, a figure no till holds) is
    // told in the cashier's words like any failed load, and its figures never show: no order 5
    // made of 5.5, no 401-digit amount, no empty report in its place.
    void anAnswerThatDoesNotReadIsTold_data()
    {
        // The section travels as an int and is turned back into a PosSettingsNav in the test body.
        QTest::addColumn<int>("nav");
        QTest::addColumn<QString>("path");
        // A JSON pointer to the one value that is replaced, so everything else in the answer stays
        // readable.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("value");
        QTest::newRow("range total of 1e300") << int(PosSettingsNav::reports) << QStringLiteral("/api/v1/pos/reports/range")
                                              << QStringLiteral("/summary/completed_total") << Json(1e300);
        // The "-" at the end of the pointer means the place after the last element, so a debt
        // invoice is appended. Its order id of 1e19 is above the largest qint64, about 9.22e18,
        // and cannot be held as an id.
        QTest::newRow("debt invoice of order 1e19") << int(PosSettingsNav::debts) << QStringLiteral("/api/v1/pos/reports/debts")
                                                    << QStringLiteral("/accounts/0/invoices/-") << Json{{"order_id", 1e19}, {"total", 1000}};
        QTest::newRow("station revenue of 1e300") << int(PosSettingsNav::stationSales)
                                                  << QStringLiteral("/api/v1/pos/reports/station-sales")
                                                  << QStringLiteral("/stations/0/revenue_total") << Json(1e300);
        QTest::newRow("voids value of 1e300") << int(PosSettingsNav::kitchenVoids)
                                              << QStringLiteral("/api/v1/pos/reports/kitchen-voids")
                                              << QStringLiteral("/lines_total") << Json(1e300);
        // Text that begins with digits: a reader that takes only the leading number would show 12,
        // yet the whole answer must count as unreadable.
        QTest::newRow("voided quantity of 12kg") << int(PosSettingsNav::kitchenVoids)
                                                 << QStringLiteral("/api/v1/pos/reports/kitchen-voids")
                                                 << QStringLiteral("/items/0/qty") << Json("12kg");
    }

    void anAnswerThatDoesNotReadIsTold()
    {
        QFETCH(int, nav);
        QFETCH(QString, path);
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        PeriodRig period(60);
        // The decorator stays on the server for the whole test and holds a copy of this pointer,
        // so setting the flag later changes its answers. A plain bool captured by value would stay
        // true for good, and shared ownership keeps the flag alive as long as the decorator.
        const auto broken = std::make_shared<bool>(true);
        period.rig.f.server.decorate(QStringLiteral("GET"), path, [pointer, value, broken](standin::Response response) {
            // Once the flag is cleared the answer passes through untouched, which is what the
            // retries below rely on.
            if (!*broken)
                return response;
            Json body = Json::parse(response.body.toStdString());
            body[Json::json_pointer(pointer.toStdString())] = value;
            response.body = QByteArray::fromStdString(body.dump());
            return response;
        });
        PosSettingsReportsScreen *screen = period.openRange();
        runTask(screen->selectNav(PosSettingsNav(nav)));
        QVERIFY(period.rig.waitIdle());
        // The cashier gets the translated message for an unreadable answer, the same for every row
        // of the data.
        QTRY_COMPARE(settingsSnackText(screen), posL10n().t(QStringLiteral("error.badResponseBody")));
        // Written out with grouped digits, 1e300 would hold a long run of "000," groups. No label
        // on the screen may contain five such groups in a row, a length no seeded amount comes
        // near.
        for (const QLabel *label : screen->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("000,000,000,000,000")), qPrintable(label->text().left(80)));
        // The invoices report has its own section class with an invoice block, so it is checked
        // apart and the test ends here for it; the other three reports share PosReportListSection.
        if (nav == int(PosSettingsNav::reports)) {
            QTRY_VERIFY(screen->section<PosReportsSection>());
            PosReportsSection *reports = screen->section<PosReportsSection>();
            for (const ReportInvoiceView &row : reports->invoicesBlock()->invoices())
                QVERIFY(row.orderId != 5);
            QTRY_VERIFY(reports->unreadablePanel() && reports->unreadablePanel()->isVisible());
            QVERIFY(!reports->headline()->isVisible() && !reports->invoicesBlock()->isVisible());
            *broken = false;
            // The retry sits in the panel itself. After it succeeds the panel pointer is null, not
            // just hidden, and headline and invoices are back.
            QTest::mouseClick(reports->unreadablePanel()->retryButton(), Qt::LeftButton);
            QTRY_VERIFY(!reports->unreadablePanel());
            QTRY_VERIFY(!reports->invoicesBlock()->invoices().isEmpty());
            QVERIFY(reports->headline()->isVisible());
            return;
        }
        // The section says so in place of its figures, with a retry; no zeros, nothing to print.
        PosReportListSection *section = nullptr;
        // Polls the current body until it is a list section and keeps the pointer; the cast gives
        // null while another kind of body is still shown.
        QTRY_VERIFY((section = qobject_cast<PosReportListSection *>(screen->currentBody())) != nullptr);
        QTRY_VERIFY(section->unreadablePanel() && section->unreadablePanel()->isVisible());
        QVERIFY(!section->headline()->isVisible());
        // The filter bar stays in view while the figures are hidden, so the period can still be
        // changed.
        QVERIFY(section->filterBar()->isVisible());
        // Either way is accepted: no cards at all, or cards that exist but are not shown.
        QVERIFY(section->cards().isEmpty() || !section->cards().first()->isVisible());
        QVERIFY(section->unreadablePanel()->retryButton());
        // The server answers as it should again: the retry shows the report.
        *broken = false;
        QTest::mouseClick(section->unreadablePanel()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!section->unreadablePanel());
        QTRY_VERIFY(section->headline()->isVisible());
    }

    // One invoice that does not read (order 5.5, a total no till holds) is what is wrong, not the
    // period: it is left out of the list and counted under its title, and the figures, the drawer
    // and the other invoices stand, in the shift and in a range.
    void aPeriodWithOneUnreadableInvoice_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<Json>("invoice");
        // An id of 5.5 cut down to a whole number would show up as order 5, which the loop over
        // the rows below looks for.
        QTest::newRow("shift, order 5.5") << true << Json{{"order_id", 5.5}, {"total", 1000}};
        // Here the id 5 is good and only the total is not, so the same search for order 5 proves
        // that a bad total alone keeps a row out.
        QTest::newRow("range, total of 1e300") << false << Json{{"order_id", 5}, {"total", 1e300}};
    }
    void aPeriodWithOneUnreadableInvoice()
    {
        QFETCH(bool, shift);
        QFETCH(Json, invoice);
        PeriodRig period(20);
        period.rig.f.server.decorate(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/reports/invoices"),
                                     [invoice](standin::Response response) {
                                         Json body = Json::parse(response.body.toStdString());
                                         // The bad invoice goes first, ahead of all the good ones,
                                         // so a reader that gave up at the first failure would
                                         // lose the whole list.
                                         body["invoices"].insert(body["invoices"].begin(), invoice);
                                         response.body = QByteArray::fromStdString(body.dump());
                                         return response;
                                     });
        // The shift case uses the screen as it opens; the range case goes through openRange. Both
        // must treat the bad invoice alike.
        PosSettingsReportsScreen *screen = shift ? period.rig.open(SettingsScreenRig::owner()) : period.openRange();
        QVERIFY(period.rig.waitIdle());
        QTRY_VERIFY(screen->section<PosReportsSection>());
        PosReportsSection *reports = screen->section<PosReportsSection>();
        PosReportInvoicesBlock *block = reports->invoicesBlock();
        QTRY_VERIFY(block->unreadableLine()->isVisible());
        // No panel for the whole report: one bad row must not hide the period's figures.
        QVERIFY(!reports->unreadablePanel());
        QVERIFY(reports->headline()->isVisible() && block->isVisible());
        QVERIFY(reports->metrics() && reports->metrics()->isVisible());
        for (const ReportInvoiceView &row : block->invoices())
            QVERIFY(row.orderId != 5);
        // The expected text is the sentence, a space and the count 1. The count is wrapped in
        // left-to-right isolates, so the comparison has to build it the same way.
        QCOMPARE(block->unreadableLine()->text(),
                 posL10n().t(QStringLiteral("reports.unreadableRows")) + QLatin1Char(' ') + PosBidi::isolateLtr(QStringLiteral("1")));
        // No snack either, since the line under the list's title already tells of the row that was
        // left out.
        QVERIFY(settingsSnackText(screen).isEmpty());
        POS_VERIFY_PLAIN_TEXT(screen);
    }

    // A new range's figures never stand above the previous range's invoices: when the new range's
    // invoice list does not come (the server does not answer), the list says so in its own place
    // with a retry, under the new range's figures; the retry brings the new range's invoices.
    void aRangeWhoseInvoicesTimeOut()
    {
        PeriodRig period(40);
        PosSettingsReportsScreen *screen = period.openRange();
        QTRY_VERIFY(screen->section<PosReportsSection>());
        PosReportsSection *reports = screen->section<PosReportsSection>();
        PosReportInvoicesBlock *block = reports->invoicesBlock();
        QTRY_COMPARE(block->invoices().size(), 40);
        // A hanging request would otherwise keep the test waiting for the client's usual time
        // limit. At 300 milliseconds an attempt it fails soon.
        period.rig.f.api->client->setAttemptTimeout(std::chrono::milliseconds(300));
        const QString invoicesPath = QStringLiteral("/api/v1/pos/reports/invoices");
        // No number of times is given, so every request for the invoices hangs until the faults
        // are cleared. Only this path is affected, and the range's figures still arrive.
        period.rig.f.server.setFault(QStringLiteral("GET"), invoicesPath, standin::Response::hang());
        // Moving From to 15 June leaves a range of one day, the 15th, whose rows can be told from
        // those of the earlier range by their date.
        screen->onRangeFromChanged(QDate(2025, 6, 15));
        runTask(screen->loadRangeReport());
        // Checked at once after the load: the 40 rows of the old range must already be gone and
        // not stay until the failure is known.
        QVERIFY(block->invoices().isEmpty());
        QTRY_VERIFY(block->failurePanel() && block->failurePanel()->isVisible());
        QVERIFY(!block->rowsView()->isVisible() && !block->headerRow()->isVisible());
        QVERIFY(reports->headline()->isVisible());
        period.rig.f.server.clearFaults();
        // The long limit has to be back before the retry, or an answer slower than 300
        // milliseconds would fail again on a busy machine.
        period.rig.f.api->client->setAttemptTimeout(std::chrono::minutes(10));
        QTest::mouseClick(block->failurePanel()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!block->invoices().isEmpty());
        QVERIFY(!block->failurePanel());
        // The seeded invoices run from 1 to 15 June, so a row left over from the old range would
        // show by another date.
        for (const ReportInvoiceView &row : block->invoices())
            QCOMPARE(row.dateLabel, QStringLiteral("15-06-2025"));
    }

    // Three accounts give three cards, and the person, business and store glyphs must all be among
    // them. The cards are searched as a set, so their order may change.
    void debtsByAccountType()
    {
        PeriodRig period(60);
        PosSettingsReportsScreen *screen = period.openRange();
        runTask(screen->selectNav(PosSettingsNav::debts));
        QVERIFY(period.rig.waitIdle());
        QTRY_VERIFY(screen->section<PosDebtsSection>());
        PosDebtsSection *debts = screen->section<PosDebtsSection>();
        QTRY_COMPARE(debts->cards().size(), 3);
        QStringList glyphs;
        for (QWidget *card : debts->cards())
            glyphs << static_cast<ReportFoldCard *>(card)->glyph();
        QVERIFY(glyphs.contains(PosIcons::person));
        QVERIFY(glyphs.contains(PosIcons::business));
        QVERIFY(glyphs.contains(PosIcons::store));
    }

    // History.

    // The history's period is written with the page's own words: "لە … بۆ" on a Kurdish page, as
    // its date fields say, never the Arabic "من … إلى".
    void historyPeriodInThePageLanguage_data()
    {
        // Each row holds a language with its own words for the start and the end of a period.
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("fromWord");
        QTest::addColumn<QString>("toWord");
        QTest::newRow("kurdish") << PosLocale::ku << QStringLiteral("لە") << QStringLiteral("بۆ");
        QTest::newRow("persian") << PosLocale::fa << QStringLiteral("از") << QStringLiteral("تا");
        QTest::newRow("english") << PosLocale::en << QStringLiteral("From") << QStringLiteral("to");
        QTest::newRow("arabic") << PosLocale::ar << QStringLiteral("من") << QStringLiteral("إلى");
    }
    void historyPeriodInThePageLanguage()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, fromWord);
        QFETCH(QString, toWord);
        m_env->setLocale(locale);
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner(), QSize(1024, 768));
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        auto *label = history->findChild<QLabel *>(QStringLiteral("historyPeriod"));
        QVERIFY(label);
        QString text = label->text();
        // Removes the invisible direction marks U+2066 to U+2069. Left in, they would stick to the
        // neighbouring words, and the first word would not equal "From" although it looks the
        // same.
        for (char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
            text.remove(QChar(mark));
        // Split into whole words, so a short word such as "من" is only found when it stands alone
        // and not inside a longer one.
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(words.size() >= 3, qPrintable(text));
        QCOMPARE(words.first(), fromWord);
        QVERIFY2(words.contains(toWord), qPrintable(text));
        // The Arabic row is left out because there these two words are the right ones.
        if (locale != PosLocale::ar)
            QVERIFY2(!words.contains(QStringLiteral("من")) && !words.contains(QStringLiteral("إلى")), qPrintable(text));
    }

    // The period's totals read numeric text as its orders do; an answer that still cannot be read
    // is told in the page's words, never in the reader's ("Type error: …").
    void historySummaryOfNumericText_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("ordersCount");
        // A count of "8" as text is readable and "many" is not; the other figures are numeric text
        // in every row, so the count alone decides the outcome.
        QTest::newRow("figures as text") << PosLocale::en << QStringLiteral("8");
        QTest::newRow("no figure, english") << PosLocale::en << QStringLiteral("many");
        QTest::newRow("no figure, arabic") << PosLocale::ar << QStringLiteral("many");
    }
    void historySummaryOfNumericText()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, ordersCount);
        m_env->setLocale(locale);
        PeriodRig period(10);
        period.rig.f.server.decorate(QStringLiteral("GET"), historyPath, [ordersCount](standin::Response response) {
            Json body = Json::parse(response.body.toStdString());
            // The whole summary is replaced, and every figure in it is text, one of them with a
            // decimal part ("14625.0").
            body["summary"] = Json{{"orders_count", ordersCount.toStdString()},
                                   {"total_sales", "14625.0"},
                                   {"cash_iqd", "14625"},
                                   {"cash_usd", "0"}};
            response.body = QByteArray::fromStdString(body.dump());
            return response;
        });
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner(), QSize(1024, 768));
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        // One request in every case: an answer that arrives but cannot be read is not asked for
        // again.
        QCOMPARE(period.rig.requestsTo(QStringLiteral("GET"), historyPath).size(), 1);
        if (ordersCount == QLatin1String("many")) {
            const QString unreadable = PosL10n(locale).t(QStringLiteral("error.badResponseBody"));
            // A missing error compares as empty text and fails with a clear message; reading an
            // empty optional directly would be undefined.
            QCOMPARE(history->error().value_or(QString()), unreadable);
            QTRY_VERIFY(history->errorView() && history->errorView()->isVisible());
            auto *view = history->errorView()->findChild<PosAppErrorState *>();
            QVERIFY(view);
            QCOMPARE(view->detail().value_or(QString()), unreadable);
            return;
        }
        QVERIFY2(!history->error(), qPrintable(history->error().value_or(QString())));
        // The summary was replaced but the orders were not, so all 8 seeded online orders are
        // still there.
        QCOMPARE(history->orders().size(), 8);
        QVERIFY(history->view());
        // The fields are the order count, total sales, cash in dinars and cash in dollars, so
        // "14625.0" and "14625" both read as 14625. The extra parentheses keep the commas in the
        // braces from splitting the macro's arguments.
        QCOMPARE(history->view()->summary, (PosOrderHistorySummaryView{8, 14625, 14625, 0}));
        QVERIFY2(history->summaryHeadline()->value()->text().contains(QStringLiteral("14,625")),
                 qPrintable(history->summaryHeadline()->value()->text()));
    }

    // Walks through the ways to change a date and shows that none of them asks the server; only
    // the Show button does.
    void datesDoNotFetch()
    {
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QCOMPARE(history->from(), QDate(2025, 6, 1));
        QCOMPARE(history->to(), QDate(2025, 6, 15));
        // The one request is the fetch made on opening. It is forgotten below, so that later
        // counts begin at zero.
        QCOMPARE(period.rig.requestsTo(QStringLiteral("GET"), historyPath).size(), 1);
        period.rig.forgetRequests();
        QLineEdit *to = history->toField()->lineEdit();
        // Selecting the old text first makes the typed date replace it, and Return then commits
        // it.
        to->selectAll();
        QTest::keyClicks(to, QStringLiteral("05-06-2025"));
        QTest::keyClick(to, Qt::Key_Return);
        // A To date before From moves From to it.
        QCOMPARE(history->to(), QDate(2025, 6, 5));
        QCOMPARE(history->from(), QDate(2025, 6, 1));
        // 5 June came after From, so From stayed on the 1st. Now From goes to 9 June, past To on
        // the 5th, and To is carried along to the 9th, so a range never ends before it begins.
        history->setRangeFrom(QDate(2025, 6, 9));
        QCOMPARE(history->to(), QDate(2025, 6, 9));
        QTest::mouseClick(history->todayButton(), Qt::LeftButton);
        QCOMPARE(history->from(), QDate(2025, 6, 15));
        // Three changes, by typing, by setter and by the Today button, and still nothing sent.
        QCOMPARE(period.rig.requestsTo(QStringLiteral("GET"), historyPath).size(), 0);
        QSignalSpy settled(history, &PosAppOrdersHistorySection::fetchSettled);
        QTest::mouseClick(history->showButton(), Qt::LeftButton);
        QVERIFY(settled.wait());
        const QList<standin::Request> sent = period.rig.requestsTo(QStringLiteral("GET"), historyPath);
        QCOMPARE(sent.size(), 1);
        // Fields show day-month-year, but the query carries year-month-day. From and To are both
        // 15 June here because Today sets the two ends together.
        QCOMPARE(settingsRequestText(sent.first()),
                 QStringLiteral("%1?limit=200&status=all&from=2025-06-15&to=2025-06-15").arg(historyPath));
    }

    // A search only hides cards: the order list, the card objects and the period's summary stay,
    // and no request is needed to bring the rest back.
    void searchHidesCardsAndKeepsThem()
    {
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QCOMPARE(history->orders().size(), 8);
        // Remembers the card of each order before the search, to show later that none was rebuilt.
        QHash<qint64, AppOrderCard *> before;
        for (const PosOrderSummaryEntity &o : history->orders())
            before.insert(*o.id(), history->card(*o.id()));
        // The digits can match an order number or a phone, and the expected list below is worked
        // out from both in the same way.
        QTest::keyClicks(history->searchEdit(), QStringLiteral("07"));
        QList<qint64> expected;
        for (const PosOrderSummaryEntity &o : history->orders()) {
            const QString phone = AppOrderMapper::fromEntity(o).phone;
            if (QString::number(*o.id()).contains(QStringLiteral("07")) || phone.contains(QStringLiteral("07")))
                expected << *o.id();
        }
        QVERIFY(!expected.isEmpty());
        // Some orders must match and some must not. Were all or none to match, a search that did
        // nothing, or hid everything, could pass.
        QVERIFY(expected.size() < history->orders().size());
        QList<qint64> visible;
        for (const PosOrderSummaryEntity &o : history->visibleOrders())
            visible << *o.id();
        // The lists are compared in order, so the search must also keep the orders in the sequence
        // the server gave.
        QCOMPARE(visible, expected);
        for (const PosOrderSummaryEntity &o : history->orders()) {
            AppOrderCard *card = history->card(*o.id());
            QCOMPARE(card, before.value(*o.id()));
            QCOMPARE(card->objectName(), QStringLiteral("hist-%1").arg(*o.id()));
            // isHidden tells whether the card itself was hidden, whatever the state of the widgets
            // around it.
            QCOMPARE(card->isHidden(), !expected.contains(*o.id()));
        }
        QVERIFY(!history->printButton()->isHidden());
        // A search that hides every order: no print, the empty panel, the whole period's summary.
        history->searchEdit()->setText(QStringLiteral("no such order"));
        // With nothing visible there would be nothing to print, so the button goes, while the
        // summary still counts all 8 orders.
        QVERIFY(history->printButton()->isHidden());
        QVERIFY(!history->emptyPanel()->isHidden());
        QVERIFY(!history->summaryBlock()->isHidden());
        QCOMPARE(history->view()->summary.ordersCount, 8);
        // Blanks show every order.
        history->searchEdit()->setText(QStringLiteral("   "));
        QCOMPARE(history->visibleOrders().size(), 8);
        POS_VERIFY_PLAIN_TEXT(history);
    }

    // History answers whose figures come as text: the cards read as with numbers. With totals
    // that are no number every order keeps its card, which says so, and is found by its number.
    void historyOfFiguresAsText_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("decimal text") << true;
        QTest::newRow("totals not a number") << false;
    }
    void historyOfFiguresAsText()
    {
        QFETCH(bool, readable);
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QCOMPARE(history->orders().size(), 8);
        // Keeps the amounts shown for numeric answers, to compare with the same orders once their
        // figures come as text.
        QHash<qint64, QString> amounts;
        for (const PosOrderSummaryEntity &o : history->orders())
            amounts.insert(*o.id(), history->card(*o.id())->findChild<QLabel *>(QStringLiteral("amount"))->text());
        // Switched only after the first load, so one screen sees the same orders in both forms and
        // its existing cards have to take the new content.
        period.rig.f.restaurant.setOnlineOrderFigures(readable ? standin::Restaurant::OnlineFigures::text
                                                               : standin::Restaurant::OnlineFigures::unreadableTotal);
        QSignalSpy settled(history, &PosAppOrdersHistorySection::fetchSettled);
        QTest::mouseClick(history->showButton(), Qt::LeftButton);
        QVERIFY(settled.wait());
        QCOMPARE(history->orders().size(), 8);
        for (const PosOrderSummaryEntity &o : history->orders()) {
            AppOrderCard *card = history->card(*o.id());
            QVERIFY(card);
            // Makes sure that the second answer really carried text; with numbers the checks below
            // would prove nothing.
            QVERIFY(o.order()["total"].is_string());
            // The content a rebuild replaced is hidden until it is deleted; the new one shows
            // once the event loop ran.
            const auto shown = [card](const QString &name) -> const QLabel * {
                // Goes through all labels of that name, because for a moment a card holds the old
                // and the new one. isVisibleTo(card) skips the hidden one without asking whether
                // the card itself is on screen.
                for (const QLabel *label : card->findChildren<QLabel *>(name))
                    if (label->isVisibleTo(card))
                        return label;
                return nullptr;
            };
            const QString amount = amounts.value(*o.id());
            if (readable)
                QTRY_VERIFY(shown(QStringLiteral("amount")) && shown(QStringLiteral("amount"))->text() == amount
                            && !shown(QStringLiteral("unreadable")));
            else
                QTRY_VERIFY(!shown(QStringLiteral("amount")) && shown(QStringLiteral("unreadable"))
                            && !shown(QStringLiteral("unreadable"))->text().isEmpty());
        }
        // Any order would do. It is found by its number alone, so the search works even where the
        // total could not be read.
        const qint64 wanted = *history->orders().at(2).id();
        history->searchEdit()->setText(QString::number(wanted));
        QCOMPARE(history->visibleOrders().size(), 1);
        QCOMPARE(*history->visibleOrders().first().id(), wanted);
        QVERIFY(!history->card(wanted)->isHidden());
        POS_VERIFY_PLAIN_TEXT(history);
    }

    // A chip fetches at once, unlike a date, and the dollar tile is there only while the period
    // has dollar takings.
    void chipsAndTheDollarTile()
    {
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QVERIFY(history->usdTile());
        period.rig.forgetRequests();
        QSignalSpy settled(history, &PosAppOrdersHistorySection::fetchSettled);
        // The second chip stands for out_for_delivery, as the request and the section's status
        // both confirm.
        QTest::mouseClick(history->statusChips().at(1), Qt::LeftButton);
        QVERIFY(settled.wait());
        const QList<standin::Request> sent = period.rig.requestsTo(QStringLiteral("GET"), historyPath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(settingsRequestText(sent.first()).contains(QStringLiteral("status=out_for_delivery")));
        QCOMPARE(history->status(), QStringLiteral("out_for_delivery"));
        QCOMPARE(history->orders().size(), 1);
        // The one order on its way brought no dollars, so the dollar tile goes while the dinar
        // tile stays.
        QCOMPARE(history->view()->summary.cashUsd, 0.0);
        QVERIFY(!history->usdTile());
        QVERIFY(history->iqdTile());
    }

    // Two fetches overlap and the older one is answered last; its result must not replace the
    // newer one.
    void newestFetchWins()
    {
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        period.rig.f.server.setFault(QStringLiteral("GET"), historyPath, standin::Response::held(), 1);
        QSignalSpy held(&period.rig.f.server, &standin::Server::requestHeld);
        QSignalSpy settled(history, &PosAppOrdersHistorySection::fetchSettled);
        // Setting a status sends a fetch even when it is the status already in use. This request
        // is the one held back.
        history->setStatus(QStringLiteral("all"));
        QVERIFY(held.count() == 1 || held.wait());
        history->setStatus(QStringLiteral("completed"));
        QVERIFY(settled.wait());
        // Two completed orders, from the second fetch. The held fetch for all statuses would bring
        // 8, so the two results cannot be confused.
        QCOMPARE(history->orders().size(), 2);
        QVERIFY(!history->isLoading());
        period.rig.f.server.releaseHeld();
        // The overtaken fetch settles too, which gives a moment to check that it left orders,
        // status and loading state alone.
        QTRY_COMPARE(settled.count(), 2);
        QCOMPARE(history->orders().size(), 2);
        QCOMPARE(history->status(), QStringLiteral("completed"));
        QVERIFY(!history->isLoading());
    }

    // A first load that fails shows the error in place of the grid, and pulling the list down
    // loads again without the user leaving the page.
    void failedFirstFetchThenPullDown()
    {
        PeriodRig period(10);
        // Up to two requests get a 500. clearFaults, further on, drops whatever is left of that
        // before the pull.
        period.rig.f.server.setFault(QStringLiteral("GET"), historyPath, standin::Response::json(Json{{"message", "down"}}, 500),
                                     2);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QTRY_VERIFY(history->error());
        QVERIFY(history->errorView() && !history->errorView()->isHidden());
        QVERIFY(history->grid()->isHidden());
        period.rig.f.server.clearFaults();
        QSignalSpy settled(history, &PosAppOrdersHistorySection::fetchSettled);
        QWidget *viewport = history->scrollArea()->viewport();
        // The pull starts 20 pixels below the top edge and ends 90 pixels further down, at 110, in
        // the middle of the width.
        const QPoint top(viewport->width() / 2, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, top);
        QTest::mouseMove(viewport, top + QPoint(0, 90));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, top + QPoint(0, 90));
        QVERIFY(settled.wait());
        QVERIFY(!history->error());
        // The error view is gone after a good load, not just hidden, and the grid is shown again.
        QVERIFY(!history->errorView());
        QCOMPARE(history->orders().size(), 8);
        QVERIFY(!history->grid()->isHidden());
        // The screen's refresh button reloads too.
        const int reloads = history->reloadCount();
        // The count is compared with its value just before the click, so it does not depend on how
        // many reloads came earlier.
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(history->reloadCount(), reloads + 1);
    }

    // The print holds only the orders left by the search but the summary of the whole period, and
    // a printer's failure is told on the screen.
    void printSendsTheVisibleOrders()
    {
        PeriodRig period(10);
        // The server gives no period label: the print names the dates.
        period.rig.f.server.decorate(QStringLiteral("GET"), historyPath, [](standin::Response answer) {
            Json body = Json::parse(answer.body.toStdString(), nullptr, false);
            body.erase("period");
            answer.body = QByteArray::fromStdString(body.dump());
            return answer;
        });
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        QTest::keyClicks(history->searchEdit(), QStringLiteral("07"));
        // Taken before the click, so the printed list is measured against what the user saw.
        const int visible = history->visibleOrders().size();
        QTest::mouseClick(history->printButton(), Qt::LeftButton);
        QTRY_COMPARE(period.rig.printer.calls.size(), 1);
        const RecordingPrinter::Call &call = period.rig.printer.calls.first();
        QCOMPARE(call.name, QStringLiteral("history"));
        QCOMPARE(int(call.payload["orders"].size()), visible);
        // All 8 orders stay in the printed summary even though the search hid some of them.
        QCOMPARE(call.payload["summary"]["orders_count"].get<int>(), 8);
        // With no label from the server, a text with the year in it can only have been made from
        // the dates.
        QCOMPARE(call.periodLabel.contains(QStringLiteral("2025")), true);
        QCOMPARE(call.symbol, QStringLiteral("IQD"));
        // From here the printer reports a failure, and its own words must reach the cashier
        // unchanged.
        period.rig.printer.failWith = QStringLiteral("Printer is out of paper");
        QTest::mouseClick(history->printButton(), Qt::LeftButton);
        QTRY_COMPARE(settingsSnackText(screen), QStringLiteral("Printer is out of paper"));
    }

    // Calls the section's methods directly and not through buttons, so the right has to be checked
    // inside reload and printReport themselves.
    void fetchAndPrintNeedTheOrdersRight()
    {
        PeriodRig period(10);
        SettingsScreenRig &rig = period.rig;
        rig.open(SettingsScreenRig::owner());
        // Built by hand for a user who has only the reports right. It gets the real recording
        // print function, so a print that slipped through would be seen.
        PosAppOrdersHistorySection section(rig.bundle,
                                           {SettingsScreenRig::staff({QStringLiteral("pos.reports")}), [] { return SettingsScreenRig::today; },
                                            rig.printer.port().printAppOrdersHistory});
        // Opening the screen as the owner may have sent requests of its own, and these must not
        // count against this section.
        rig.forgetRequests();
        runTask(section.reload());
        runTask(section.printReport());
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), historyPath).size(), 0);
        QCOMPARE(rig.printer.calls.size(), 0);
    }

    // Widths on both sides of each limit. The grid is 28 narrower than the section, so 1128 leaves
    // 1100 for three columns and 1127 leaves 1099 for two; 748 leaves 720 for two and 747 leaves
    // 719 for one.
    void gridColumnsFollowTheSection_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1128") << 1128 << 3;
        QTest::newRow("1127") << 1127 << 2;
        QTest::newRow("748") << 748 << 2;
        QTest::newRow("747") << 747 << 1;
    }
    void gridColumnsFollowTheSection()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        PeriodRig period(10);
        // The section stands alone here, so its width is exactly the one under test. The print
        // function is left empty because nothing is printed.
        PosAppOrdersHistorySection section(period.rig.bundle,
                                           {SettingsScreenRig::owner(), [] { return SettingsScreenRig::today; }, {}});
        QSignalSpy settled(&section, &PosAppOrdersHistorySection::fetchSettled);
        // Sized before it is shown, so the first layout already has the width under test.
        section.resize(width, 900);
        section.show();
        // The fetch may settle while the section is being shown, so the count is looked at before
        // waiting.
        QVERIFY(settled.count() == 1 || settled.wait());
        QCOMPARE(section.grid()->columns(), columns);
        const QList<AppOrderCard *> cards = section.grid()->visibleCards();
        QCOMPARE(cards.size(), 8);
        // Cards of one row side by side, 12 apart, none outside the section.
        for (AppOrderCard *card : cards)
            QVERIFY(card->geometry().right() < section.width());
        // QRect::right() is the last pixel inside the card, hence the extra 1: a card from 0 to 99
        // and the next starting at 112 give 112 - 99 - 1 = 12.
        if (columns > 1)
            QCOMPARE(cards.at(1)->geometry().left() - cards.at(0)->geometry().right() - 1, 12);
    }

    // Beside the sidebar the grid counts the section's width, not the window's.
    void gridBesideTheSidebar()
    {
        PeriodRig period(10);
        PosSettingsReportsScreen *screen = period.rig.open(SettingsScreenRig::owner(), QSize(1366, 768));
        runTask(screen->selectNav(PosSettingsNav::orderHistory));
        PosAppOrdersHistorySection *history = screenHistory(screen);
        QVERIFY(history);
        // Makes sure the sidebar really takes more than 100 pixels here; otherwise window and
        // section would be too alike to tell apart.
        QVERIFY(history->width() < 1366 - 100);
        QCOMPARE(history->grid()->columns(), PosAppOrdersHistorySection::columnsFor(history->width() - 28));
        // Counted from the window, 1366 - 28 = 1338 would be enough for three columns. Two columns
        // show that the section's own width was used.
        QCOMPARE(history->grid()->columns(), 2);
    }
};

// Registers the class with the test runner. The moc file is included after it because a Q_OBJECT
// class declared in a .cpp file needs its generated code in the same file.
POS_TEST(TestReportSectionsScreen)
#include "test_report_sections_screen.moc"
