#include "l10n/pos_locale.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_invoice_rows_view.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_report_section_parts.h"
#include "screens/settings/pos_reports_section.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/cut_text_checks.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "widgets/pos_elided_label.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Scrolls the page so that the widget stands near its top.
void reportShotScrollTo(QScrollArea *page, QWidget *target)
{
    // The layout has to be finished first: the target's position and the scroll bar's range are
    // both read on the next line, and stale ones would scroll to the wrong place.
    PosScreenshots::settle();
    // The 40 pixels leave a strip of the page visible above the target. The scroll bar clamps the
    // value to its range, so a target near the very top or bottom of the page ends up lower or
    // higher than that.
    page->verticalScrollBar()->setValue(target->mapTo(page->widget(), QPoint()).y() - 40);
    // Lets the scrolled page lay out and repaint before the caller grabs it.
    PosScreenshots::settle();
}

// The first and last column of ink in a band of the image: pixels that differ clearly from the
// band's ground, read at its top-left corner. None when the band holds no ink.
std::optional<std::pair<int, int>> reportShotInk(const QImage &image, const QRect &band)
{
    // Clipping keeps every pixel read below inside the image; a band wholly outside it becomes
    // empty and counts as having no ink.
    const QRect box = band.intersected(image.rect());
    if (box.isEmpty())
        return std::nullopt;
    // The corner pixel stands for the whole ground, so the band must not begin on a glyph or a
    // border.
    const QColor ground = image.pixelColor(box.topLeft());
    // Both bounds start beyond the box on the opposite side, so the first ink pixel replaces them
    // both. Coordinates in the clipped box are never negative, which leaves -1 free to mean that
    // nothing was found.
    int left = box.right() + 1;
    int right = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up, which leaves out faint smoothing at the
            // edges of glyphs. On a white ground a grey of 205 gives 3 x 50 = 150 and is not ink,
            // while a grey of 204 gives 153 and is.
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 150) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    if (right < 0)
        return std::nullopt;
    return std::pair{left, right};
}

// The owner's reports on the range of 1 to 15 June, once the section stands; none if it never does.
PosReportsSection *openRangeReports(SettingsScreenRig &rig, QSize size)
{
    // The mode and both dates are set before the load, and the load is awaited before the section
    // is selected, so the section is built with the range already in force.
    PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
    screen->onReportsRangeMode();
    screen->onRangeFromChanged(QDate(2025, 6, 1));
    screen->onRangeToChanged(QDate(2025, 6, 15));
    runTask(screen->loadRangeReport());
    runTask(screen->selectNav(PosSettingsNav::reports));
    // The wait for the section starts only once the rig is idle. Either wait running out gives
    // null, so callers check the result with QVERIFY before they use it.
    if (!rig.waitIdle() || !QTest::qWaitFor([screen] { return screen->section<PosReportsSection>() != nullptr; }))
        return nullptr;
    return screen->section<PosReportsSection>();
}

} // namespace

// The five report sections, with a period of data and empty, in English and Arabic at 1366x768 and
// 700x900, as PNG files in the build tree for a person to look at. Geometry only: nothing sticks out
// of the window and the section's content starts at the leading side. Registered by hand, under
// xvfb-run.
class TestReportSectionsScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // One environment serves all the tests and keeps the last locale set, so each test sets its
    // own locale before opening the screen instead of relying on English.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // The painted invoice rows stand under their column heads in either direction: the invoice,
    // table and date at the reading start of their columns, the amount at the end of its own, as
    // the heads above them. Measured on the painted pixels, where the text really landed.
    void invoiceRowsUnderTheirHeads_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        // Three locales at two sizes give six rows, tagged like "en-800x600". Arabic and Kurdish
        // cover the right-to-left side, English the left-to-right one.
        for (const auto &[locale, name] : {std::pair{PosLocale::en, "en"}, std::pair{PosLocale::ar, "ar"}, std::pair{PosLocale::ku, "ku"}})
            for (const QSize &size : {QSize(800, 600), QSize(1024, 768)})
                QTest::addRow("%s-%dx%d", name, size.width(), size.height()) << locale << size;
    }
    void invoiceRowsUnderTheirHeads()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        SettingsScreenRig rig;
        m_env->setLocale(locale);
        // A fixed clock makes the last seeded day today, whatever the date of the run. It is set
        // before the seeding and the opening, which both come after it in every test here.
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 40);
        PosReportsSection *reports = openRangeReports(rig, size);
        QVERIFY(reports);
        PosReportInvoicesBlock *block = reports->invoicesBlock();
        // The section can stand before its invoices have arrived, so this polls; the pixel checks
        // below need painted rows.
        QTRY_VERIFY(!block->invoices().isEmpty());
        PosScreenshots::settle();
        auto *header = block->findChild<QWidget *>(QStringLiteral("invoicesHeader"));
        QVERIFY(header);
        reportShotScrollTo(reports->scrollPage(), header);
        const bool rtl = locale != PosLocale::en;
        QCOMPARE(block->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("report-invoice-rows-%1-%2x%3.png")
                                               .arg(PosLocales::code(locale))
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(rig.window->grab().toImage().save(file));

        PosInvoiceRowsView *rows = block->rowsView();
        // Direct children only, so that a label nested deeper does not shift the list. The
        // position in this list is used as the column number below, so the heads must stay in
        // column order; the count of five guards that numbering.
        const QList<PosElidedLabel *> heads = header->findChildren<PosElidedLabel *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(heads.size(), 5);
        // Heads and rows are grabbed as two images, each with its own origin. The head's geometry
        // is relative to the header, so it fits the head image as it is.
        const QImage headImage = header->grab().toImage();
        const QImage rowImage = rows->grab().toImage();
        const qreal ratio = rowImage.devicePixelRatio();
        // Widget rectangles are in logical pixels and the grabbed images in device pixels. The
        // result is rounded outwards so no edge of the text is lost: at a ratio of 1.5, a span
        // from 10 with width 21 becomes 15 to 46.5 and is widened to 15 to 47.
        const auto scaled = [ratio](const QRect &r) {
            return QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
        };
        // The invoice, table, date and amount columns; the settlement's tag is placed as a box.
        const int tolerance = int(std::ceil(6 * ratio));
        for (int column : {0, 1, 2, 4}) {
            PosElidedLabel *head = heads.at(column);
            const std::optional<std::pair<int, int>> headInk = reportShotInk(headImage, scaled(head->geometry()));
            // A head without ink would leave nothing to compare with, so it fails the test here,
            // whereas a blank cell in a row is only skipped.
            QVERIFY2(headInk, qPrintable(head->text()));
            // Takes the head's left edge into the rows' coordinates by way of the block, their
            // common ancestor.
            const int x = head->mapTo(block, QPoint()).x() - rows->mapTo(block, QPoint()).x();
            // The end of the column: the amount's; the start of the others.
            const bool atEnd = column == 4;
            // Reading right to left swaps the sides. In English the amount is measured at its
            // right edge and the other columns at their left; in Arabic and Kurdish the amount is
            // measured at its left and the others at their right.
            const bool atRight = atEnd != rtl;
            for (int i = 0; i < std::min(rows->rowCount(), 4); ++i) {
                // The cell is as wide as its head and stays two pixels inside the row at top and
                // bottom, so that whatever is painted along the row's edges is read neither as ink
                // nor as ground.
                const QRect cell(x, rows->rowRect(i).top() + 2, head->width(), PosInvoiceRowsView::rowHeight - 4);
                const std::optional<std::pair<int, int>> ink = reportShotInk(rowImage, scaled(cell));
                if (!ink)
                    continue; // an empty label
                const int rowEdge = atRight ? ink->second : ink->first;
                const int headEdge = atRight ? headInk->second : headInk->first;
                // Each edge is counted from the left of its own image, so the comparison relies on
                // the header and the rows starting at the same x. The tolerance is six logical
                // pixels, rounded up in device pixels: at a ratio of 1.25 that is 7.5, hence 8. It
                // absorbs the differing side bearings of the glyphs.
                QVERIFY2(std::abs(rowEdge - headEdge) <= tolerance,
                         qPrintable(QStringLiteral("column %1, row %2: the text's %3 edge at %4, its head's at %5")
                                        .arg(column)
                                        .arg(i)
                                        .arg(atRight ? QStringLiteral("right") : QStringLiteral("left"))
                                        .arg(rowEdge)
                                        .arg(headEdge)));
            }
        }
    }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("nav");
        QTest::addColumn<bool>("data");
        const QList<std::pair<PosSettingsNav, const char *>> navs{{PosSettingsNav::reports, "reports"},
                                                                  {PosSettingsNav::debts, "debts"},
                                                                  {PosSettingsNav::stationSales, "stations"},
                                                                  {PosSettingsNav::kitchenVoids, "voids"},
                                                                  {PosSettingsNav::orderHistory, "history"}};
        // Two languages, two sizes, five sections and data or none make 40 rows, tagged like
        // "en-1366x768-reports-data".
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(700, 900)})
                for (const auto &[nav, name] : navs)
                    for (bool data : {true, false})
                        QTest::addRow("%s-%dx%d-%s-%s", qPrintable(language), size.width(), size.height(), name,
                                      data ? "data" : "empty")
                            << language << size << int(nav) << data;
    }
    // The steps up to the section's selection are common to all rows; the branches then differ in
    // what they wait for and where they scroll. An empty row skips the seeding, the waits for
    // cards or invoices and the scrolling, so it is pictured from the top of the page.
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, nav);
        QFETCH(bool, data);
        const bool arabic = language == QLatin1String("ar");
        SettingsScreenRig rig;
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        if (data)
            rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 120);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        screen->onReportsRangeMode();
        screen->onRangeFromChanged(QDate(2025, 6, 1));
        screen->onRangeToChanged(QDate(2025, 6, 15));
        // The range is loaded before any section is selected, so all five are opened on the same
        // period.
        runTask(screen->loadRangeReport());
        const PosSettingsNav section = PosSettingsNav(nav);
        runTask(screen->selectNav(section));
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(screen->currentBody());
        QString name;
        if (section == PosSettingsNav::reports) {
            name = QStringLiteral("reports");
            auto *reports = screen->section<PosReportsSection>();
            PosReportInvoicesBlock *block = reports->invoicesBlock();
            if (data) {
                QTRY_VERIFY(!block->invoices().isEmpty());
                // Opens the second invoice, so the picture shows a closed row above the open one.
                block->toggle(block->invoices().at(1).orderId);
                // The detail is fetched after the toggle, so the test waits until it is cached; a
                // grab before that would show the row without its content.
                QTRY_VERIFY(block->hasCachedDetail(block->invoices().at(1).orderId));
                // Jumps to the end of the opening animation. The scroll below reads the detail
                // panel's position, which would still be moving otherwise.
                block->rowsView()->finishAnimations();
                // Show the invoices with the open row.
                PosScreenshots::settle();
                reportShotScrollTo(reports->scrollPage(), block->detailPanel());
            }
        } else if (section == PosSettingsNav::debts) {
            name = QStringLiteral("debts");
            QTRY_VERIFY(screen->section<PosDebtsSection>());
            auto *debts = screen->section<PosDebtsSection>();
            if (data)
                QTRY_VERIFY(!debts->cards().isEmpty());
            if (data) {
                // The cast is unchecked and holds only while the debts section fills its list with
                // fold cards. The card is opened before the settle, because opening changes the
                // height of the page.
                static_cast<ReportFoldCard *>(debts->cards().first())->setOpen(true);
                PosScreenshots::settle();
                reportShotScrollTo(debts->scrollPage(), debts->cards().first());
            }
        } else if (section == PosSettingsNav::stationSales) {
            name = QStringLiteral("stations");
            QTRY_VERIFY(screen->section<PosStationSalesSection>());
            auto *sales = screen->section<PosStationSalesSection>();
            if (data)
                QTRY_VERIFY(!sales->cards().isEmpty());
            if (data) {
                PosScreenshots::settle();
                reportShotScrollTo(sales->scrollPage(), sales->cards().first());
            }
        } else if (section == PosSettingsNav::kitchenVoids) {
            name = QStringLiteral("voids");
            QTRY_VERIFY(screen->section<PosKitchenVoidsSection>());
            auto *voids = screen->section<PosKitchenVoidsSection>();
            if (data)
                QTRY_VERIFY(!voids->cards().isEmpty());
            if (data) {
                PosScreenshots::settle();
                reportShotScrollTo(voids->scrollPage(), voids->cards().first());
            }
        } else {
            name = QStringLiteral("history");
            QTRY_VERIFY(screen->section<PosAppOrdersHistorySection>());
            PosAppOrdersHistorySection *history = screen->section<PosAppOrdersHistorySection>();
            // Waited for with and without data, since the empty picture must show the finished
            // empty state and not the loading one.
            QTRY_VERIFY(!history->isLoading());
            if (data) {
                PosScreenshots::settle();
                // Sets the scroll position directly from the block's y, without the 40 pixel strip
                // the helper leaves. That y is relative to the block's parent, so it matches the
                // scroll offset as long as the parent starts at the top of the scrolled content.
                history->scrollArea()->verticalScrollBar()->setValue(history->summaryBlock()->y());
            }
        }
        // The branches for empty sections have not settled yet, so this one is needed before the
        // grab even though the others settle after scrolling.
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("report-%1-%2-%3-%4x%5.png")
                                               .arg(name, data ? QStringLiteral("data") : QStringLiteral("empty"), language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));
        // Gives one text for each finding, and they are joined into the failure message so a
        // single run names them all.
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        QWidget *body = screen->currentBody();
        QVERIFY(body);
        // Checks the direction the body really took on, which shows that the locale set before the
        // opening reached the section.
        QCOMPARE(body->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }

    // A section whose answer does not read: the cashier's words in the snack bar, no figure of
    // hundreds of digits, in English and Arabic.
    // The owner's invoice list with a row paid in two currencies and change, and a row that did
    // not read (left out, counted under the title), in the five languages at 1366x768 and 800x600.
    void twoCurrencyInvoiceRowShots_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        for (const PosLocale locale : {PosLocale::fa, PosLocale::ku, PosLocale::tr, PosLocale::en, PosLocale::ar})
            for (const QSize &size : {QSize(1366, 768), QSize(800, 600)})
                QTest::addRow("%s-%dx%d", qPrintable(PosLocales::code(locale)), size.width(), size.height()) << locale << size;
    }
    void twoCurrencyInvoiceRowShots()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        SettingsScreenRig rig;
        m_env->setLocale(locale);
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 30);
        // Registered before the screen opens, because the handler runs on each answer from this
        // path and the first load must already carry the altered rows.
        rig.f.server.decorate(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/reports/invoices"), [](standin::Response response) {
            Json body = Json::parse(response.body.toStdString());
            // A copy of a seeded row keeps all the fields not overwritten below. at() throws on an
            // empty list, so the seeding above has to yield at least one invoice.
            Json row = body["invoices"].at(0);
            row["order_id"] = 9001;
            row["total"] = 19250;
            row["payment_lines"] = Json::array({Json{{"amount", 20000}, {"currency_code", "IQD"}, {"direction", "receipt"}},
                                                Json{{"amount", 20}, {"currency_code", "EUR"}, {"direction", "receipt"}},
                                                Json{{"amount", 750}, {"currency_code", "IQD"}, {"direction", "payment"}}});
            // Put at the front so that it becomes row 0, which the check on order 9001 below and
            // the scroll to the top of the block both rely on.
            body["invoices"].insert(body["invoices"].begin(), row);
            // An order id of 5.5 is not a whole number, which makes this the row that does not
            // read. The rest of the answer stays valid, so only this row may drop out.
            body["invoices"].push_back(Json{{"order_id", 5.5}, {"total", 1000}});
            response.body = QByteArray::fromStdString(body.dump());
            return response;
        });
        PosReportsSection *reports = openRangeReports(rig, size);
        QVERIFY(reports);
        PosReportInvoicesBlock *block = reports->invoicesBlock();
        QTRY_VERIFY(!block->invoices().isEmpty());
        QCOMPARE(block->invoices().at(0).orderId, 9001);
        // isVisible() needs the line and all its ancestors to be shown, but does not depend on the
        // scroll position, so it can be checked before the scroll.
        QVERIFY(block->unreadableLine()->isVisible());
        reportShotScrollTo(reports->scrollPage(), block);
        QWidget *window = rig.window.get();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("report-invoices-two-currencies-%1-%2x%3.png")
                                               .arg(PosLocales::code(locale))
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(window->grab().toImage().save(file));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    // The reports section at the smallest till's window in every language, in shift and range
    // mode: the figures' tiles, the drawer card, the invoices' heads and an open invoice whole,
    // none cut or broken inside a word, an amount never wrapped away from its unit.
    void reportsWholeAtTheSmallestTill_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<bool>("shift");
        for (PosLocale locale : PosLocales::all)
            for (bool shift : {true, false})
                QTest::addRow("%s-%s-800x560", qPrintable(PosLocales::code(locale)), shift ? "shift" : "range") << locale << shift;
    }
    // Collects text faults in a list rather than stopping at the first, so one run reports every
    // cut caption and wrapped figure for its locale and mode. The locale and mode are in the tag,
    // which names the pictures and opens the failure message.
    void reportsWholeAtTheSmallestTill()
    {
        QFETCH(PosLocale, locale);
        QFETCH(bool, shift);
        const QString tag = PosLocales::code(locale) + (shift ? QStringLiteral("-shift") : QStringLiteral("-range")) + QStringLiteral("-800x560");
        SettingsScreenRig rig;
        m_env->setLocale(locale);
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 40);
        PosReportsSection *reports = nullptr;
        // Shift mode makes no range calls and shows the period the screen opens with; range mode
        // goes through the helper with its fixed dates.
        if (shift) {
            PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), QSize(800, 560), true);
            runTask(screen->selectNav(PosSettingsNav::reports));
            QVERIFY(rig.waitIdle());
            // The assignment is part of the polled condition: each try looks the section up again,
            // and the pointer found last is the one used below. The extra parentheses keep it a
            // single macro argument meant as an assignment.
            QTRY_VERIFY((reports = screen->section<PosReportsSection>()));
        } else {
            reports = openRangeReports(rig, QSize(800, 560));
        }
        QVERIFY(reports);
        PosReportInvoicesBlock *block = reports->invoicesBlock();
        QTRY_VERIFY(!block->invoices().isEmpty());
        // The card may not exist yet, so the pointer is tested before isHidden() is called on it,
        // on every poll.
        QTRY_VERIFY(reports->cashDrawerCard() && !reports->cashDrawerCard()->isHidden());
        block->toggle(block->invoices().at(0).orderId);
        QTRY_VERIFY(block->hasCachedDetail(block->invoices().at(0).orderId));
        block->rowsView()->finishAnimations();
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QString dir = PosScreenshots::directory();
        // Taken before any scrolling, so it shows the top of the page; the next two pictures move
        // down to the drawer card and then to the invoices.
        QVERIFY(window->grab().toImage().save(QDir(dir).filePath(QStringLiteral("report-till-top-%1.png").arg(tag))));
        reportShotScrollTo(reports->scrollPage(), reports->cashDrawerCard());
        QVERIFY(window->grab().toImage().save(QDir(dir).filePath(QStringLiteral("report-till-figures-%1.png").arg(tag))));
        reportShotScrollTo(reports->scrollPage(), block);
        QVERIFY(window->grab().toImage().save(QDir(dir).filePath(QStringLiteral("report-till-invoices-%1.png").arg(tag))));
        // Runs once the open row has its detail and its final height, so the captions inside it
        // are measured too.
        QStringList cut = PosCutText::cutCaptions(reports);
        // The figures' tiles: each word of a caption within its tile, each figure on one line with
        // its unit.
        QVERIFY(reports->metrics());
        for (QWidget *box : reports->metrics()->boxes()) {
            auto *label = box->findChild<QLabel *>(QStringLiteral("label"));
            auto *value = box->findChild<QLabel *>(QStringLiteral("value"));
            // Both labels are looked up by object name, so renaming either in the tile stops the
            // test here instead of dereferencing null below.
            QVERIFY(label && value);
            const QFontMetrics labelFont(label->font());
            // A caption may wrap between words, so only single words are measured. A word of 96 px
            // in a label with 90 px of room is reported, because it could only be broken or cut.
            for (const QString &word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (labelFont.horizontalAdvance(word) > label->contentsRect().width())
                    cut << QStringLiteral("the caption's word \"%1\" wider than its %2 px").arg(word).arg(label->contentsRect().width());
            // One and a half line spacings separate one line from two: with a spacing of 20 the
            // limit is 30, so a single line of about 20 passes and two lines of about 40 are
            // reported.
            if (value->heightForWidth(value->width()) > value->fontMetrics().lineSpacing() * 3 / 2)
                cut << QStringLiteral("the figure \"%1\" wrapped in %2 px").arg(value->text()).arg(value->width());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(tag + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    void unreadableAnswerShots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("nav");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(800, 600)})
                for (const auto &[nav, name] : {std::pair(PosSettingsNav::kitchenVoids, "voids"), std::pair(PosSettingsNav::reports, "reports")})
                    QTest::addRow("%s-%s-%dx%d", name, qPrintable(language), size.width(), size.height())
                        << language << size << int(nav);
    }

    // Makes one total in an otherwise good answer impossibly large and checks that the screen
    // reports the answer as unreadable instead of printing the number.
    void unreadableAnswerShots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, nav);
        const bool arabic = language == QLatin1String("ar");
        const bool voids = nav == int(PosSettingsNav::kitchenVoids);
        SettingsScreenRig rig;
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        rig.f.restaurant.setClock([] { return QDateTime(QDate(2025, 6, 15), QTime(13, 0)); });
        rig.f.restaurant.seedReportPeriod(QDate(2025, 6, 1), QDate(2025, 6, 15), 120);
        // A voided value of 1e300, or a shift total of 1e300 (an invoice that does not read is
        // only left out of its list).
        rig.f.server.decorate(QStringLiteral("GET"), voids ? QStringLiteral("/api/v1/pos/reports/kitchen-voids") : QStringLiteral("/api/v1/pos/reports/daily"),
                              [voids](standin::Response response) {
                                  // The body stays valid JSON, since 1e300 is a finite double, so
                                  // parsing succeeds and the refusal has to come from reading the
                                  // figure itself. The flag is captured by value because the
                                  // handler runs later, during the loads.
                                  Json body = Json::parse(response.body.toStdString());
                                  if (voids)
                                      body["lines_total"] = 1e300;
                                  else
                                      body["completed_total"] = 1e300;
                                  response.body = QByteArray::fromStdString(body.dump());
                                  return response;
                              });
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        // No range is set here, so the reports are loaded for the shift, which is the answer
        // altered above.
        runTask(screen->selectNav(PosSettingsNav(nav)));
        QVERIFY(rig.waitIdle());
        QTRY_VERIFY(screen->currentBody());
        // The section load says so in passing too; the silent shift refresh of the reports only in
        // place of its figures.
        if (voids)
            QTRY_COMPARE(settingsSnackText(screen), posL10n().t(QStringLiteral("error.badResponseBody")));
        else
            QTRY_VERIFY(screen->section<PosReportsSection>() && screen->section<PosReportsSection>()->unreadablePanel());
        // The snack bar or panel has only just been found, so the layout is settled before the
        // picture is taken.
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("report-%1-unreadable-%2-%3x%4.png")
                                               .arg(voids ? QStringLiteral("voids") : QStringLiteral("reports"), language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(window->grab().toImage().save(file));
        // Written out in full, 1e300 has 301 digits, well over the limit of 200, so a label that
        // printed it would fail. Hidden labels are searched as well, and the message shows only
        // the first 80 characters.
        for (const QLabel *label : window->findChildren<QLabel *>())
            QVERIFY2(label->text().size() < 200, qPrintable(label->text().left(80)));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }
};

#ifndef POS_SETTINGS_SCREENSHOT_TEST
// A build that defines this macro beforehand decides itself how the class is registered; without
// it the class is registered like any other test.
#define POS_SETTINGS_SCREENSHOT_TEST(Class) POS_TEST(Class)
#endif
POS_SETTINGS_SCREENSHOT_TEST(TestReportSectionsScreenshots)

#include "test_report_sections_screenshots.moc"
