/*
 * Opens the variant picker over a real window and checks which form comes up, what it shows and
 * what the awaited answer is for each way it can end. A detached coroutine asks the question and
 * writes the answer into a shared outcome, while the test finds the picker among the window's
 * children, drives it by clicks or keys and waits for the outcome to be marked as ended. Lists
 * with at least one real colour are expected to give the colour and size form, lists without one
 * the weight grid. Window and environment are built anew for each data row, so no dialog carries
 * over.
 */
#include "core/pos_detached.h"
#include "screens/table_order/menu/item_variant_picker_dialog.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Colour and size go in as given, untrimmed and in any case, so that blank or "default" values
// reach the picker and the tests see how it reads them.
PosMenuItemVariantView pickerVariant(qint64 id, const QString &label, double price, std::optional<QString> color,
                                     std::optional<QString> size)
{
    PosMenuItemVariantView::Fields f;
    f.id = id;
    f.label = label;
    f.finalPrice = price;
    f.color = std::move(color);
    f.size = std::move(size);
    return PosMenuItemVariantView(f);
}

using PickerVariants = QList<PosMenuItemVariantView>;

// Five variants that make four swatches: " red " is trimmed to "red" but keeps its case, so the
// three reds stay apart, while "default" and the blank colour share the empty key.
PickerVariants pickerShirts()
{
    return {pickerVariant(1, QStringLiteral("Red S"), 10000, QStringLiteral("Red"), QStringLiteral("S")),
            pickerVariant(2, QStringLiteral("red M"), 10500, QStringLiteral(" red "), QStringLiteral("M")),
            pickerVariant(3, QStringLiteral("RED L"), 11000, QStringLiteral("RED"), QStringLiteral("L")),
            pickerVariant(4, QStringLiteral("Plain S"), 9000, QStringLiteral("default"), QStringLiteral("S")),
            pickerVariant(5, QStringLiteral("Plain M"), 9500, QStringLiteral("  "), QStringLiteral("M"))};
}

// The sizes of neighbouring colours overlap on purpose: Black has S and M, White M and L, Navy
// only L, Grey none. Going through them in turn shows a size being kept, replaced and missing.
PickerVariants pickerSneakers()
{
    return {pickerVariant(11, QStringLiteral("Black S"), 30000, QStringLiteral("Black"), QStringLiteral("S")),
            pickerVariant(12, QStringLiteral("Black M"), 31000, QStringLiteral("Black"), QStringLiteral("M")),
            pickerVariant(13, QStringLiteral("White M"), 32000, QStringLiteral("White"), QStringLiteral("M")),
            pickerVariant(14, QStringLiteral("White L"), 33000, QStringLiteral("White"), QStringLiteral("L")),
            pickerVariant(15, QStringLiteral("Navy L"), 34000, QStringLiteral("Navy"), QStringLiteral("L")),
            pickerVariant(16, QStringLiteral("Grey"), 35000, QStringLiteral("Grey"), std::nullopt),
            pickerVariant(17, QStringLiteral("Mint M"), 36000, QStringLiteral("Mint"), QStringLiteral("M"))};
}

// The variant lists of the tables, by name (a list of values is no test-table type).
PickerVariants pickerSet(const QString &name)
{
    if (name == QLatin1String("shirts"))
        return pickerShirts();
    if (name == QLatin1String("sneakers"))
        return pickerSneakers();
    // The missing colour and "DEFAULT" fall together under the empty key, so three variants give
    // two swatches. The third one's colour is a hex code, which is painted as a fill just as a
    // known name is.
    if (name == QLatin1String("blank first"))
        return {pickerVariant(1, "a", 1, std::nullopt, "S"), pickerVariant(2, "b", 2, "DEFAULT", "M"),
                pickerVariant(3, "c", 3, "#2563EB", "S")};
    if (name == QLatin1String("one option"))
        return {pickerVariant(1, "Half kilo", 5000, std::nullopt, std::nullopt)};
    // "default" counts as no colour here too, so this list still gets the weight grid.
    if (name == QLatin1String("two options"))
        return {pickerVariant(1, "Small", 3000, std::nullopt, "S"), pickerVariant(2, "Large", 4500, "default", "L")};
    // The last size is only a space, so its card has to fall back to the label "1 kg".
    if (name == QLatin1String("three options"))
        return {pickerVariant(1, "250 g", 6000, std::nullopt, "250 g"), pickerVariant(2, "500 g", 11500, "", "500 g"),
                pickerVariant(3, "1 kg", 22000, std::nullopt, " ")};
    // An unknown name gives an empty list, so a new name in a data table needs its branch above.
    return {};
}

// The dialog's answer once it ended.
struct PickerOutcome
{
    // Needed beside the variant, because an empty variant means both "not answered yet" and
    // "closed without a choice".
    bool ended = false;
    std::optional<PosMenuItemVariantView> variant;
};

// The outcome and the variants are taken by value because the coroutine can outlive the caller's
// scope, for instance when a failed check returns early from the test.
QCoro::Task<void> pickerAwait(std::shared_ptr<PickerOutcome> outcome, QWidget *host, PickerVariants variants)
{
    // The prices are written without decimals, so a test can look for "31000" in the total. The
    // long name makes the header wrap, so the size checks meet a taller dialog.
    QCoro::Task<std::optional<PosMenuItemVariantView>> asking = ItemVariantPickerDialog::show(
        host, QStringLiteral("IQD"), [](double amount) { return QString::number(amount, 'f', 0); },
        QStringLiteral("A rather long item name that needs two lines in the header of the dialog"), std::move(variants));
    // The answer is stored before the end is marked, since the tests wait for the mark and then
    // read the answer at once.
    outcome->variant = co_await std::move(asking);
    outcome->ended = true;
}

// Puts the selected chip in brackets, so that one comparison covers texts, order and selection: S
// chosen out of S and M reads "[S]", "M".
QStringList pickerChipTexts(const ColorSizeVariantPicker *picker)
{
    QStringList out;
    for (const SizeChip *chip : picker->chips())
        out << (chip->isSelected() ? QStringLiteral("[%1]").arg(chip->text()) : chip->text());
    return out;
}

} // namespace

class TestItemVariantPickerDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    // Declared after the environment, so that it is destroyed before it even where cleanup() did
    // not run.
    std::unique_ptr<QWidget> m_window;

    // The tests look for the picker as soon as this returns, so they rely on the dialog being
    // built before the coroutine first suspends.
    std::shared_ptr<PickerOutcome> open(const PickerVariants &variants)
    {
        auto outcome = std::make_shared<PickerOutcome>();
        posRunDetached(pickerAwait(outcome, m_window.get(), variants), QStringLiteral("picker test: "));
        return outcome;
    }

    // Searches the whole widget tree below the window and gives null when that form is not there.
    // Asked for VariantPickerFrame, it finds either form.
    template<typename Picker>
    Picker *shown() const
    {
        return m_window->findChild<Picker *>();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<WidgetTestEnv>();
        m_window = posTestWindow(1366, 768);
        QVERIFY(posShowActive(m_window.get()));
    }
    void cleanup()
    {
        // The window goes first, then one turn of the event loop lets posted events and deferred
        // deletions run while the environment still exists.
        m_window.reset();
        QTest::qWait(0);
        m_env.reset();
    }

    void colourRow_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("faces");
        // The texture comes fourth because swatches stand in the order in which their key first
        // appears, and the first variant without a colour is the fourth.
        QTest::newRow("three reds and the texture where default stands")
            << "shirts" << QStringList{"Red", "red", "RED", ""} << QStringList{"fill", "fill", "fill", "texture"};
        QTest::newRow("an unknown colour name as text")
            << "sneakers" << QStringList{"Black", "White", "Navy", "Grey", "Mint"}
            << QStringList{"fill", "fill", "fill", "fill", "text"};
        QTest::newRow("blank first") << "blank first" << QStringList{"", "#2563EB"} << QStringList{"texture", "fill"};
    }
    void colourRow()
    {
        QFETCH(QString, set);
        const PickerVariants variants = pickerSet(set);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, faces);
        const auto outcome = open(variants);
        auto *picker = shown<ColorSizeVariantPicker>();
        QVERIFY(picker);
        // Both forms are looked up, so that a dialog showing the two at once would fail as well.
        QVERIFY(!shown<WeightVariantPicker>());
        QStringList shownKeys, shownFaces;
        for (const ColorSwatch *swatch : picker->swatches()) {
            shownKeys << swatch->colorKey();
            shownFaces << swatch->face();
        }
        QCOMPARE(shownKeys, keys);
        QCOMPARE(shownFaces, faces);
        // The first variant is selected.
        QVERIFY(picker->swatches().first()->isSelected());
        QCOMPARE(picker->selection().selected()->id(), variants.first().id());
        POS_VERIFY_PLAIN_TEXT(picker);
        QVERIFY(m_window->rect().contains(picker->geometry()));
        // Ends the dialog through its overlay instead of a button; the coroutine must still wake
        // up, with no variant.
        PosOverlay::of(picker)->cancel();
        QTRY_VERIFY(outcome->ended);
        QVERIFY(!outcome->variant);
    }

    void sizesFollowTheColour()
    {
        const auto outcome = open(pickerSneakers());
        auto *picker = shown<ColorSizeVariantPicker>();
        QVERIFY(picker);
        QCOMPARE(pickerChipTexts(picker), (QStringList{"[S]", "M"}));
        // The chips are fetched again for each click, because the row changes with the colour and
        // an older pointer may be gone.
        picker->chips().at(1)->click();
        QCOMPARE(pickerChipTexts(picker), (QStringList{"S", "[M]"}));
        QCOMPARE(picker->totalLabel()->text().contains(QStringLiteral("31000")), true);
        picker->swatches().at(1)->click(); // White: M kept
        QCOMPARE(pickerChipTexts(picker), (QStringList{"[M]", "L"}));
        QCOMPARE(picker->selection().selected()->id(), qint64(13));
        // Navy has no M, so the selection cannot be kept and moves to L, the only size left.
        picker->swatches().at(2)->click(); // Navy: only L
        QCOMPARE(pickerChipTexts(picker), QStringList{"[L]"});
        // A variant without a size still gets one chip, so that there is something selected to
        // add; its total is Grey's own 35000.
        picker->swatches().at(3)->click(); // Grey: no size
        QCOMPARE(pickerChipTexts(picker), QStringList{"[One size]"});
        QVERIFY(picker->totalLabel()->text().contains(QStringLiteral("35000")));
        picker->addButton()->click();
        QTRY_VERIFY(outcome->ended);
        QVERIFY(outcome->variant);
        QCOMPARE(outcome->variant->id(), qint64(16));
    }

    void weightGrid_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("one option: one column") << "one option" << 1 << QStringList{"Half kilo"};
        QTest::newRow("two options: one column, sizes shown") << "two options" << 1 << QStringList{"S", "L"};
        QTest::newRow("three options: two columns, a blank size shows the label")
            << "three options" << 2 << QStringList{"250 g", "500 g", "1 kg"};
    }
    void weightGrid()
    {
        QFETCH(QString, set);
        const PickerVariants variants = pickerSet(set);
        QFETCH(int, columns);
        QFETCH(QStringList, cards);
        const auto outcome = open(variants);
        auto *picker = shown<WeightVariantPicker>();
        QVERIFY(picker);
        QCOMPARE(picker->columns(), columns);
        QStringList texts;
        for (const WeightVariantCard *card : picker->cards())
            texts << card->text();
        QCOMPARE(texts, cards);
        QVERIFY(m_window->rect().contains(picker->geometry()));
        QVERIFY(picker->width() <= 440);
        // Cards of one row share its width; every card lies within the dialog.
        for (const WeightVariantCard *card : picker->cards())
            QVERIFY(picker->rect().contains(QRect(card->mapTo(picker, QPoint(0, 0)), card->size())));
        // In the weight grid a tap on a card is already the answer; no add button follows.
        picker->cards().last()->click();
        QTRY_VERIFY(outcome->ended);
        QCOMPARE(outcome->variant->id(), variants.last().id());
    }

    void everyWayOutGivesNothing_data()
    {
        QTest::addColumn<bool>("weightForm");
        QTest::addColumn<QString>("how");
        // Two forms by four ways out make eight rows, named like "weight grid: escape".
        for (const bool weight : {true, false}) {
            const char *form = weight ? "weight grid" : "colour and size";
            for (const char *how : {"cancel", "close", "escape", "beside"})
                QTest::addRow("%s: %s", form, how) << weight << QString::fromLatin1(how);
        }
    }
    void everyWayOutGivesNothing()
    {
        QFETCH(bool, weightForm);
        QFETCH(QString, how);
        const auto outcome = open(pickerSet(weightForm ? QStringLiteral("one option") : QStringLiteral("shirts")));
        // Found by the common base class, so exactly one of the two casts below is expected to
        // succeed, and it tells which form's buttons to click.
        auto *frame = shown<VariantPickerFrame>();
        QVERIFY(frame);
        auto *weight = qobject_cast<WeightVariantPicker *>(frame);
        auto *colour = qobject_cast<ColorSizeVariantPicker *>(frame);
        // Escape and the click beside go to the overlay and not to the frame. The last branch
        // stands for "beside": the point 4, 4 lies in the overlay's corner, outside the dialog.
        if (how == QLatin1String("cancel"))
            (weight ? weight->cancelButton() : colour->cancelButton())->click();
        else if (how == QLatin1String("close"))
            (weight ? weight->closeButton() : colour->closeButton())->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(PosOverlay::of(frame), Qt::Key_Escape);
        else
            QTest::mouseClick(PosOverlay::of(frame), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(outcome->ended);
        QVERIFY(!outcome->variant);
        QTRY_VERIFY(!shown<VariantPickerFrame>());
    }

    // Calls the coroutine directly, since open() would pass the test window. With a null host the
    // question must end by itself, as nobody could answer it.
    void noContextGivesNothing()
    {
        auto outcome = std::make_shared<PickerOutcome>();
        posRunDetached(pickerAwait(outcome, nullptr, pickerShirts()), QStringLiteral("picker test: "));
        QTRY_VERIFY(outcome->ended);
        QVERIFY(!outcome->variant);
    }

    // Destroys the window under the waiting coroutine, which must still finish instead of hanging.
    // The reset in cleanup() then meets an empty pointer and does nothing.
    void windowGoneGivesNothing()
    {
        const auto outcome = open(pickerShirts());
        QVERIFY(shown<ColorSizeVariantPicker>());
        m_window.reset();
        QTRY_VERIFY(outcome->ended);
        QVERIFY(!outcome->variant);
    }
};

POS_TEST(TestItemVariantPickerDialog)
#include "test_item_variant_picker_dialog.moc"
