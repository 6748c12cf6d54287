// Every report built from the stand-in's answers over loopback, as the reports screen builds them,
// with names in Arabic, Kurdish, Persian, Turkish and English, under each interface language, and
// read back from the PDF with poppler.
#include "core/pos_json_reader.h"
#include "domain/mappers/app_order_mapper.h"
#include "domain/mappers/pos_response_domain.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/pos_report_format.h"
#include "l10n/pos_locale_controller.h"
#include "printing/pdf_probe.h"
#include "printing/print_run_check.h"
#include "printing/print_test_support.h"
#include "printing/report_test_support.h"
#include "printing/reports/pos_app_orders_history_report.h"
#include "printing/reports/pos_cash_drawer_report.h"
#include "printing/reports/pos_daily_report.h"
#include "printing/reports/pos_kitchen_voids_report.h"
#include "printing/reports/pos_station_sales_report.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "services/api/reports_api.h"
#include "services/services_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

const QString kLangKebabKu = QStringLiteral("کەبابی مریشک");
const QString kLangKebabFa = QStringLiteral("جوجه کباب زعفرانی");
const QString kLangDonerTr = QStringLiteral("Döner dürüm (ığüşöç)");
// Its words: a name may wrap in its column, and poppler places the brackets of a left-to-right
// line among right-to-left ones as it likes.
const QStringList kLangDonerWords{QStringLiteral("Döner"), QStringLiteral("dürüm"), QStringLiteral("ığüşöç")};
const QString kLangBurgerEn = QStringLiteral("Cheese burger");
const QString kLangKebabAr = QStringLiteral("كباب لحم");
const QString kLangReasonFa = QStringLiteral("سفارش اشتباه بود");

// A shift of sales with names in five languages: one settled table (a Kurdish line partly voided
// after the kitchen had it, with a Persian reason), stations labelled in Kurdish and Turkish, and
// an online order waiting with a phone number.
void seedFiveLanguages(standin::Restaurant &r)
{
    r.setClock([] { return reportTestNow(); });
    r.addMenuItem(901, 1, kLangKebabKu, QStringLiteral("Chicken kebab"), 11000);
    r.addMenuItem(902, 1, kLangKebabFa, QStringLiteral("Saffron chicken"), 13000);
    r.addMenuItem(903, 2, kLangDonerTr, kLangDonerTr, 7000);
    r.addMenuItem(904, 2, kLangBurgerEn, kLangBurgerEn, 8000);
    r.updatePrintConfig(Json::array({Json{{"key", "kitchen"}, {"label", "چێشتخانە"}}, Json{{"key", "bar"}, {"label", "Bar içecekleri"}}}),
                        Json::array(), Json::array(), nullptr);
    standin::Caller owner;
    owner.userId = 1;
    owner.lang = QStringLiteral("ar");
    const Json added = r.addItems(1, {{101, 2, std::nullopt}, {901, 2, std::nullopt}, {902, 1, std::nullopt},
                                      {903, 3, std::nullopt}, {904, 1, std::nullopt}, {303, 2, std::nullopt}},
                                  std::nullopt, owner);
    r.dispatch(1, std::nullopt, owner);
    for (const Json &line : added["order"]["items"])
        if (line["item_id"] == Json(901))
            r.voidLine(1, line["id"].get<qint64>(), 1, kLangReasonFa, owner);
    standin::Restaurant::Settlement cash;
    cash.id = QStringLiteral("five-languages");
    cash.type = QStringLiteral("cash");
    cash.currency = QStringLiteral("IQD");
    cash.receivedIqd = 200000;
    cash.registerId = 1;
    cash.receiptLang = QStringLiteral("ar");
    r.settle(1, cash, owner);
    r.placeOnlineOrder(QStringLiteral("delivery"), std::nullopt, {{904, 2, std::nullopt}}, QStringLiteral("07701234567"),
                       QStringLiteral("Erbil"));
}

struct BuiltReport
{
    QString name;
    PosReportDocument document;
    // What the paper must show: whole phrases of one direction, and single words.
    QStringList phrases;
    QStringList words;
};

struct HistoryPrint
{
    QList<Json> orders;
    PosReportDocument document;
};

// The online-order history as the order-history section lists and prints it.
HistoryPrint historyFromStandin(ServicesFixture &fx)
{
    const PosOrdersHistoryEntity history = PosOrdersHistorySnapshotMapper::toOrdersHistoryEntity(
        PosOrdersHistoryResponseDomain::toSnapshot(runTask(fx.orders->fetchAppOrdersHistory(std::nullopt, 50, QStringLiteral("all"), std::nullopt))));
    const PosAppOrdersHistoryView view = OrderHistoryMapper::fromEntity(history);
    HistoryPrint out;
    for (const PosOrderSummaryEntity &order : history.orders())
        out.orders << AppOrderMapper::toPrintMap(order);
    out.document = PosAppOrdersHistoryReport::build(view.currency, out.orders, view.periodLabel, view.restaurantName,
                                                    OrderHistoryMapper::printSummary(view.summary), reportTestNow());
    return out;
}

// The six reports as the screen makes them from the stand-in's answers; those printed on the
// report layout's paper on `paperMm` when given.
QList<BuiltReport> buildFromStandin(ServicesFixture &fx, const PosL10n &l10n, std::optional<int> paperMm = std::nullopt)
{
    const QDateTime now = reportTestNow();
    const PosDateFormatLabels labels = PosReportFormat::labels(&l10n);
    const ReportMoneyFormatter money = ReportMapper::moneyFormatter();
    const QString displaySymbol = PosReceiptFormat::iqdSymbol;
    ReportsApi reports(fx.client);
    QList<BuiltReport> out;

    // Cash drawer and daily: the print payload with the general report layout laid in.
    const PosReportEntity printEntity = PosReportPrintPayloadDomain::toEntity(
        runTask(reports.fetchReportPrintPayload(std::nullopt, std::nullopt, std::nullopt)));
    const Json fields = ReportMapper::entityPrintFields(printEntity);
    PosReceiptLayout::Changes paper;
    paper.paperMm = paperMm;
    const PosReceiptLayout layout = ReceiptLayoutMapper::fromMap(fields["layout"]).copyWith(paper);
    const Json payload = ReceiptLayoutMapper::applyLayoutFields(fields, layout);
    const Json summary = payload["report"]["summary"];
    const QString total = PosReceiptFormat::formatAmount(summary["completed_total"].get<double>());
    out.append({QStringLiteral("cash-drawer"), PosCashDrawerReport::build(payload, now),
                {QStringLiteral("حركة الصندوق"), QStringLiteral("رصيد الدولار"), QStringLiteral("رصيد الذمة"),
                 QStringLiteral("مطعم فيلمورا"), QStringLiteral("عدد الطاولات")},
                {PosReceiptFormat::formatAmount(summary["cash_drawer"]["balance_iqd"].get<double>()),
                 PosReceiptFormat::formatAmount(summary["cash_drawer"]["usd_rate"].get<double>()), QStringLiteral("05-03-2025"),
                 QStringLiteral("06-03-2025"), QStringLiteral("8:00"), QStringLiteral("2:00")}});
    out.append({QStringLiteral("daily"), PosDailyReport::build(payload, now),
                {QStringLiteral("تقرير مبيعات"), QStringLiteral("فواتير مكتملة"), QStringLiteral("مبيعات مكتملة"),
                 QStringLiteral("أكثر الأصناف"), QStringLiteral("اسم المادة"), kLangKebabAr, kLangKebabKu, kLangKebabFa,
                 kLangBurgerEn},
                kLangDonerWords + QStringList{total, QStringLiteral("24,000"), QStringLiteral("21,000")}});

    // Station sales: all stations, then the kitchen alone under the screen's period label.
    const PosReportEntity stationEntity =
        PosStationSalesReportDomain::toEntity(runTask(fx.kitchen->fetchStationSalesReport(std::nullopt, std::nullopt, std::nullopt)));
    const StationSalesReportView stationView = ReportMapper::stationSales(stationEntity, money);
    const QString stationSymbol = stationView.currencySymbol.isEmpty() ? displaySymbol : stationView.currencySymbol;
    const QString shiftLabel = ReportMapper::formatFilterPeriodLabel(true, labels, stationView.period, QStringLiteral("02:00"),
                                                                     QStringLiteral("08:00"), now, now);
    out.append({QStringLiteral("station-sales"),
                PosStationSalesReport::allStations(stationSymbol, layout, ReportMapper::entityPrintFields(stationEntity),
                                                   stationView.restaurantName, now),
                {QStringLiteral("مبيعات المحطات"), QStringLiteral("إجمالي المبيعات"), QStringLiteral("چێشتخانە"),
                 QStringLiteral("Bar içecekleri"), kLangKebabKu, kLangBurgerEn},
                kLangDonerWords + QStringList{PosReceiptFormat::formatAmount(stationView.grandRevenue), PosReportBlocks::plainNumber(stationEntity.snapshot().snapshot()["stations"][0], "revenue_total")}});
    const Json kitchen = *ReportMapper::singleStationPrintPayload(stationEntity, QStringLiteral("kitchen"));
    out.append({QStringLiteral("station-kitchen"),
                PosStationSalesReport::singleStation(stationSymbol, layout, shiftLabel, stationView.restaurantName, kitchen, now),
                {QStringLiteral("إجمالي المحطة"), QStringLiteral("مبيعات چێشتخانە"), kLangKebabFa, kLangBurgerEn},
                {PosReportBlocks::plainNumber(kitchen["items"][0], "revenue")}});

    // Kitchen voids, with the report's own symbol and the screen's period label.
    const PosReportEntity voidsEntity =
        PosKitchenVoidsReportDomain::toEntity(runTask(fx.kitchen->fetchKitchenVoidsReport(std::nullopt, std::nullopt, std::nullopt)));
    const ReportPrintContextView context = ReportMapper::printContext(voidsEntity, displaySymbol, shiftLabel);
    out.append({QStringLiteral("kitchen-voids"),
                PosKitchenVoidsReport::build(context.currencySymbol, shiftLabel, ReportMapper::entityPrintFields(voidsEntity),
                                             context.restaurantName, now),
                {QStringLiteral("محذوفات بعد المطبخ"), QStringLiteral("عدد الأصناف"), QStringLiteral("قيمة المحذوف"), kLangKebabKu,
                 kLangReasonFa},
                {QStringLiteral("11,000"), QStringLiteral("Layla"), QStringLiteral("9:07"), QStringLiteral("05-03-2025")}});

    HistoryPrint history = historyFromStandin(fx);
    const QList<Json> &orders = history.orders;
    out.append({QStringLiteral("app-orders-history"), std::move(history.document),
                {QStringLiteral("سجل طلبات التطبيق"), QStringLiteral("عدد الطلبات"), QStringLiteral("تفاصيل الطلبات")},
                {QStringLiteral("#") + PosJsonReader::tolerant(orders.value(0)).text("id", QString()), QStringLiteral("pending"),
                 QStringLiteral("07701234567"),
                 PosReceiptFormat::formatAmount(PosJsonReader::tolerant(orders.value(0)).number("total", -1))}});
    return out;
}

// The interface switched to the language, the stand-in's restaurant seeded with the shift above.
const PosL10n &interfaceIn(PosLocale locale, ServicesFixture &fx)
{
    PosLocaleController *controller = runTask(PosLocaleController::load());
    runTask(controller->setLocale(locale));
    seedFiveLanguages(fx.restaurant);
    return controller->l10n();
}

// The phrase as a pattern that stands on its own in extracted text. Qt's PDF writer maps every
// glyph back to its letter through the font's character map, so the joined forms of the Kurdish
// letters that have no presentation form of their own (ae, yeh with small v, reh with small v,
// lam with small v) are not mapped: poppler reads such a glyph as a blank or as nothing. The paper
// shows them; only copying text out of the PDF loses them.
QRegularExpression langPhrasePattern(const QString &phrase)
{
    QString pattern;
    for (const QChar c : phrase)
        pattern += QStringLiteral("ەێڕڵ").contains(c) ? QStringLiteral("(?:%1|\\s)?").arg(c)
                                                   : QRegularExpression::escape(QString(c));
    return QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}])") + pattern + QStringLiteral("(?![\\p{L}\\p{M}])"),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// A figure, date or time that stands whole: no digit right before or after it.
bool langHasFigure(const QString &text, const QString &figure)
{
    return QRegularExpression(QStringLiteral("(?<![0-9])") + QRegularExpression::escape(figure) + QStringLiteral("(?![0-9])"))
        .match(text)
        .hasMatch();
}

} // namespace

class TestReportLanguages : public QObject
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

    void cleanup() { PosLocaleController::resetForTesting(); }

    void everyReportInEveryLanguage_data()
    {
        QTest::addColumn<int>("locale");
        // Words of that language's period lines (date range of the station sheet, shift window of
        // the kitchen sheet and the voids).
        QTest::addColumn<QStringList>("periodWords");
        QTest::newRow("ar") << int(PosLocale::ar)
                            << QStringList{QStringLiteral("من"), QStringLiteral("إلى"), QStringLiteral("بداية"), QStringLiteral("نهاية"),
                                           QStringLiteral("الوردية")};
        QTest::newRow("ku") << int(PosLocale::ku)
                            << QStringList{QStringLiteral("لە"), QStringLiteral("بۆ"), QStringLiteral("دەستپێکی"), QStringLiteral("کۆتایی"),
                                           QStringLiteral("شێفت"), QStringLiteral("بەیانی")};
        QTest::newRow("fa") << int(PosLocale::fa)
                            << QStringList{QStringLiteral("از"), QStringLiteral("تا"), QStringLiteral("آغاز"), QStringLiteral("پایان"),
                                           QStringLiteral("شیفت"), QStringLiteral("صبح")};
        QTest::newRow("en") << int(PosLocale::en)
                            << QStringList{QStringLiteral("From"), QStringLiteral("to"), QStringLiteral("Shift"), QStringLiteral("start"),
                                           QStringLiteral("end"), QStringLiteral("AM")};
        QTest::newRow("tr") << int(PosLocale::tr)
                            << QStringList{QStringLiteral("Vardiya"), QStringLiteral("başlangıcı"), QStringLiteral("bitişi"),
                                           QStringLiteral("ÖÖ")};
    }

    void everyReportInEveryLanguage()
    {
        QFETCH(int, locale);
        QFETCH(QStringList, periodWords);
        ServicesFixture fx;
        const PosL10n &l10n = interfaceIn(PosLocale(locale), fx);

        QStringList periodSeen;
        for (const BuiltReport &report : buildFromStandin(fx, l10n)) {
            const QByteArray pdf = report.document.toPdf();
            PdfProbe::renderPng(pdf, QStringLiteral("report-lang-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()), report.name), 100);
            for (const PdfProbe::Font &font : PdfProbe::fonts(pdf)) {
                QVERIFY2(font.name.contains(QLatin1String("NotoSans")), qPrintable(report.name + QLatin1Char(' ') + font.name));
                QVERIFY2(font.embedded, qPrintable(report.name + QLatin1Char(' ') + font.name));
            }
            const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
            const QString flat = text.simplified();
            for (const QString &phrase : report.phrases)
                QVERIFY2(flat.contains(langPhrasePattern(phrase)),
                         qPrintable(report.name + QStringLiteral(": no \"") + phrase + QStringLiteral("\" in\n") + text));
            for (const QString &word : report.words) {
                const bool found = word.contains(QRegularExpression(QStringLiteral("[0-9]"))) ? langHasFigure(text, word)
                                                                                              : flat.contains(langPhrasePattern(word));
                QVERIFY2(found, qPrintable(report.name + QStringLiteral(": no ") + word + QStringLiteral(" in\n") + text));
            }
            // Every date whole, day first: never turned around by the Arabic around it.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"))), qPrintable(report.name + QStringLiteral("\n") + text));
            if (report.name.startsWith(QLatin1String("station")) || report.name == QLatin1String("kitchen-voids"))
                periodSeen << flat;
        }
        for (const QString &word : periodWords)
            QVERIFY2(periodSeen.join(QLatin1Char('\n')).contains(langPhrasePattern(word)), qPrintable(word + QLatin1Char('\n') + periodSeen.join(QLatin1Char('\n'))));
    }

    // A server that writes the order totals as decimal text ("16000.00"): the history prints the
    // same sheet, with the same totals, as from numbers.
    void historyOfTotalsAsTextPrintsTheTotals_data()
    {
        QTest::addColumn<int>("locale");
        QTest::newRow("en") << int(PosLocale::en);
        QTest::newRow("ar") << int(PosLocale::ar);
    }

    void historyOfTotalsAsTextPrintsTheTotals()
    {
        QFETCH(int, locale);
        ServicesFixture fx;
        interfaceIn(PosLocale(locale), fx);
        fx.restaurant.placeOnlineOrder(QStringLiteral("delivery"), std::nullopt, {{903, 3, std::nullopt}}, QStringLiteral("07509876543"),
                                       QStringLiteral("Duhok"));
        const HistoryPrint fromNumbers = historyFromStandin(fx);
        fx.restaurant.setOnlineOrderFigures(standin::Restaurant::OnlineFigures::text);
        const HistoryPrint fromText = historyFromStandin(fx);
        QCOMPARE(fromText.orders.size(), 2);
        for (const Json &order : fromText.orders)
            QVERIFY(order["total"].is_string());

        const QByteArray pdf = fromText.document.toPdf();
        PdfProbe::renderPng(pdf, QStringLiteral("report-history-text-totals-%1").arg(QString::fromLatin1(QTest::currentDataTag())), 100);
        const QString text = PdfProbe::normalized(PdfProbe::text(pdf));
        for (const Json &order : fromNumbers.orders) {
            const QString total = PosReceiptFormat::formatAmount(order["total"].get<double>());
            QVERIFY2(langHasFigure(text, total), qPrintable(total + QStringLiteral(" not in\n") + text));
        }
        QCOMPARE(text, PdfProbe::normalized(PdfProbe::text(fromNumbers.document.toPdf())));
    }

    // On both rolls, in every interface language, no date, no time with its morning or evening
    // word and no figure with its currency sign is broken over two lines of any report.
    void noTimeFigureOrDateIsBroken_data()
    {
        QTest::addColumn<int>("locale");
        QTest::addColumn<int>("paper");
        for (const int paper : {58, 80})
            for (const PosLocale locale : PosLocales::all)
                QTest::addRow("%d mm, %s", paper, qPrintable(PosLocales::code(locale))) << int(locale) << paper;
    }

    void noTimeFigureOrDateIsBroken()
    {
        QFETCH(int, locale);
        QFETCH(int, paper);
        ServicesFixture fx;
        for (const BuiltReport &report : buildFromStandin(fx, interfaceIn(PosLocale(locale), fx), paper)) {
            const LaidReport laid(report.document);
            const QStringList broken = PrintRunCheck::brokenRuns(*laid.root);
            QVERIFY2(broken.isEmpty(), qPrintable(report.name + QLatin1Char('\n') + broken.join(QLatin1Char('\n'))));
        }
    }
};

POS_TEST(TestReportLanguages)

#include "test_report_languages.moc"
