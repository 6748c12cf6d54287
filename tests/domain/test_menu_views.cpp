/*
 * Checks how menu JSON becomes category, item and variant views, and how table settlement details
 * pass through their mapper and back. Colour and size cases are written as short specs that
 * variants() turns into variant lists; cases about damaged elements go through menuOf(), which
 * wraps two JSON arrays in a catalog entity. A slot ending in _data fills a table, and QtTest then
 * runs the slot of the same name once per row. Expected warnings have to be registered before the
 * call that logs them, because QtTest fails a test whose registered message does not arrive.
 */
#include "core/pos_json_type_error.h"
#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"
#include "domain/view_models/table_settlement_mapper.h"
#include "support/test_registry.h"

#include <QtTest>

// Fixtures name only the fields that matter; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using Variants = QList<PosMenuItemVariantView>;

// "red/M,,blue/S,/L": colour and size per variant, either may be left out.
Variants variants(const QString &spec)
{
    Variants out;
    // Splitting an empty string still gives one empty part, so without this return an empty spec
    // would yield one variant instead of none.
    if (spec.isEmpty())
        return out;
    // Ids follow the position in the spec, starting at 1, so a test can tell which variant was
    // picked: in "red/M,red/L,blue/L" the blue one is 3.
    qint64 id = 1;
    for (const QString &part : spec.split(QLatin1Char(','))) {
        const QStringList cs = part.split(QLatin1Char('/'));
        PosMenuItemVariantView::Fields f;
        f.id = id++;
        // "~" leaves the colour unset, while "default" or a single blank is stored as written.
        // That lets the specs tell a missing colour from one that is present but says nothing.
        if (!cs.value(0).isNull() && cs.value(0) != QLatin1String("~"))
            f.color = cs.value(0);
        // A part without a slash leaves the size unset; "red/" would instead set an empty size.
        if (cs.size() > 1)
            f.size = cs.value(1);
        out.append(PosMenuItemVariantView(f));
    }
    return out;
}

PosMenuCatalogEntity menuOf(const char *categories, const char *items)
{
    QList<JsonSnapshot> c, i;
    // The parsed array is a temporary, but the range-for binds it to a reference and so keeps it
    // alive until the loop ends. Each element gets a snapshot of its own, in array order.
    for (const Json &x : Json::parse(categories))
        c.append(JsonSnapshot::fromJson(x));
    for (const Json &x : Json::parse(items))
        i.append(JsonSnapshot::fromJson(x));
    return PosMenuCatalogEntity(c, i, JsonSnapshot());
}

} // namespace

// There are no data members, so each slot builds its own fixtures and none depends on another
// having run first.
class TestMenuViews : public QObject
{
    Q_OBJECT

private slots:
    void colorMeaningful_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("meaningful");
        QTest::newRow("none") << false << QString() << false;
        QTest::newRow("blank") << true << QStringLiteral("  ") << false;
        // The padded " Default " row holds two rules at once: surrounding blanks are ignored, and
        // the word itself counts as no colour.
        QTest::newRow("Default") << true << QStringLiteral(" Default ") << false;
        QTest::newRow("red") << true << QStringLiteral("red") << true;
        QTest::newRow("أحمر") << true << QStringLiteral("أحمر") << true;
    }
    void colorMeaningful()
    {
        QFETCH(bool, present);
        QFETCH(QString, color);
        QFETCH(bool, meaningful);
        // A QString column cannot hold "no value", so the separate flag turns the row into
        // std::nullopt. Missing and blank text are thereby tested as different inputs.
        QCOMPARE(variantColorMeaningful(present ? std::optional<QString>(color) : std::nullopt), meaningful);
    }

    void weightOnlyMode_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("weightOnly");
        // An empty list is not weight-only, although it has no real colour either. A check that
        // merely looks for the absence of a colour would get this row wrong.
        QTest::newRow("empty list") << QString() << false;
        QTest::newRow("sizes only") << QStringLiteral("~/S,~/L") << true;
        // The second part is " /L", so its colour is one blank. Neither that nor "default" is a
        // real colour, and the list stays weight-only.
        QTest::newRow("default and blank colours") << QStringLiteral("default/S, /L") << true;
        QTest::newRow("one real colour") << QStringLiteral("~/S,red/L") << false;
    }
    void weightOnlyMode()
    {
        QFETCH(QString, spec);
        QFETCH(bool, weightOnly);
        QCOMPARE(PosMenuItemVariantListX::isWeightOnlyMode(variants(spec)), weightOnly);
    }

    void sizesForColor_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("sizes");
        // Sizes come in the order first seen. The variants give M, L, M for red; the second M is
        // dropped and blue's S is not considered.
        QTest::newRow("red: M then L, duplicates once") << QStringLiteral("red/M,red/L,red/M,blue/S")
                                                        << QStringLiteral("red") << QStringList{"M", "L"};
        // Both colour and size are trimmed before comparing, so " red / M " and "red/M" give the
        // same M. The bare "red" between them adds an empty string, which keeps its place in the
        // list.
        QTest::newRow("sizes trimmed, missing size is empty") << QStringLiteral(" red / M ,red,red/M")
                                                              << QStringLiteral("red") << QStringList{"M", ""};
        // "default" and an unset colour share the empty key, so S and M end up in one group while
        // red's L stays out.
        QTest::newRow("empty key gathers colourless variants") << QStringLiteral("default/S,~/M,red/L")
                                                               << QString() << QStringList{"S", "M"};
        QTest::newRow("unknown colour") << QStringLiteral("red/M") << QStringLiteral("green") << QStringList{};
    }
    void sizesForColor()
    {
        QFETCH(QString, spec);
        QFETCH(QString, key);
        QFETCH(QStringList, sizes);
        QCOMPARE(PosMenuItemVariantListX::sizesForColorKey(variants(spec), key), sizes);
    }

    void colorOrder_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QStringList>("keys");
        // The empty key for a colourless variant stands where it was first met, not at either end,
        // and the second red adds nothing.
        QTest::newRow("red, none, blue, red") << QStringLiteral("red,~,blue,red") << QStringList{"red", "", "blue"};
        QTest::newRow("trimmed, Default is the empty key") << QStringLiteral(" red,Default,red ")
                                                           << QStringList{"red", ""};
    }
    void colorOrder()
    {
        QFETCH(QString, spec);
        QFETCH(QStringList, keys);
        QCOMPARE(PosMenuItemVariantListX::distinctColorKeysOrdered(variants(spec)), keys);
    }

    void matchColorAndSize()
    {
        // The ids are red/M 1, red/L 2, blue/L 3 and the colourless L 4.
        const Variants list = variants(QStringLiteral("red/M,red/L,blue/L,~/L"));
        QCOMPARE(PosMenuItemVariantListX::matchColorAndSize(list, "red", "L")->id(), 2);
        // The empty key means "without a colour", not "any colour": red/L comes earlier in the
        // list and has the right size, yet variant 4 is the match.
        QCOMPARE(PosMenuItemVariantListX::matchColorAndSize(list, "", "L")->id(), 4);
        // Blue exists and so does size M, but not on one variant. There is no fallback to a near
        // match.
        QVERIFY(!PosMenuItemVariantListX::matchColorAndSize(list, "blue", "M"));
        QCOMPARE(PosMenuItemVariantListX::firstForColorKey(list, "blue")->id(), 3);
        QVERIFY(!PosMenuItemVariantListX::firstForColorKey(list, "green"));
    }

    void itemFromSnapshot_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("hasBarcode");
        QTest::newRow("blank barcode is none") << R"({"id":1,"barcode":"   "})" << QString() << false;
        // A scanner code sent as a JSON number must not be lost, so 12345 becomes the text
        // "12345".
        QTest::newRow("numeric barcode as text") << R"({"id":1,"barcode":12345})" << "12345" << true;
        QTest::newRow("trimmed") << R"({"id":1,"barcode":" 62100 "})" << "62100" << true;
        QTest::newRow("null") << R"({"id":1,"barcode":null})" << QString() << false;
    }
    void itemFromSnapshot()
    {
        QFETCH(QString, json);
        QFETCH(QString, barcode);
        QFETCH(bool, hasBarcode);
        const auto item = PosMenuItemView::fromSnapshot(JsonSnapshot::fromJson(Json::parse(json.toStdString())));
        QVERIFY(item);
        QCOMPARE(item->barcode().has_value(), hasBarcode);
        // The value is compared only when one is expected, since dereferencing an empty optional
        // is undefined.
        if (hasBarcode)
            QCOMPARE(*item->barcode(), barcode);
    }

    void itemDefaultsAndVariants()
    {
        const auto item = PosMenuItemView::fromSnapshot(JsonSnapshot::fromJson(Json::parse(
            R"({"id":7.0,"name":"Shirt","sold_by_weight":1,"has_variants":true,
                "variants":[{"id":70,"label":"Red M","color":"Red","size":"M"},{"id":71,"final_price":2500.5}]})")));
        QVERIFY(item);
        // 7.0 is a real in the JSON but a whole number, so it reads as id 7.
        QCOMPARE(item->id(), 7);
        QCOMPARE(item->categoryId(), 0);
        QCOMPARE(item->price(), 0.0);
        QVERIFY(!item->image());
        // The number 1 is not taken for true; compare has_variants, which is a JSON true and is
        // honoured.
        QVERIFY(!item->soldByWeight());
        QVERIFY(item->hasVariants());
        QCOMPARE(item->variants().size(), 2);
        QCOMPARE(item->variants()[0].colorKey(), QStringLiteral("Red"));
        QCOMPARE(item->variants()[1].finalPrice(), 2500.5);
        QVERIFY(!item->variants()[1].color());
        // A missing label reads as empty text, whereas the missing colour above stays unset, so
        // callers test the two differently.
        QCOMPARE(item->variants()[1].label(), QString());
    }

    // One damaged element must not cost the cashier the whole menu.
    void elementsWithoutUsableIdAreSkipped()
    {
        // Of the three categories only Grill has a numeric id; the text "2" does not count as one
        // here. In the items, Kebab loses two of its three variants but is itself kept.
        const PosMenuCatalogEntity m = menuOf(R"([{"id":1,"name":"Grill"},{"name":"no id"},{"id":"2"}])",
                                            R"([{"id":10,"name":"Kebab","variants":["x",{"label":"no id"},{"id":5}]},
                                                {"id":null,"name":"Broken"},
                                                {"id":11,"name":"Tea"}])");
        // One registration covers one message, so the two skipped categories need two.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu category skipped"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu category skipped"));
        const QList<PosMenuCategoryView> categories = PosMenuCategoryView::listFromMenu(m);
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories[0].name(), QStringLiteral("Grill"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu variant skipped: not an object"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu variant skipped: no usable numeric id"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu item skipped: no usable numeric id: null"));
        const QList<PosMenuItemView> items = PosMenuItemView::listFromMenu(m);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].id(), 10);
        QCOMPARE(items[0].variants().size(), 1);
        QCOMPARE(items[0].variants()[0].id(), 5);
        QCOMPARE(items[1].name(), QStringLiteral("Tea"));
    }

    // Ids by the one rule of ids: item 5.5 is not item 5, nor variant 2.5 variant 2, nor section
    // 1.5 section 1: each is skipped as an element without an id is. An item's section 3.5 fails
    // as a section given as text does.
    void idsThatAreNotWholeAreSkipped()
    {
        // 1.5 has a fraction and is dropped, 2.0 is whole and reads as 2. The same rule then runs
        // for items (5.5 against 5) and for variants (2.5 against 2).
        const PosMenuCatalogEntity m = menuOf(R"([{"id":1.5,"name":"Half"},{"id":2.0,"name":"Two"}])",
                                            R"([{"id":5.5,"name":"Kebab"},{"id":5,"name":"Tea","variants":[{"id":2.5},{"id":2}]}])");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu category skipped"));
        const QList<PosMenuCategoryView> categories = PosMenuCategoryView::listFromMenu(m);
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories[0].id(), 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu item skipped: no usable numeric id: 5.5"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Menu variant skipped: no usable numeric id: 2.5"));
        const QList<PosMenuItemView> items = PosMenuItemView::listFromMenu(m);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].id(), 5);
        QCOMPARE(items[0].variants().size(), 1);
        QCOMPARE(items[0].variants()[0].id(), 2);
        // A bad id lets the element be skipped, but a bad category_id throws out of fromSnapshot.
        // The next check with 3.0 shows that the fraction is what is refused, not the real number
        // type.
        QVERIFY_THROWS_EXCEPTION(PosJsonTypeError,
                                 PosMenuItemView::fromSnapshot(JsonSnapshot(Json::parse(R"({"id":6,"category_id":3.5})"))));
        QCOMPARE(PosMenuItemView::fromSnapshot(JsonSnapshot(Json::parse(R"({"id":6,"category_id":3.0})")))->categoryId(), 3);
    }

    void settlementRoundTrip()
    {
        // The amounts agree with each other: 30000 received less 25000 paid leaves 5000 change.
        // Dollar and euro fields are not named and so keep their defaults.
        const TableSettlementDetails details{.settlementType = QStringLiteral("debt"),
                                             .settleCurrency = QStringLiteral("IQD"),
                                             .paidIqd = 25000.0,
                                             .receivedIqd = 30000.0,
                                             .changeIqd = 5000.0,
                                             .debtAccountId = 4,
                                             .debtAccountName = QStringLiteral("علي")};
        const TableSettlementInputView view = TableSettlementMapper::fromDetails(details);
        QCOMPARE(view.debtAccountName(), std::optional<QString>(QStringLiteral("علي")));
        QCOMPARE(view.changeIqd(), std::optional<double>(5000.0));
        // Comparing whole structs means that a field lost on the way into the view or out of it
        // fails here.
        QCOMPARE(TableSettlementMapper::toDetails(view), details);

        const SettleTableCommand cmd = TableSettlementMapper::toSettleCommand(view);
        QCOMPARE(cmd.settlementType, QStringLiteral("debt"));
        QCOMPARE(cmd.debtAccountId, std::optional<qint64>(4));
        QCOMPARE(cmd.settleCurrency, std::optional<QString>(QStringLiteral("IQD")));
        QCOMPARE(cmd.paidIqd, std::optional<double>(25000.0));
        QCOMPARE(cmd.receivedIqd, std::optional<double>(30000.0));
        // Amounts that were not entered stay unset rather than turning into 0.
        QVERIFY(!cmd.paidUsd && !cmd.paidEur);
    }

    void noInputSettlesInCashWithoutAmounts()
    {
        const SettleTableCommand cmd = TableSettlementMapper::toSettleCommand(std::nullopt);
        // Without input the command equals a default-constructed one, so "cash" is the default of
        // the command type itself.
        QVERIFY(cmd == SettleTableCommand{});
        QCOMPARE(cmd.settlementType, QStringLiteral("cash"));
        QVERIFY(!cmd.debtAccountId && !cmd.settleCurrency && !cmd.paidIqd && !cmd.paidUsd && !cmd.paidEur
                && !cmd.receivedIqd);
    }

    void summaryLinesComeFromTheEngineUnchanged()
    {
        const TableSettlementInputView view({.settlementType = QStringLiteral("cash"),
                                             .settleCurrency = QStringLiteral("USD"),
                                             .paidUsd = 20.0});
        std::optional<TableSettlementDetails> seen;
        QString seenUnit;
        // Stands in for the engine: it records what the mapper hands over and returns one fixed
        // line. The recorders are captured by reference, so the source may only be called while
        // this test is running.
        const SettlementSummaryLinesSource source = [&](const TableSettlementDetails &d, const QString &unit,
                                                        const PosAmountFormatter &format) {
            seen.emplace(d);
            seenUnit = unit;
            return QList<SettlementSummaryLine>{
                {QStringLiteral("order.paidUsdLine"), {{"amount", format(*d.paidUsd)}, {"unit", "$"}}}};
        };
        const auto lines = TableSettlementMapper::summaryLines(
            view, QStringLiteral("د.ع"), [](double v) { return QString::number(v, 'f', 2); }, source);
        // The checks cover both directions: details and unit reach the source as given, and its
        // line comes back unaltered. The "$" survives although another unit was passed in, and
        // 20.0 reads "20.00" because the caller's formatter prints two decimals.
        QCOMPARE(seen->paidUsd, std::optional<double>(20.0));
        QCOMPARE(seenUnit, QStringLiteral("د.ع"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].key(), QStringLiteral("order.paidUsdLine"));
        QCOMPARE(lines[0].args().value("amount"), QStringLiteral("20.00"));
        QCOMPARE(lines[0].args().value("unit"), QStringLiteral("$"));
    }
};

// The .moc include after this is needed because a class with Q_OBJECT defined in a .cpp has to be
// compiled together with the code moc generates for it.
POS_TEST(TestMenuViews)
#include "test_menu_views.moc"
