/*
 * Feeds the report widgets of the settings screen hand-built view structs and reads back what
 * their labels, buttons, panels and rows show. The helpers build a plain starting input that a
 * test then alters, and strip direction marks so that texts can be compared. One widget
 * environment serves the whole class and goes back to English before each run, because most
 * expected strings are English. Tests that open an invoice give the block a coroutine loader
 * through setInputs, toggle or click a row, then wait for the detail to arrive. A signal object
 * holds some of those answers back, so a test can change the open row or destroy the block while a
 * load is still pending.
 */
#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_network_exception.h"
#include "l10n/pos_locale_controller.h"
#include "domain/mappers/report_mapper.h"
#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_invoice_rows_view.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_report_section_parts.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/visual_text.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QCoroSignal>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Text with the direction marks taken out, as a reader sees it.
QString sectionsBare(QString text)
{
    // Covers the isolates U+2066 to U+2069 and the marks U+200E and U+200F. Embedding and override
    // characters (U+202A to U+202E) stay in, so a widget text using them would fail its
    // comparison.
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069), QChar(0x200E), QChar(0x200F)})
        text.remove(mark);
    // A figure's no-break space reads as a blank.
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

// Reads the boxes in the row's own order, so comparing the result checks the order of the metrics
// as well as which ones are there. Each box must own a QLabel named "label", since the pointer is
// used without a check.
QStringList sectionsMetricLabels(const PosMetricsRow *row)
{
    QStringList labels;
    for (QWidget *box : row->boxes())
        labels << box->findChild<QLabel *>(QStringLiteral("label"))->text();
    return labels;
}

// The order counts for debts and hospitality, the cash drawer, the currency names and the print
// callbacks keep their defaults, so a test sets only those it is about.
PosReportsSectionInputs sectionsReportsInputs(bool shiftMode)
{
    PosReportsSectionInputs in;
    in.filter.shiftMode = shiftMode;
    // The range is filled in shift mode too, so shiftMode alone tells the two kinds of input
    // apart.
    in.filter.rangeFrom = QDate(2025, 6, 1);
    in.filter.rangeTo = QDate(2025, 6, 15);
    in.salesLabel = QStringLiteral("125,000 IQD");
    in.completedOrders = 12;
    in.debtsLabel = QStringLiteral("0 IQD");
    in.openSalesLabel = QStringLiteral("5,000 IQD");
    in.hospitalityLabel = QStringLiteral("0 IQD");
    return in;
}

// The id goes into the table label as well, so rows can be told apart: id 7 gives "T7".
ReportInvoiceView sectionsInvoice(qint64 id)
{
    ReportInvoiceView v;
    v.orderId = id;
    v.tableLabel = QStringLiteral("T%1").arg(id);
    v.dateLabel = QStringLiteral("15-06-2025 13:00");
    v.totalLabel = QStringLiteral("12,000");
    v.settlementLabel = QStringLiteral("Cash");
    return v;
}

// A detail loader whose answers the test gives, one per call, in the order asked.
struct ManualLoader
{
    struct Pending
    {
        qint64 id;
        std::shared_ptr<QCoro::Task<void>> keep;
    };
    // Ids are added at each call, so a second fetch of the same invoice shows up as a repeated id,
    // and a row served from the cache adds nothing.
    QList<qint64> asked;
    // Gives a detail with only a total unless a test replaces it. It is looked up at each call, so
    // a replacement made before the row is opened takes effect.
    std::function<ReportInvoiceDetailView(qint64)> answer = [](qint64) {
        ReportInvoiceDetailView d;
        d.totalLabel = QStringLiteral("12,000");
        return d;
    };

    // The returned function keeps a pointer to this object, so the object has to be alive whenever
    // the block asks for a detail.
    PosReportInvoicesBlock::DetailLoader loader()
    {
        // There is no co_await in the body, and a QCoro task starts running as soon as it is
        // called, so the answer is ready when the call returns. What remains asynchronous is up to
        // the block that awaits it.
        return [this](qint64 id) -> QCoro::Task<ReportInvoiceDetailView> {
            asked << id;
            co_return answer(id);
        };
    }
};

} // namespace

// Lets a detail answer go when the test says so.
class SectionsGate : public QObject
{
    Q_OBJECT

signals:
    // An emission is not remembered: it wakes only the loaders already waiting. A test therefore
    // opens the row first and emits afterwards.
    void go();
};

// The report sections on their own, fed as the screen feeds them: which figures, lines, colours,
// texts and buttons they show for which inputs, and the invoice block's open row and its cache.
class TestReportSections : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Made before any test builds a widget, and shared by all of them.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // Qt Test calls this before each data row as well as each plain test. Some tests switch the
    // language and do not switch it back, so without this reset the English texts expected later
    // would fail.
    void init() { m_env->setLocale(PosLocale::en); }

    // The rows pin down both presence and order: completed invoices and debts are always there,
    // debt invoices appear when their count is above zero, open tables and open sales belong to
    // shift mode, and hospitality comes last when it has orders.
    void metricsByMode_data()
    {
        QTest::addColumn<bool>("shiftMode");
        QTest::addColumn<qint64>("debtOrders");
        QTest::addColumn<qint64>("hospitalityOrders");
        QTest::addColumn<QStringList>("labels");
        const QString completed = QStringLiteral("Completed invoices");
        const QString debts = QStringLiteral("Debts");
        QTest::newRow("shift") << true << qint64(0) << qint64(0)
                               << QStringList{completed, debts, QStringLiteral("Open tables"), QStringLiteral("Open sales")};
        QTest::newRow("range") << false << qint64(0) << qint64(0) << QStringList{completed, debts};
        QTest::newRow("range with debts and free items")
            << false << qint64(3) << qint64(2)
            << QStringList{completed, debts, QStringLiteral("Debt invoices"), QStringLiteral("Hospitality")};
        QTest::newRow("shift with everything")
            << true << qint64(1) << qint64(1)
            << QStringList{completed, debts, QStringLiteral("Debt invoices"), QStringLiteral("Open tables"),
                           QStringLiteral("Open sales"), QStringLiteral("Hospitality")};
    }
    void metricsByMode()
    {
        QFETCH(bool, shiftMode);
        QFETCH(qint64, debtOrders);
        QFETCH(qint64, hospitalityOrders);
        QFETCH(QStringList, labels);
        PosReportsSection section;
        PosReportsSectionInputs in = sectionsReportsInputs(shiftMode);
        in.openOrders = 7; // never shown in range mode
        in.debtOrders = debtOrders;
        in.hospitalityOrders = hospitalityOrders;
        // Set even in the rows with no hospitality orders, so the missing box there is due to the
        // count of zero and not to an empty label.
        in.hospitalityLabel = QStringLiteral("3,000 IQD");
        section.setInputs(in);
        QCOMPARE(sectionsMetricLabels(section.metrics()), labels);
        // Hospitality is the last box whenever it is shown, which is why last() finds it. Its
        // value carries the number of orders in brackets: two orders give "3,000 IQD (2)".
        if (hospitalityOrders > 0) {
            QLabel *value = section.metrics()->boxes().last()->findChild<QLabel *>(QStringLiteral("value"));
            QCOMPARE(sectionsBare(value->text()), QStringLiteral("3,000 IQD (%1)").arg(hospitalityOrders));
        }
        // The same inputs again keep the same row.
        PosMetricsRow *row = section.metrics();
        // Setting equal inputs must not rebuild the row; comparing the pointers catches a rebuild
        // that the texts alone would hide.
        section.setInputs(in);
        QCOMPARE(section.metrics(), row);
    }

    void drawerLines_data()
    {
        QTest::addColumn<double>("euro");
        QTest::addColumn<double>("base");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("baseName");
        // An empty text here means that the euro line must be missing altogether, not that it
        // shows an empty amount.
        QTest::addColumn<QString>("euroText");
        QTest::addColumn<QString>("baseText");
        QTest::addColumn<bool>("baseRed");
        QTest::addColumn<QString>("baseLabel");
        // A euro balance of zero drops the line. The base currency has no name here, so its label
        // falls back to "IQD balance".
        QTest::newRow("no euro") << 0.0 << 1500.0 << QStringLiteral("IQD") << QString() << QString()
                                 << QStringLiteral("1,500 IQD") << false << QStringLiteral("IQD balance");
        // A negative euro balance still gets its line, with the sign after the unit. The base line
        // stays at zero, where the euro line would go, and takes its label from the given name.
        QTest::newRow("negative euro") << -12.5 << 0.0 << QStringLiteral("IQD") << QStringLiteral("Dinar") << QStringLiteral("€-12.5")
                                       << QStringLiteral("0 IQD") << false << QStringLiteral("Dinar balance");
        // With no symbol the amount falls back to the Arabic dinar sign. -1500.4 is rounded to
        // -1,500, and a negative base balance is the case shown in red.
        QTest::newRow("negative base, no symbol") << 3.0 << -1500.4 << QString() << QString() << QStringLiteral("€3")
                                                  << QStringLiteral("-1,500 د.ع") << true << QStringLiteral("IQD balance");
    }
    void drawerLines()
    {
        QFETCH(double, euro);
        QFETCH(double, base);
        QFETCH(QString, symbol);
        QFETCH(QString, baseName);
        QFETCH(QString, euroText);
        QFETCH(QString, baseText);
        QFETCH(bool, baseRed);
        QFETCH(QString, baseLabel);
        PosReportsSection section;
        PosReportsSectionInputs in = sectionsReportsInputs(true);
        in.currencySymbol = symbol;
        in.baseCurrencyName = baseName;
        CashDrawerReportView drawer;
        drawer.balanceEur = euro;
        drawer.balanceIqd = base;
        drawer.balanceUsd = 20;
        drawer.salesGrandTotalIqd = 1234567;
        in.cashDrawer = drawer;
        section.setInputs(in);
        // The section is never shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the card itself was hidden.
        QVERIFY(!section.cashDrawerCard()->isHidden());
        // Returns the line's label and its amount as a pair, looked up by translation key. The
        // label is null when the line was not made, which is how the zero euro case is checked.
        const auto [euroLabel, euroAmount] = section.drawerLine(QStringLiteral("reports.balanceEur"));
        if (euroText.isEmpty()) {
            QVERIFY(!euroLabel);
        } else {
            QVERIFY(euroAmount);
            QCOMPARE(sectionsBare(euroAmount->text()), euroText);
        }
        const auto [label, amount] = section.drawerLine(QStringLiteral("reports.balanceIqd"));
        QCOMPARE(sectionsBare(label->text()), baseLabel);
        QCOMPARE(sectionsBare(amount->text()), baseText);
        // Compares two booleans, so the test also fails if a zero or positive balance is red.
        QCOMPARE(amount->palette().color(QPalette::WindowText) == PosColors::dangerRed, baseRed);
        QCOMPARE(sectionsBare(section.drawerLine(QStringLiteral("reports.balanceUsd")).second->text()), QStringLiteral("$20"));
        // Only the figure and the blank after it are checked, because the unit changes with the
        // row: the given symbol, or the fallback when there is none.
        const QString total = sectionsBare(section.drawerLine(QStringLiteral("reports.totalIqd")).second->text());
        QVERIFY2(total.startsWith(QStringLiteral("1,234,567 ")), qPrintable(total));
        QCOMPARE(section.drawerLine(QStringLiteral("reports.totalIqd")).second->palette().color(QPalette::WindowText),
                 PosColors::kitchenGreen);
        // Without figures the card goes and the metrics follow the headline.
        in.cashDrawer.reset();
        section.setInputs(in);
        QVERIFY(section.cashDrawerCard()->isHidden());
        POS_VERIFY_PLAIN_TEXT(&section);
    }

    // The drawer card's amounts read as every other amount of the page: on a right-to-left page
    // the unit on the left of its figure, as the label lays its text out (a plain label takes its
    // paragraph's direction from its text).
    void drawerAmountsStandAsThePagesAmounts_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("fa") << PosLocale::fa << QStringLiteral("د.ع");
        QTest::newRow("ku") << PosLocale::ku << QStringLiteral("د.ع");
        QTest::newRow("ar") << PosLocale::ar << QStringLiteral("د.ع");
        QTest::newRow("en") << PosLocale::en << QStringLiteral("IQD");
    }
    void drawerAmountsStandAsThePagesAmounts()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QString, symbol);
        // Has to come before the section is built and filled, so that its texts and directions are
        // made for this language from the start.
        m_env->setLocale(locale);
        PosReportsSection section;
        PosReportsSectionInputs in = sectionsReportsInputs(true);
        in.currencySymbol = symbol;
        in.debtsLabel = QStringLiteral("28,500 ") + symbol; // as the page's money format gives it
        CashDrawerReportView drawer;
        // The three drawer amounts equal the figure in the debts metric, so one expected string
        // serves them all.
        drawer.balanceIqd = 28500;
        drawer.balanceDebt = 28500;
        drawer.salesGrandTotalIqd = 28500;
        in.cashDrawer = drawer;
        section.setInputs(in);
        // The text goes in with its direction marks, because they take part in the ordering;
        // stripping them first could change the result. The no-break space is turned into a blank
        // only afterwards, to match the expected string.
        const auto shown = [](const QString &text) {
            return PosTestVisual::visualOrder(text, text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight)
                .replace(QChar(0x00A0), QLatin1Char(' '));
        };
        // On a right-to-left page the unit is put through the same reordering, because its letters
        // come out right to left when read off the screen from the left. On the English page the
        // symbol is used as it is.
        const bool rtl = PosLocales::isRightToLeft(locale);
        // Left to right as it stands on screen: the unit, a blank and the figure on a right-to-left page.
        const QString expected = rtl ? PosTestVisual::visualOrder(symbol, Qt::RightToLeft) + QStringLiteral(" 28,500")
                                     : QStringLiteral("28,500 ") + symbol;
        QLabel *debts = nullptr;
        // The debts value is found by its text, as the metrics row is asked for no key here. The
        // check below the loop stops the test if no label matched, before the pointer is used.
        for (QLabel *value : section.metrics()->findChildren<QLabel *>())
            if (sectionsBare(value->text()) == in.debtsLabel)
                debts = value;
        QVERIFY(debts);
        QCOMPARE(shown(debts->text()), expected);
        // Each of these lines must exist for the inputs given above, since the amount is read
        // without a null check.
        for (const char *key : {"reports.balanceIqd", "reports.balanceDebt", "reports.totalIqd"})
            QCOMPARE(shown(section.drawerLine(QString::fromLatin1(key)).second->text()), expected);
    }

    void formatIqd_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << 1234567.0 << QStringLiteral("1,234,567 S");
        // 2.5 tells the two common ways of rounding apart: half to even would give 2, half away
        // from zero gives 3.
        QTest::newRow("half away from zero") << 2.5 << QStringLiteral("3 S");
        // The fraction is dropped by rounding, so -1500.4 becomes -1,500, with the sign before the
        // grouped digits.
        QTest::newRow("negative") << -1500.4 << QStringLiteral("-1,500 S");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0 S");
    }
    void formatIqd()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // A made-up unit shows that the symbol passed in is the one used, placed after the figure.
        QCOMPARE(sectionsBare(PosReportsSection::formatIqd(amount, QStringLiteral("S"))), text);
    }

    // A settlement in dinars and dollars with change has three payment parts, wider than the amount
    // column: they stand on three lines, each whole, none cut with an ellipsis.
    void paymentPartsStandWholeOnTheirLines_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    void paymentPartsStandWholeOnTheirLines()
    {
        QFETCH(Qt::LayoutDirection, direction);
        const QString dinar = QStringLiteral("د.ع");
        // The change is written with the real minus sign U+2212, not the keyboard hyphen, so an
        // expected text typed with a hyphen would not match.
        const QStringList parts{QStringLiteral("14,000 ") + dinar, QStringLiteral("$20"),
                                QChar(0x2212) + QStringLiteral("1,750 ") + dinar};
        const QString label = reportAmountText(parts.join(QStringLiteral(" · ")), direction);
        // Line breaking depends on measured widths, so the same bold body font is used to split
        // the label and to check the lines.
        QFont bold;
        bold.setPixelSize(PosTextSize::body);
        bold.setWeight(QFont::Bold);
        const QFontMetrics metrics(bold);
        const int width = PosInvoiceRowsView::amountWidth;
        // Guards the test itself: if the whole label fitted the column there would be nothing to
        // split, and the checks below would prove nothing.
        QVERIFY(metrics.horizontalAdvance(label) > width);
        const QStringList lines = PosInvoiceRowsView::amountLines(label, metrics, width);
        // Three parts need three lines at most. Fewer would also pass, since wider fonts on one
        // machine may need more lines than on another, as long as every line fits.
        QVERIFY(lines.size() <= 3);
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        // Joining the lines with the separator must give the label back. So a line may break only
        // at " · ", and no part is shortened, dropped or moved.
        QCOMPARE(sectionsBare(lines.join(QStringLiteral(" · "))), sectionsBare(label));
    }

    // A two-currency invoice's amount lines, as a row draws them, read part by part in the
    // page's order: on a left-to-right page each amount stands before its unit ("−750 د.ع", as
    // "20,000 د.ع" above it reads), on a right-to-left page after it; the parts follow one another
    // in reading order. Read back from the text layout's glyph positions.
    void aTwoCurrencyRowReadsInThePagesOrder_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    void aTwoCurrencyRowReadsInThePagesOrder()
    {
        QFETCH(Qt::LayoutDirection, direction);
        // The " IQD" added here appears in none of the expected parts: the payment parts bring a
        // dinar unit of their own, whatever the formatter writes.
        const ReportMoneyFormatter money = [](std::optional<double> v) {
            return ReportMapper::formatIqdNumber(v) + QStringLiteral(" IQD");
        };
        // Goes through the real mapper, so the payment lines are read as they come in the answer.
        // A line without currency_code is taken as dinars, the EUR line becomes "€20", and the 750
        // with direction "payment" comes out with a minus.
        const InvoicesReportView view = ReportMapper::invoicesReport(
            PosReportEntity{JsonSnapshot(Json::parse(R"({"invoices":[{"order_id":7,"total":19250,"payment_lines":[
                {"amount":20000},{"amount":20,"currency_code":"EUR"},{"amount":750,"direction":"payment"}]}]})"))},
            money);
        QCOMPARE(view.rows.size(), 1);
        QFont bold;
        bold.setPixelSize(PosTextSize::body);
        bold.setWeight(QFont::Bold);
        const QStringList lines = PosInvoiceRowsView::amountTextLines(view.rows.at(0), QFontMetrics(bold), direction);
        // With everything on one line, the carrying of parts from line to line below would not be
        // tested.
        QVERIFY(lines.size() >= 2);
        // Each part as it stands on the page, left to right; the dinar unit's letters come out
        // right to left ("ع.د") as they are drawn.
        const QString unit = QStringLiteral("ع.د");
        // Builds one dinar part as seen from left to right: "20,000" before the unit on a
        // left-to-right page, after it on a right-to-left page.
        const auto dinars = [&](const QString &figure) {
            return direction == Qt::LeftToRight ? figure + QLatin1Char(' ') + unit : unit + QLatin1Char(' ') + figure;
        };
        const QStringList parts{dinars(QStringLiteral("20,000")), QStringLiteral("€20"), dinars(QChar(0x2212) + QStringLiteral("750"))};
        // Index of the first part not yet found on a line; it carries the reading order from one
        // line to the next.
        qsizetype next = 0;
        for (const QString &line : lines) {
            // A line holds one part more than it has separators. If the first line has one
            // separator it takes parts 0 and 1 and next becomes 2; a second line without a
            // separator then takes part 2 and next becomes 3.
            const qsizetype count = line.count(QStringLiteral(" · ")) + 1;
            QStringList shown = parts.mid(next, count);
            // Read from the left, a right-to-left line begins with its last part, so the slice is
            // turned round. The lines themselves keep their order from top to bottom.
            if (direction == Qt::RightToLeft)
                std::reverse(shown.begin(), shown.end());
            QCOMPARE(PosTestVisual::visualOrder(line, direction), shown.join(QStringLiteral(" · ")));
            next += count;
        }
        // If a part were missing from the end, each line could still match its slice, but next
        // would stop short of three.
        QCOMPARE(next, parts.size());
    }

    // Invoices of the answer that did not read are counted in a line under the title; the list
    // that did not come is told in its place with a retry, and nothing of it stands there.
    void theListsStateIsToldInItsPlace()
    {
        PosReportInvoicesBlock block;
        // The empty loader is enough here because no row is opened.
        block.setInputs({sectionsInvoice(1), sectionsInvoice(2)}, false, {}, QStringLiteral("IQD"));
        QVERIFY(block.unreadableLine()->isHidden());
        int retries = 0;
        // One row that could not be read does not replace the list: the counting line joins the
        // rows, which stay visible.
        block.setListState(false, nullptr, [&] { ++retries; }, 1);
        QVERIFY(!block.unreadableLine()->isHidden());
        QCOMPARE(sectionsBare(block.unreadableLine()->text()), QStringLiteral("Rows that could not be read: 1"));
        QVERIFY(!block.rowsView()->isHidden());
        // The two rows given earlier are still set on the block, so this checks that the failure
        // hides them along with the header, the empty text and the counting line.
        block.setListState(false, std::make_exception_ptr(std::runtime_error("gone")), [&] { ++retries; }, 0);
        QVERIFY(block.failurePanel());
        QVERIFY(block.rowsView()->isHidden() && block.headerRow()->isHidden());
        QVERIFY(block.emptyLabel()->isHidden() && block.unreadableLine()->isHidden());
        QTest::mouseClick(block.failurePanel()->retryButton(), Qt::LeftButton);
        // Both retry functions raise the same counter, so exactly one means that a single click
        // led to a single call.
        QCOMPARE(retries, 1);
        // With no error in the state the failure panel is removed again, not merely hidden: the
        // accessor returns null.
        block.setListState(true, nullptr, {}, 0);
        QVERIFY(!block.failurePanel());
        POS_VERIFY_PLAIN_TEXT(&block);
    }

    // A list that did not come stays told in its place after the cashier switches the language,
    // in the new one: its title and its explanation, not the words of the language it failed in.
    void aFailedListIsToldInTheNewLanguage_data()
    {
        QTest::addColumn<PosLocale>("switchedTo");
        QTest::addColumn<bool>("offline");
        // The list mixes directions: Arabic runs right to left and Turkish left to right. Each
        // language is tried with both kinds of failure, which makes six rows.
        for (PosLocale locale : {PosLocale::ar, PosLocale::ku, PosLocale::tr}) {
            QTest::addRow("no connection, then %s", qPrintable(PosLocales::code(locale))) << locale << true;
            QTest::addRow("a server error, then %s", qPrintable(PosLocales::code(locale))) << locale << false;
        }
    }
    void aFailedListIsToldInTheNewLanguage()
    {
        QFETCH(PosLocale, switchedTo);
        QFETCH(bool, offline);
        PosReportInvoicesBlock block;
        block.setInputs({sectionsInvoice(1)}, false, {}, QStringLiteral("IQD"));
        // The two exceptions stand for different kinds of panel: a refused connection is told as
        // offline, and a 500 answer as a server error.
        const std::exception_ptr failure =
            offline ? std::make_exception_ptr(PosNetworkException(PosNetworkException::Kind::ConnectionFailure, "Connection refused"))
                    : std::make_exception_ptr(PosApiException(500, Json{{"message", "Server Error"}}));
        int retries = 0;
        block.setListState(false, failure, [&] { ++retries; }, 0);
        QVERIFY(block.failurePanel());
        // Kept from before the switch, so the later expectations use the same kind; a change of
        // language must not turn one kind of failure into another.
        const AppErrorKind kind = block.failurePanel()->kind();
        QCOMPARE(kind, offline ? AppErrorKind::offline : AppErrorKind::server);
        // Expected texts come from the translation table by key, so rewording a translation does
        // not break this test.
        QCOMPARE(block.failurePanel()->title(), posL10n().t(PosAppErrorState::titleKey(kind)));

        m_env->setLocale(switchedTo);
        // Asked for again instead of reusing a pointer from before the switch, so the test holds
        // whether the block retranslates its panel or builds a new one.
        PosAppErrorState *panel = block.failurePanel();
        QVERIFY(panel);
        const PosL10n &l10n = posL10n();
        QCOMPARE(panel->title(), l10n.t(PosAppErrorState::titleKey(kind)));
        QCOMPARE(panel->body(), l10n.t(PosAppErrorState::bodyKey(kind)));
        // The label is read as well as the title() accessor, so an updated value that never
        // reached the screen would be noticed.
        auto *title = panel->findChild<QLabel *>(QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->text(), l10n.t(PosAppErrorState::titleKey(kind)));
        QCOMPARE(panel->retryButton()->text(), l10n.t(QStringLiteral("common.retry")));
        // Still in the list's place, with its retry.
        QVERIFY(block.rowsView()->isHidden() && block.emptyLabel()->isHidden());
        // The retry function was handed over before the switch and must still be connected
        // afterwards; nobody sets the list state again in between.
        QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
    }

    void printButtonsFollowCanPrint()
    {
        PosReportsSection section;
        int daily = 0;
        int drawer = 0;
        int debts = 0;
        PosReportsSectionInputs in = sectionsReportsInputs(true);
        // Default figures are enough: the card appears because the optional holds a value, and its
        // print button is needed below.
        in.cashDrawer = CashDrawerReportView{};
        in.onPrintDaily = [&] { ++daily; };
        in.onPrintCashDrawer = [&] { ++drawer; };
        in.onOpenDebts = [&] { ++debts; };
        // Printing is off while its callbacks are set, so the disabled buttons are due to canPrint
        // alone. The debts button does not depend on it and must work in the meantime.
        in.canPrint = false;
        section.setInputs(in);
        section.resize(900, 700);
        section.show();
        // Tapped once drawn, where a person sees them.
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QVERIFY(!section.printButton()->isEnabled());
        QVERIFY(!section.drawerPrintButton()->isEnabled());
        QVERIFY(section.debtsButton()->isEnabled());
        QTest::mouseClick(section.debtsButton(), Qt::LeftButton);
        QCOMPARE(debts, 1);
        // The same section takes the change, so this also checks that already built buttons are
        // enabled again and lead to their own callbacks: one click on each raises only its own
        // counter to 1.
        in.canPrint = true;
        section.setInputs(in);
        QTest::mouseClick(section.printButton(), Qt::LeftButton);
        QTest::mouseClick(section.drawerPrintButton(), Qt::LeftButton);
        QCOMPARE(daily, 1);
        QCOMPARE(drawer, 1);
    }

    void invoicesEmptyText_data()
    {
        QTest::addColumn<bool>("shiftMode");
        QTest::addColumn<QString>("text");
        QTest::newRow("shift") << true << QStringLiteral("No invoices this shift");
        QTest::newRow("range") << false << QStringLiteral("Pick period and tap Show");
    }
    void invoicesEmptyText()
    {
        QFETCH(bool, shiftMode);
        QFETCH(QString, text);
        PosReportInvoicesBlock block;
        // An empty list leaves only the text, with neither header nor rows. The mode picks the
        // wording, because a range must first be chosen while a shift is simply empty.
        block.setInputs({}, shiftMode, {}, QStringLiteral("IQD"));
        QCOMPARE(sectionsBare(block.emptyLabel()->text()), text);
        QVERIFY(!block.emptyLabel()->isHidden());
        QVERIFY(block.headerRow()->isHidden());
        QVERIFY(block.rowsView()->isHidden());
    }

    // Opening A, then B before A's answer: A's answer is dropped, B's kept; A fetched again later.
    void openingAnotherRowDropsTheFirstAnswer()
    {
        PosReportInvoicesBlock block;
        // The id whose loader may answer. It starts empty, which equals no id, so every loader
        // waits at first.
        std::optional<qint64> released;
        QList<qint64> asked;
        QList<std::shared_ptr<QSignalSpy>> keep;
        SectionsGate gate;
        block.setInputs({sectionsInvoice(1), sectionsInvoice(2)}, false,
                        [&](qint64 id) -> QCoro::Task<ReportInvoiceDetailView> {
                            // An emission wakes every loader that is waiting, and each compares
                            // released with its own id. With released at 1, the loader for 2
                            // wakes, sees it is not its turn and waits for the next emission.
                            asked << id;
                            // Answers when the test says so.
                            while (released != id)
                                co_await qCoro(&gate, &SectionsGate::go);
                            ReportInvoiceDetailView d;
                            d.totalLabel = QString::number(id);
                            co_return d;
                        },
                        QStringLiteral("IQD"));
        block.resize(800, 400);
        block.show();
        block.toggle(1);
        QCOMPARE(block.loadingId(), std::optional<qint64>(1));
        // Opening the second row moves both the open and the loading id to it, although the first
        // loader is still running.
        block.toggle(2);
        QCOMPARE(block.expandedId(), std::optional<qint64>(2));
        QCOMPARE(block.loadingId(), std::optional<qint64>(2));
        // Created before any answer is let go, so no settling is missed.
        QSignalSpy settled(&block, &PosReportInvoicesBlock::detailSettled);
        released = 1;
        emit gate.go();
        // The signal also comes for an answer that is dropped. Waiting for it makes the next check
        // meaningful: the answer for 1 has been handled by then, and was not stored.
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(!block.hasCachedDetail(1));
        // The panel belongs to row 2 now, so the late answer for row 1 must leave it loading.
        QCOMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::loading);
        released = 2;
        emit gate.go();
        QTRY_COMPARE(settled.count(), 2);
        QVERIFY(block.hasCachedDetail(2));
        QCOMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::detail);
        // Set before the row is opened, so this loader finds its id at once and passes the loop
        // without waiting at the gate.
        released = 1;
        block.toggle(1);
        emit gate.go();
        QTRY_COMPARE(settled.count(), 3);
        // The second 1 shows that a dropped answer is not kept: opening the row again has to ask
        // again.
        QCOMPARE(asked, (QList<qint64>{1, 2, 1}));
        QVERIFY(block.hasCachedDetail(1));
    }

    void cachedDetailIsFetchedOnce()
    {
        PosReportInvoicesBlock block;
        ManualLoader loader;
        block.setInputs({sectionsInvoice(5)}, true, loader.loader(), QStringLiteral("IQD"));
        block.resize(800, 400);
        block.show();
        // The first round loads the detail; in the second the cache already holds it, so the wait
        // ends at once and the panel must show the detail straight away. The second toggle of each
        // round closes the row.
        for (int round = 0; round < 2; ++round) {
            block.toggle(5);
            QTRY_VERIFY(block.hasCachedDetail(5));
            QCOMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::detail);
            block.toggle(5);
            QVERIFY(!block.expandedId());
        }
        // Two openings but a single request, so the second one was served from the cache.
        QCOMPARE(loader.asked, QList<qint64>{5});
        // A new list still holding the row keeps it open and keeps the cache.
        block.toggle(5);
        block.setInputs({sectionsInvoice(4), sectionsInvoice(5)}, true, loader.loader(), QStringLiteral("IQD"));
        QCOMPARE(block.expandedId(), std::optional<qint64>(5));
        // Once row 5 is no longer in the list it cannot stay open, so its expanded state is
        // cleared.
        block.setInputs({sectionsInvoice(4)}, true, loader.loader(), QStringLiteral("IQD"));
        QVERIFY(!block.expandedId());
    }

    void failureShownInRedThenRetried()
    {
        PosReportInvoicesBlock block;
        int calls = 0;
        block.setInputs({sectionsInvoice(9)}, true,
                        [&](qint64) -> QCoro::Task<ReportInvoiceDetailView> {
                            // Only the first call fails. An exception thrown inside the coroutine
                            // is stored in its task and comes out where the block awaits it, not
                            // at the toggle call.
                            if (++calls == 1)
                                throw std::runtime_error("receipt gone");
                            ReportInvoiceDetailView d;
                            d.totalLabel = QStringLiteral("9,000");
                            co_return d;
                        },
                        QStringLiteral("IQD"));
        block.resize(800, 400);
        block.show();
        block.toggle(9);
        QTRY_COMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::failed);
        auto *error = block.detailPanel()->findChild<QLabel *>(QStringLiteral("detailError"));
        QVERIFY(error);
        QCOMPARE(error->palette().color(QPalette::WindowText), PosColors::dangerRed);
        // The wording is left open on purpose of the check: red and not empty is all that is
        // required here.
        QVERIFY(!error->text().isEmpty());
        // The first toggle closes the failed row and the second opens it again. A failure is not
        // cached, so this opening calls the loader a second time, as the count below confirms.
        block.toggle(9);
        block.toggle(9);
        QTRY_COMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::detail);
        QCOMPARE(calls, 2);
    }

    void detailTotals_data()
    {
        QTest::addColumn<bool>("full");
        // Holds the object names of the labels expected in the totals, not their visible texts.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("total only") << false << QStringList{QStringLiteral("total")};
        QTest::newRow("every entry") << true
                                     << QStringList{QStringLiteral("subtotal"), QStringLiteral("discount"), QStringLiteral("taxState"),
                                                    QStringLiteral("taxService"), QStringLiteral("total"), QStringLiteral("paid")};
    }
    void detailTotals()
    {
        QFETCH(bool, full);
        QFETCH(QStringList, lines);
        PosReportInvoicesBlock block;
        ManualLoader loader;
        loader.answer = [full](qint64) {
            ReportInvoiceDetailView d;
            d.totalLabel = QStringLiteral("11,000");
            // A label without its amount never shows.
            d.taxServiceLabel = QStringLiteral("Service 10%");
            if (full) {
                d.subtotalLabel = QStringLiteral("10,000");
                d.discountLabel = QStringLiteral("500");
                d.taxStateAmount = QStringLiteral("1,000"); // no label: "State tax"
                d.taxServiceAmount = QStringLiteral("500");
                d.paymentsLabel = QStringLiteral("11,000");
                // Markup in a name must be shown as typed; the cashier chip is later compared with
                // the tags still in it.
                d.cashierName = QStringLiteral("Sara <b>");
                // The blanks around the note are there to be trimmed: the panel must show "by the
                // window" right after its prefix.
                d.notes = QStringLiteral("  by the window ");
                ReportInvoiceLineView free;
                free.name = QStringLiteral("Tea");
                free.qtyLabel = QStringLiteral("2");
                free.unitPriceLabel = QStringLiteral("500");
                free.lineTotalLabel = QStringLiteral("0");
                free.isHospitality = true;
                d.lines = {free};
            }
            return d;
        };
        block.setInputs({sectionsInvoice(3)}, true, loader.loader(), QStringLiteral("Dinar"));
        block.resize(800, 400);
        block.show();
        block.toggle(3);
        QTRY_COMPARE(block.detailPanel()->state(), PosInvoiceDetailPanel::State::detail);
        QWidget *totals = block.detailPanel()->findChild<QWidget *>(QStringLiteral("totals"));
        // Names are tried in a fixed order, so this checks which entries exist, not how they are
        // arranged in the panel.
        QStringList shown;
        for (const QString &name : {QStringLiteral("subtotal"), QStringLiteral("discount"), QStringLiteral("taxState"),
                                    QStringLiteral("taxService"), QStringLiteral("total"), QStringLiteral("paid")})
            if (totals->findChild<QLabel *>(name))
                shown << name;
        QCOMPARE(shown, lines);
        QCOMPARE(totals->findChild<QLabel *>(QStringLiteral("totalValue"))->palette().color(QPalette::WindowText),
                 PosColors::kitchenGreen);
        // The last argument of setInputs is what the panel names as its currency, so "Dinar" leads
        // to "Amounts in Dinar".
        QCOMPARE(sectionsBare(block.detailPanel()->findChild<QLabel *>(QStringLiteral("itemsCurrency"))->text()),
                 QStringLiteral("Amounts in Dinar"));
        if (full) {
            QCOMPARE(sectionsBare(totals->findChild<QLabel *>(QStringLiteral("taxState"))->text()), QStringLiteral("State tax"));
            QCOMPARE(sectionsBare(totals->findChild<QLabel *>(QStringLiteral("taxService"))->text()), QStringLiteral("Service 10%"));
            QCOMPARE(sectionsBare(block.detailPanel()->findChild<QLabel *>(QStringLiteral("detailNote"))->text()),
                     QStringLiteral("Table note: by the window"));
            auto *cashier = block.detailPanel()->findChild<ReportTag *>(QStringLiteral("cashierChip"));
            QCOMPARE(sectionsBare(cashier->text()), QStringLiteral("Cashier: Sara <b>"));
        }
        POS_VERIFY_PLAIN_TEXT(&block);
    }

    // Rows are painted; a tap maps to its row, the block grows by the detail and the arrow turns.
    void tapOpensTheRowUnderTheFinger()
    {
        PosReportInvoicesBlock block;
        ManualLoader loader;
        // The ids run from 101 to 140, so the row at index 2 is invoice 103. Using ids that differ
        // from the indexes shows up any mix-up between the two.
        QList<ReportInvoiceView> invoices;
        for (int i = 1; i <= 40; ++i)
            invoices << sectionsInvoice(100 + i);
        block.setInputs(invoices, false, loader.loader(), QStringLiteral("IQD"));
        block.resize(900, 600);
        block.show();
        PosInvoiceRowsView *rows = block.rowsView();
        QCOMPARE(rows->height(), 40 * PosInvoiceRowsView::rowHeight);
        // No labels are created for the forty rows, so their contents cannot be looked up with
        // findChild as in the other sections.
        QCOMPARE(rows->findChildren<QLabel *>().size(), 0);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).center());
        QCOMPARE(block.expandedId(), std::optional<qint64>(103));
        // The height and arrow do not jump to their end values, so they must not be read right
        // after the tap.
        QVERIFY(rows->isAnimating());
        QTRY_VERIFY(!rows->isAnimating());
        QTRY_VERIFY(block.hasCachedDetail(103));
        // The detail may arrive after the opening movement has ended and set off another one.
        // Jumping to the end makes the angle and heights read next final.
        rows->finishAnimations();
        QCOMPARE(rows->arrowAngle(103), 180.0);
        const int detail = rows->openDetailHeight();
        QVERIFY(detail > 0);
        // An open row adds its detail's height once, on top of forty equal rows.
        QCOMPARE(rows->height(), 40 * PosInvoiceRowsView::rowHeight + detail);
        // The row below the open one starts under its detail.
        QCOMPARE(rows->rowRect(3).top(), 3 * PosInvoiceRowsView::rowHeight + detail);
        // rowAt must undo rowRect even below the open detail; dividing the position by the row
        // height would give a row too far down.
        QCOMPARE(rows->rowAt(rows->rowRect(3).center().y()), 3);
        // The rectangle covers the row itself without its detail, so a click in its middle closes
        // it again.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).center());
        QVERIFY(!block.expandedId());
        rows->finishAnimations();
        QCOMPARE(rows->arrowAngle(103), 0.0);
        QCOMPARE(rows->height(), 40 * PosInvoiceRowsView::rowHeight);
    }

    // An answer that arrives after the block is gone changes nothing.
    void answerAfterTheBlockIsGone()
    {
        // Held by pointer so that the block can be destroyed in the middle of the test.
        auto block = std::make_unique<PosReportInvoicesBlock>();
        SectionsGate gate;
        bool answered = false;
        block->setInputs({sectionsInvoice(1)}, true,
                         [&](qint64) -> QCoro::Task<ReportInvoiceDetailView> {
                             co_await qCoro(&gate, &SectionsGate::go);
                             answered = true;
                             co_return ReportInvoiceDetailView{};
                         },
                         QStringLiteral("IQD"));
        // Starts the loader, which stops at the gate, so the block is destroyed with a request
        // still open.
        block->toggle(1);
        block.reset();
        emit gate.go();
        // Waits until the loader has got past the gate, which proves that the answer really came
        // after the block was destroyed.
        QTRY_VERIFY(answered);
    }

    void debtsCards()
    {
        PosDebtsSection section;
        PosDebtsSectionInputs in;
        in.grandTotalLabel = QStringLiteral("30,000 IQD");
        in.ordersCount = 3;
        in.accountsCount = 3;
        // Has no type label, so its subtitle is the invoice count alone. It is also the pattern
        // the next two accounts are copied from.
        DebtAccountView person;
        person.accountName = QStringLiteral("Ahmad <i>");
        person.accountType = QStringLiteral("employee");
        person.ordersCount = 1;
        person.debtTotalLabel = QStringLiteral("10,000 IQD");
        // The empty optional is the table: the opened card writes a dash for it, and the invoice
        // id appears as "#1001".
        person.invoices = {DebtInvoiceView{1001, std::nullopt, QStringLiteral("15-06-2025"), QStringLiteral("10,000")}};
        DebtAccountView owner = person;
        owner.accountName = QStringLiteral("The owner");
        owner.accountType = QStringLiteral("owner");
        owner.accountTypeLabel = QStringLiteral("Owner");
        // Keeps the person's name and invoice and changes only the type, so a different icon can
        // come only from accountType.
        DebtAccountView company = person;
        company.accountType = QStringLiteral("company");
        in.accounts = {person, owner, company};
        section.setInputs(in);
        section.resize(900, 800);
        section.show();
        const QList<QWidget *> cards = section.cards();
        QCOMPARE(cards.size(), 3);
        // cards() hands out plain widgets; the cast relies on each of them being a ReportFoldCard.
        auto glyph = [](QWidget *card) { return static_cast<ReportFoldCard *>(card)->glyph(); };
        QCOMPARE(glyph(cards.at(0)), PosIcons::person);
        QCOMPARE(glyph(cards.at(1)), PosIcons::store);
        QCOMPARE(glyph(cards.at(2)), PosIcons::business);
        QCOMPARE(sectionsBare(cards.at(0)->findChild<QLabel *>(QStringLiteral("subtitle"))->text()), QStringLiteral("1 debt invoices"));
        QCOMPARE(sectionsBare(cards.at(1)->findChild<QLabel *>(QStringLiteral("subtitle"))->text()),
                 QStringLiteral("Owner · 1 debt invoices"));
        // Closed at first; a tap on the head opens the invoices with "—" for no table.
        auto *first = static_cast<ReportFoldCard *>(cards.at(0));
        QVERIFY(first->body()->isHidden());
        QTest::mouseClick(first->head(), Qt::LeftButton);
        QVERIFY(!first->body()->isHidden());
        QStringList texts;
        for (QLabel *label : first->body()->findChildren<QLabel *>())
            texts << sectionsBare(label->text());
        QVERIFY2(texts.contains(QStringLiteral("—")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("#1001")));
        // The same inputs keep the same cards (and so what is open).
        section.setInputs(in);
        // Only the first card is compared. It is the one opened above, and a rebuilt card would
        // start closed again.
        QCOMPARE(section.cards().first(), cards.first());
        POS_VERIFY_PLAIN_TEXT(&section);
        // With no accounts the panel with the empty text takes over, even though the order and
        // account counts in the inputs are still 3.
        in.accounts.clear();
        section.setInputs(in);
        QVERIFY(section.emptyPanel());
        QCOMPARE(sectionsBare(section.emptyPanel()->findChild<QLabel *>(QStringLiteral("text"))->text()), QStringLiteral("No debt invoices"));
    }

    void stationCards_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::newRow("idle") << true;
        QTest::newRow("loading") << false;
    }
    void stationCards()
    {
        QFETCH(bool, canPrint);
        PosStationSalesSection section;
        PosStationSalesSectionInputs in;
        in.grandRevenueLabel = QStringLiteral("1,000 IQD");
        in.grandQtyLabel = QStringLiteral("17");
        in.canPrint = canPrint;
        QList<QString> printed;
        int reports = 0;
        in.onPrintStation = [&](const StationSalesStationView &s) { printed << s.station; };
        in.onPrintReport = [&] { ++reports; };
        // The two stations lie on either side of a limit: the card with 8 items starts open and
        // the one with 9 starts closed.
        for (int count : {8, 9}) {
            StationSalesStationView s;
            // Key and label differ, so the checks can tell which one is used: the tooltip says
            // "Station 9", while the print callback receives "s9".
            s.station = QStringLiteral("s%1").arg(count);
            s.label = QStringLiteral("Station %1").arg(count);
            for (int i = 0; i < count; ++i)
                s.items << StationSalesItemView{QStringLiteral("Item %1").arg(i), QStringLiteral("1"), QStringLiteral("100")};
            in.stations << s;
        }
        in.stationsCount = 2;
        section.setInputs(in);
        section.resize(900, 900);
        section.show();
        const QList<QWidget *> cards = section.cards();
        QCOMPARE(cards.size(), 2);
        QVERIFY(static_cast<ReportFoldCard *>(cards.at(0))->isOpen());
        QVERIFY(!static_cast<ReportFoldCard *>(cards.at(1))->isOpen());
        QCOMPARE(section.printButton()->isEnabled(), canPrint);
        // canPrint governs the buttons on the cards as well as the one for the whole report,
        // including the button of the closed card.
        for (QWidget *button : section.stationPrintButtons())
            QCOMPARE(button->isEnabled(), canPrint);
        QCOMPARE(sectionsBare(static_cast<QToolButton *>(section.stationPrintButtons().at(1))->toolTip()), QStringLiteral("Print Station 9"));
        if (canPrint) {
            // Prints the second station although its card is closed, and must not set off the
            // report print, which has its own counter.
            QTest::mouseClick(static_cast<QToolButton *>(section.stationPrintButtons().at(1)), Qt::LeftButton);
            QTest::mouseClick(section.printButton(), Qt::LeftButton);
            QCOMPARE(printed, QList<QString>{QStringLiteral("s9")});
            QCOMPARE(reports, 1);
        }
        // No stations: the report print is off even when idle.
        in.stations.clear();
        // Turned on in the loading row too, so the disabled button below can be due only to the
        // empty list.
        in.canPrint = true;
        section.setInputs(in);
        QVERIFY(!section.printButton()->isEnabled());
        QCOMPARE(sectionsBare(section.emptyPanel()->findChild<QLabel *>(QStringLiteral("text"))->text()), QStringLiteral("No sales"));
    }

    // The mode changes the wording only: the same single row is told as voided after the kitchen
    // or as a deleted item, and the empty text follows.
    void voidCards_data()
    {
        QTest::addColumn<bool>("market");
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("restaurant") << false << QStringLiteral("1 voided after kitchen") << QStringLiteral("No kitchen voids");
        QTest::newRow("market") << true << QStringLiteral("1 deleted items") << QStringLiteral("No deleted items");
    }
    void voidCards()
    {
        QFETCH(bool, market);
        QFETCH(QString, countLine);
        QFETCH(QString, emptyText);
        PosKitchenVoidsSection section;
        PosKitchenVoidsSectionInputs in;
        in.marketMode = market;
        in.itemsCount = 1;
        in.totalLabel = QStringLiteral("2,000 IQD");
        in.canPrint = true;
        int prints = 0;
        in.onPrint = [&] { ++prints; };
        // Name and reason contain tags that must come out as plain characters, with the reason
        // placed after its prefix. The last field is the time, already given as a dash and shown
        // unchanged.
        in.rows = {KitchenVoidItemView{QStringLiteral("Tea <img>"), QStringLiteral("2"), QStringLiteral("T4"),
                                       QStringLiteral("2,000"), QStringLiteral("Wrong <b>order</b>"), QString(), QStringLiteral("—")}};
        section.setInputs(in);
        section.resize(900, 800);
        section.show();
        QCOMPARE(sectionsBare(section.headline()->note()->text()), countLine);
        // The headline amount is held to the dark text colour, unlike the green of the invoice and
        // drawer totals.
        QCOMPARE(section.headline()->value()->palette().color(QPalette::WindowText), PosColors::darkText);
        QCOMPARE(section.cards().size(), 1);
        QCOMPARE(sectionsBare(section.cards().first()->findChild<QLabel *>(QStringLiteral("reason"))->text()),
                 QStringLiteral("Reason: Wrong <b>order</b>"));
        QCOMPARE(sectionsBare(section.cards().first()->findChild<QLabel *>(QStringLiteral("when"))->text()),
                 QStringLiteral("—"));
        QTest::mouseClick(section.printButton(), Qt::LeftButton);
        QCOMPARE(prints, 1);
        POS_VERIFY_PLAIN_TEXT(&section);
        // canPrint stays true and the callback stays set, so the button is off because there is
        // nothing to print.
        in.rows.clear();
        in.itemsCount = 0;
        section.setInputs(in);
        QVERIFY(!section.printButton()->isEnabled());
        QCOMPARE(sectionsBare(section.emptyPanel()->findChild<QLabel *>(QStringLiteral("text"))->text()), emptyText);
    }
};

// The .moc include has to follow the classes: they carry Q_OBJECT in a source file, so the code Qt
// generates for them must be compiled here, where they are declared.
POS_TEST(TestReportSections)
#include "test_report_sections.moc"
