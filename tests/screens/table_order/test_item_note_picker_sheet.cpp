// The item note picker: seeding from the current note, composing, and the sheet's buttons.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/widget_test_env.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Checks how a note splits into ticked presets and free text and how the two join back, first
// through the sheet's static functions, then through mouse clicks on an open sheet. For the
// clicks, NoteSheetRig starts a coroutine that awaits the sheet and stores its result. A test
// clicks a button, waits until that result has arrived and only then compares it. The expected
// values fix the order of the parts as well as their text.
const QString kNoSugar = QStringLiteral("بدون سكر");
const QString kSpicy = QStringLiteral("حار");
const QString kNoOnion = QStringLiteral("بدون بصل");

class NoteSheetRig
{
public:
    NoteSheetRig(const QString &note, const QStringList &presets)
        : window(posTestWindow(1366, 768))
    {
        // The lambda captures nothing and takes all it needs as parameters, because the closure
        // dies with this constructor while the coroutine is still suspended. Parameters are kept
        // in the coroutine's own frame, so the note and the presets go in by value.
        auto run = [](NoteSheetRig *rig, QWidget *context, QString n, QStringList p) -> QCoro::Task<void> {
            std::optional<QString> r = co_await ItemNotePickerSheet::show(context, n, QStringLiteral("Tea"), p);
            rig->answer = std::move(r);
        };
        running.emplace(run(this, window.get(), note, presets));
        // The task starts running at once and returns here at its first suspension, so the sheet
        // can already be looked up. Tests may still see null.
        sheet = window->findChild<ItemNotePickerSheet *>();
    }
    ~NoteSheetRig()
    {
        // The window goes first, while the rig is still alive, because the coroutine writes its
        // answer into the rig. The wait then gives it time to finish; after a normal close it
        // returns at once.
        window.reset();
        QTest::qWaitFor([this] { return answer.has_value(); }, 5000);
    }
    bool waitClosed() { return QTest::qWaitFor([this] { return answer.has_value(); }, 5000); }

    WidgetTestEnv env;
    std::unique_ptr<QWidget> window;
    ItemNotePickerSheet *sheet = nullptr;
    // The outer optional tells whether the sheet has closed, the inner one whether it gave a note.
    // A dismissed sheet is thus an engaged outer value holding nothing.
    std::optional<std::optional<QString>> answer;
    std::optional<QCoro::Task<void>> running;
};

} // namespace

class TestItemNotePickerSheet : public QObject
{
    Q_OBJECT

private slots:
    void seed_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("freeText");
        QTest::newRow("empty") << "  " << QStringList() << "";
        // The selection follows the order in the note, spicy before no sugar, although the preset
        // list in seed() has them the other way round.
        QTest::newRow("two presets and a word, Arabic commas")
            << (kSpicy + QStringLiteral("، ") + QStringLiteral("extra lemon") + QStringLiteral("، ") + kNoSugar)
            << QStringList{kSpicy, kNoSugar} << "extra lemon";
        QTest::newRow("plain commas") << (kNoSugar + QStringLiteral(",word,") + kSpicy) << QStringList{kNoSugar, kSpicy}
                                      << "word";
        QTest::newRow("matches after trimming") << (QStringLiteral("  ") + kSpicy + QStringLiteral("  ,x"))
                                                << QStringList{kSpicy} << "x";
        QTest::newRow("a repeated preset once") << (kSpicy + QStringLiteral("،") + kSpicy) << QStringList{kSpicy} << "";
        // Splitting leaves no part with text in it, so the trimmed note itself becomes the free
        // text.
        QTest::newRow("only commas stays whole") << " ,،, " << QStringList() << ",،,";
        // Free parts are joined again with the Arabic comma, so the plain one in the input does
        // not survive.
        QTest::newRow("no presets in it") << "a, b" << QStringList() << QStringLiteral("a، b");
    }
    void seed()
    {
        QFETCH(QString, note);
        QFETCH(QStringList, selected);
        QFETCH(QString, freeText);
        const auto s = ItemNotePickerSheet::seedFromInitial(note, {kNoSugar, kSpicy, kNoOnion});
        QCOMPARE(s.selected, selected);
        QCOMPARE(s.freeText, freeText);
    }

    void buildNote_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList() << "  " << "";
        QTest::newRow("presets then text") << QStringList{kSpicy, kNoSugar} << " lemon "
                                           << (kSpicy + QStringLiteral("، ") + kNoSugar + QStringLiteral("، lemon"));
        // Unlike seeding, building does not split the text: the plain comma stays as typed.
        QTest::newRow("text with commas stays one piece") << QStringList() << "a, b" << "a, b";
    }
    void buildNote()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, freeText);
        QFETCH(QString, expected);
        QCOMPARE(ItemNotePickerSheet::buildNote(selected, freeText), expected);
    }

    void unchangedConfirm_givesTheSamePartsPresetsFirst()
    {
        // The chips stand in the order of the preset list, while the note has spicy first. The
        // answer keeps the note's order for the presets and moves lemon behind both.
        NoteSheetRig rig(kSpicy + QStringLiteral("، lemon، ") + kNoSugar, {kNoSugar, kSpicy, kNoOnion});
        QVERIFY(rig.sheet);
        QCOMPARE(rig.sheet->chips().at(0)->isChecked(), true);
        QCOMPARE(rig.sheet->chips().at(1)->isChecked(), true);
        QCOMPARE(rig.sheet->chips().at(2)->isChecked(), false);
        QCOMPARE(rig.sheet->freeTextField()->toPlainText(), QStringLiteral("lemon"));
        QTest::mouseClick(rig.sheet->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(rig.answer->value_or(QStringLiteral("none")), kSpicy + QStringLiteral("، ") + kNoSugar + QStringLiteral("، lemon"));
    }

    void retickingMovesToTheEnd()
    {
        NoteSheetRig rig(kSpicy + QStringLiteral("،") + kNoSugar, {kNoSugar, kSpicy});
        // Chip 1 is spicy, which the note puts first. Unticking leaves only no sugar, and ticking
        // again appends spicy, so the result is no sugar, then spicy.
        QTest::mouseClick(rig.sheet->chips().at(1), Qt::LeftButton);
        QVERIFY(!rig.sheet->chips().at(1)->isChecked());
        QTest::mouseClick(rig.sheet->chips().at(1), Qt::LeftButton);
        QTest::mouseClick(rig.sheet->confirmButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(rig.answer->value_or(QString()), kNoSugar + QStringLiteral("، ") + kSpicy);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("hasAnswer");
        QTest::newRow("none clears") << "none" << true;
        QTest::newRow("close keeps") << "close" << false;
        QTest::newRow("beside keeps") << "beside" << false;
    }
    void buttons()
    {
        QFETCH(QString, how);
        QFETCH(bool, hasAnswer);
        NoteSheetRig rig(kSpicy, {kSpicy});
        if (how == QLatin1String("none"))
            QTest::mouseClick(rig.sheet->noneButton(), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            QTest::mouseClick(rig.sheet->frame()->closeButton(), Qt::LeftButton);
        else
            QTest::mouseClick(PosOverlay::of(rig.sheet), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(rig.waitClosed());
        // Both clearing and keeping close the sheet; only the inner optional tells them apart.
        // Clearing answers with an empty string, keeping with no value.
        QCOMPARE(rig.answer->has_value(), hasAnswer);
        if (hasAnswer)
            QCOMPARE(**rig.answer, QString());
    }
};

POS_TEST(TestItemNotePickerSheet)
#include "test_item_note_picker_sheet.moc"
