/*
 * Exercises a typed date field by itself and the period filter bar that contains two of them, with
 * the clock fixed so that range limits do not depend on the day of the run. Small rigs build each
 * widget in a test window; a signal spy or a BarCalls record collects what the widget reports. The
 * tests feed values or a whole set of inputs in, act by keys, focus or mouse, then compare the
 * reports with the text, errors, visibility and geometry on screen. The bar does not change its
 * own inputs: a test alters them and passes them back with setInputs.
 */
#include "screens/settings/pos_date_input_field.h"
#include "screens/settings/pos_period_filter_bar.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The upper limit for dates in these tests, and the day on which the bar's default range ends.
const QDate periodToday(2025, 6, 15);

// Handed to the widgets as their source of the current day, in place of the system clock.
QDate periodClock()
{
    return periodToday;
}

// A date field in a shown window, beside a plain label and a button to tap away to.
struct DateRig
{
    // Owns the field, the label and the button as their parent; the plain pointers below are valid
    // as long as the window lives.
    std::unique_ptr<QWidget> window;
    PosDateInputField *field = nullptr;
    QLabel *outside = nullptr;
    QPushButton *other = nullptr;
    // Declared last and so destroyed first, before the window deletes the field the spy listens
    // to.
    std::unique_ptr<QSignalSpy> spy;
};

// Builds the rig with the field at `value`. The spy is attached after construction and counts what
// the field reports from then on.
DateRig periodDateRig(const QDate &value)
{
    DateRig rig;
    rig.window = posTestWindow(500, 400);
    auto *column = new QVBoxLayout(rig.window.get());
    rig.field = new PosDateInputField(QStringLiteral("From"), value, true, rig.window.get(), periodClock);
    rig.outside = new QLabel(QStringLiteral("elsewhere"), rig.window.get());
    // Gives the label a real area to hit when a test clicks on it.
    rig.outside->setMinimumHeight(60);
    rig.other = new QPushButton(QStringLiteral("other"), rig.window.get());
    column->addWidget(rig.field);
    column->addWidget(rig.outside);
    column->addWidget(rig.other);
    column->addStretch(1);
    // Shown explicitly, since Qt does not at once show a child added to a window that is already
    // visible.
    rig.field->show();
    rig.outside->show();
    rig.other->show();
    rig.spy = std::make_unique<QSignalSpy>(rig.field, &PosDateInputField::committed);
    return rig;
}

// As the screen does: the committed day comes back as the value on a later turn.
void periodTakeCommits(PosDateInputField *field)
{
    // Queued, so setValue runs from the event loop after the commit has finished, not inside the
    // signal. A test has to process events before the value arrives.
    QObject::connect(field, &PosDateInputField::committed, field, &PosDateInputField::setValue, Qt::QueuedConnection);
}

// Replaces the text by key events, without committing. The field's own input filter applies:
// typing "x" removes the old text and leaves the field empty.
void periodRetype(PosDateInputField *field, const QString &text)
{
    QLineEdit *edit = field->lineEdit();
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

PosRegisterInfo periodRegister(qint64 id, const QString &name, const QString &code, qint64 sort = 0)
{
    return PosRegisterInfo(id, name, code, std::nullopt, sort);
}

// Calls of every action of the bar, by name.
struct BarCalls
{
    // Names keep the order of the calls across all actions, so one comparison shows both which
    // actions ran and that no other did.
    QStringList names;
    // An empty optional here means that all registers were chosen.
    QList<std::optional<qint64>> registers;
    // Takes the days of both fields; the entry in `names` tells whether one was a "from" or a
    // "to".
    QList<QDate> dates;
};

// Default inputs in range mode, from 1 to 15 June 2025, with all callbacks recording into `calls`.
// They keep the raw pointer, so the record must outlive the bar; the tests declare it before the
// rig for that reason.
PosPeriodFilterInputs periodInputs(BarCalls *calls)
{
    PosPeriodFilterInputs in;
    in.shiftMode = false;
    in.rangeFrom = QDate(2025, 6, 1);
    in.rangeTo = periodToday;
    in.periodLabel = QStringLiteral("From 01-06-2025 to 15-06-2025");
    in.onShiftMode = [calls] { calls->names << QStringLiteral("shift"); };
    in.onRangeMode = [calls] { calls->names << QStringLiteral("range"); };
    in.onRangeFromChanged = [calls](QDate d) {
        calls->names << QStringLiteral("from");
        calls->dates << d;
    };
    in.onRangeToChanged = [calls](QDate d) {
        calls->names << QStringLiteral("to");
        calls->dates << d;
    };
    in.onToday = [calls] { calls->names << QStringLiteral("today"); };
    in.onShow = [calls] { calls->names << QStringLiteral("show"); };
    in.showRegisterFilter = true;
    // The three registers cover the ways a chip gets its label: "Main" has both name and code, the
    // second has no name and shows "R2", and "Bar" has no code.
    in.registers = {periodRegister(1, QStringLiteral("Main"), QStringLiteral("R1")),
                    periodRegister(2, QString(), QStringLiteral("R2")),
                    periodRegister(3, QStringLiteral("Bar"), QString())};
    in.onRegisterChanged = [calls](std::optional<qint64> id) {
        calls->names << QStringLiteral("register");
        calls->registers << id;
    };
    return in;
}

// The window owns the bar, so the rig must stay alive while the bar is used.
struct BarRig
{
    std::unique_ptr<QWidget> window;
    PosPeriodFilterBar *bar = nullptr;
};

BarRig periodBarRig(const PosPeriodFilterInputs &in, int width)
{
    BarRig rig;
    rig.window = posTestWindow(width, 900);
    auto *column = new QVBoxLayout(rig.window.get());
    // Without margins the bar is as wide as the window, which lets a test ask for 759 or 760
    // pixels exactly.
    column->setContentsMargins(0, 0, 0, 0);
    rig.bar = new PosPeriodFilterBar(in, rig.window.get(), periodClock);
    column->addWidget(rig.bar);
    column->addStretch(1);
    rig.bar->show();
    // Lets pending events run, so the layout is done before a test reads sizes or clicks.
    QTest::qWait(0);
    return rig;
}

// The widget's rectangle in window coordinates. Widgets with different parents can then be
// compared, which their own geometry() would not allow.
QRect periodBox(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

} // namespace

class TestPeriodFilter : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // The language is set once here, as no test in this class changes it.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // What a commit of typed text does: the date it reports (none when nothing), the text left in
    // the field and the error under it.
    void commitOfTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        // An invalid date means that no report is expected.
        QTest::addColumn<QDate>("reported");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        const QString none;
        const QString badFormat = QStringLiteral("Enter date as 01-01-2026");
        const QString outOfRange = QStringLiteral("Date is out of allowed range");
        QTest::newRow("day-month-year") << "1-2-2024" << QDate(2024, 2, 1) << "01-02-2024" << none;
        QTest::newRow("year/month/day") << "2024/2/1" << QDate(2024, 2, 1) << "01-02-2024" << none;
        QTest::newRow("year.month.day") << "2024.02.01" << QDate(2024, 2, 1) << "01-02-2024" << none;
        // The rows from here on with an invalid date and an error show 10-03-2024, the starting
        // value: rejected text is put back to the last value, and the error tells why.
        QTest::newRow("no such day") << "31-02-2024" << QDate() << "10-03-2024" << badFormat;
        QTest::newRow("empty") << "" << QDate() << "10-03-2024" << badFormat;
        QTest::newRow("before 2020") << "31-12-2019" << QDate() << "10-03-2024" << outOfRange;
        // Both ends of the range belong to it: 01-01-2020 and today are accepted, while the day
        // before the first and the day after the second are refused.
        QTest::newRow("first day allowed") << "01-01-2020" << QDate(2020, 1, 1) << "01-01-2020" << none;
        QTest::newRow("today") << "15-06-2025" << periodToday << "15-06-2025" << none;
        QTest::newRow("tomorrow") << "16-06-2025" << QDate() << "10-03-2024" << outOfRange;
        // The day shown, typed in another form: no report, the text written the usual way.
        QTest::newRow("same day") << "2024-03-10" << QDate() << "10-03-2024" << none;
    }
    void commitOfTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, reported);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        // The starting value matters to the table: it is the text that refused input falls back
        // to, and the day of the "same day" row.
        DateRig rig = periodDateRig(QDate(2024, 3, 10));
        periodRetype(rig.field, typed);
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_Return);
        QCOMPARE(rig.spy->count(), reported.isValid() ? 1 : 0);
        // Read only when a report is expected, since the spy has no entry 0 otherwise.
        if (reported.isValid())
            QCOMPARE(rig.spy->at(0).at(0).toDate(), reported);
        QCOMPARE(rig.field->lineEdit()->text(), shown);
        QCOMPARE(rig.field->errorText(), error);
        // The label under the field must agree with errorText(); an empty error hides it.
        QCOMPARE(rig.field->findChild<QWidget *>(QStringLiteral("error"))->isVisible(), !error.isEmpty());
        // Editing again clears the error at once.
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(rig.field->errorText(), QString());
    }

    // Letters and an eleventh character never get in, typed or pasted.
    void onlyDateCharactersUpToTen()
    {
        DateRig rig = periodDateRig(QDate(2024, 3, 10));
        periodRetype(rig.field, QStringLiteral("1a-2b/2024.x99"));
        // Of "1a-2b/2024.x99" the letters a, b and x are dropped. What stays, "1-2/2024.9", is ten
        // characters long, so the last 9 is the eleventh and is refused too. The result need not
        // be a date: that is judged at the commit.
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("1-2/2024.9"));
        // The field is full, so even an allowed character has no effect.
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_5);
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("1-2/2024.9"));
        rig.field->lineEdit()->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("0a-02-2024"));
        // A paste with a letter in it is refused as a whole and not filtered, so the selected old
        // text stays.
        rig.field->lineEdit()->paste();
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("1-2/2024.9"));
        // A longer paste keeps its first ten characters.
        QApplication::clipboard()->setText(QStringLiteral("01-02-20245"));
        // The old text is still selected after the refused paste, so this one replaces it.
        rig.field->lineEdit()->paste();
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("01-02-2024"));
    }

    // Enter, the end of the edit by focus and a tap outside each commit once; one after the other
    // they still report the date once.
    void eachEndCommitsOnce_data()
    {
        // The ways of ending the edit, carried out in this order on the same typed text.
        QTest::addColumn<QStringList>("ends");
        // The owner takes the reported day back as the value (on a later turn), as the screen does.
        QTest::addColumn<bool>("ownerTakesIt");
        QTest::newRow("enter") << QStringList{"enter"} << false;
        QTest::newRow("focus to another control") << QStringList{"focus"} << false;
        QTest::newRow("tap on a label") << QStringList{"tap"} << false;
        // The owner does not take the day back here, so the field's value is still the old one
        // when focus leaves. The field must remember what it reported, or it would report the same
        // day again.
        QTest::newRow("enter then focus") << QStringList{"enter", "focus"} << false;
        QTest::newRow("tap then focus") << QStringList{"tap", "focus"} << false;
        // With the value taken back between the two, the second Enter finds the text equal to the
        // value and has nothing to report.
        QTest::newRow("enter twice") << QStringList{"enter", "enter"} << true;
    }
    void eachEndCommitsOnce()
    {
        QFETCH(QStringList, ends);
        QFETCH(bool, ownerTakesIt);
        DateRig rig = periodDateRig(QDate(2024, 3, 10));
        // Connected before typing, so the first commit is already answered.
        if (ownerTakesIt)
            periodTakeCommits(rig.field);
        periodRetype(rig.field, QStringLiteral("1-2-2024"));
        // A QLabel takes no focus when clicked, so "tap" checks that the field notices a press
        // outside by itself, apart from losing focus.
        for (const QString &end : ends) {
            // Delivers the queued setValue from the previous end before the next one starts.
            QCoreApplication::processEvents();
            if (end == QLatin1String("enter"))
                QTest::keyClick(rig.field->lineEdit(), Qt::Key_Return);
            else if (end == QLatin1String("focus"))
                rig.other->setFocus(Qt::TabFocusReason);
            else
                QTest::mouseClick(rig.outside, Qt::LeftButton);
        }
        // One report however many ends there were, with the typed "1-2-2024" rewritten as
        // 01-02-2024.
        QCOMPARE(rig.spy->count(), 1);
        QCOMPARE(rig.spy->at(0).at(0).toDate(), QDate(2024, 2, 1));
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("01-02-2024"));
    }

    // A new value from outside: the same day changes nothing, a text that already shows it keeps
    // its error, any other text follows and the error goes.
    void newValueFromOutside()
    {
        DateRig rig = periodDateRig(QDate(2024, 3, 10));
        // Typed but not committed, so the text differs from the value when the same day is set
        // again.
        periodRetype(rig.field, QStringLiteral("99"));
        rig.field->setValue(QDate(2024, 3, 10));
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("99"));

        // "99" is no date: the error appears and the text returns to 10-03-2024.
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_Return);
        QVERIFY(!rig.field->errorText().isEmpty());
        periodRetype(rig.field, QStringLiteral("11-03-2024"));
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_Return);
        // This day is reported, but nothing in this test hands it back, so the field's value is
        // still 10 March.
        QCOMPARE(rig.spy->count(), 1);
        periodRetype(rig.field, QStringLiteral("x"));
        QTest::keyClick(rig.field->lineEdit(), Qt::Key_Return);
        QVERIFY(!rig.field->errorText().isEmpty());
        // The text falls back to the value, 10 March, not to 11 March, which was reported but not
        // taken over by an owner.
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("10-03-2024"));
        // The parent took the committed day meanwhile? Here it did not: the value shown moves on to
        // a day the text already shows, and the error stays.
        rig.field->setValue(QDate(2024, 3, 10));
        QVERIFY(!rig.field->errorText().isEmpty());
        // A day that differs from both the value and the text replaces the text and clears the
        // error.
        rig.field->setValue(QDate(2024, 5, 5));
        QCOMPARE(rig.field->lineEdit()->text(), QStringLiteral("05-05-2024"));
        QCOMPARE(rig.field->errorText(), QString());
    }

    // The register area: the chips for all and each register, what each shows and says, and which
    // one is chosen.
    void registerChips_data()
    {
        QTest::addColumn<bool>("allowAll");
        QTest::addColumn<qint64>("selected"); // -1: all registers
        QTest::addColumn<QStringList>("labels");
        // Position in the chip list, not a register id. With the "All" chip in front, register 2
        // is at index 2; without it, index 2 is register 3.
        QTest::addColumn<int>("selectedIndex"); // -1: none
        QTest::newRow("all offered, all chosen") << true << qint64(-1)
                                                 << QStringList{"All", "Main", "R2", "Bar"} << 0;
        QTest::newRow("all offered, one chosen") << true << qint64(2)
                                                 << QStringList{"All", "Main", "R2", "Bar"} << 2;
        QTest::newRow("all not offered, none chosen") << false << qint64(-1)
                                                      << QStringList{"Main", "R2", "Bar"} << -1;
        QTest::newRow("all not offered, one chosen") << false << qint64(3)
                                                     << QStringList{"Main", "R2", "Bar"} << 2;
    }
    void registerChips()
    {
        QFETCH(bool, allowAll);
        QFETCH(qint64, selected);
        QFETCH(QStringList, labels);
        QFETCH(int, selectedIndex);
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        in.allowAllRegisters = allowAll;
        // Turns the table's -1 into the empty optional that the bar uses for all registers.
        in.selectedRegisterId = selected < 0 ? std::nullopt : std::optional<qint64>(selected);
        BarRig rig = periodBarRig(in, 900);
        QVERIFY(rig.bar->registerArea()->isVisible());
        QVERIFY(!rig.bar->lockedCard()->isVisible());
        const QList<PosStyledButton *> chips = rig.bar->registerChips();
        QStringList shown;
        for (int i = 0; i < chips.size(); ++i) {
            shown << chips.at(i)->text();
            // Compared for each chip, so a second chip marked by mistake fails too, and -1
            // requires that none is marked.
            QCOMPARE(PosPeriodFilterBar::isChipSelected(chips.at(i)), i == selectedIndex);
            // Keeps the chips at least 44 pixels high, large enough to tap.
            QVERIFY(chips.at(i)->height() >= 44);
        }
        QCOMPARE(shown, labels);
        // Tooltips: the code, else the name; all registers spelled out.
        if (allowAll)
            QCOMPARE(chips.first()->toolTip(), QStringLiteral("All registers (combined)"));
        QCOMPARE(chips.last()->toolTip(), QStringLiteral("Bar"));
        // Counted from the end, because the "All" chip shifts the indexes from the front. For
        // "Main" this is index 1 of four chips or index 0 of three.
        QCOMPARE(chips.at(chips.size() - 3)->toolTip(), QStringLiteral("R1"));

        // Second from the end is the register shown as "R2" in both cases, so the id reported must
        // be 2.
        QTest::mouseClick(chips.at(chips.size() - 2), Qt::LeftButton);
        QCOMPARE(calls.registers, (QList<std::optional<qint64>>{2}));
        if (allowAll) {
            QTest::mouseClick(chips.first(), Qt::LeftButton);
            // Choosing all registers is reported as an empty optional, not as an id.
            QCOMPARE(calls.registers.last(), std::optional<qint64>());
        }
        // While loading the chips take no taps.
        in.loading = true;
        // After new inputs the chips are asked for again below, since the bar may have rebuilt
        // them.
        rig.bar->setInputs(in);
        const qsizetype before = calls.registers.size();
        QTest::mouseClick(rig.bar->registerChips().last(), Qt::LeftButton);
        QCOMPARE(calls.registers.size(), before);
        POS_VERIFY_PLAIN_TEXT(rig.bar);
    }

    // A register name cut beyond 160 pixels.
    void longRegisterNameIsCut()
    {
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        in.registers = {periodRegister(1, QStringLiteral("The very long name of the register by the terrace door"),
                                       QStringLiteral("R1"))};
        BarRig rig = periodBarRig(in, 900);
        // The long name belongs to the single register, whose chip comes last whether or not one
        // for all registers precedes it.
        PosStyledButton *chip = rig.bar->registerChips().last();
        // With a label limit of 160 pixels the bound is 160 + 28 + 18 + 8 = 214.
        QVERIFY(chip->width() <= int(PosPeriodFilterBar::chipLabelMaxWidth) + 2 * 14 + 18 + 8);
        // The size hint asks for the full width, so a smaller width shows that the limit took
        // effect and the name was not simply short enough.
        QVERIFY(chip->width() < chip->sizeHint().width());
    }

    // The fixed card of a locked filter names the register, all registers, or only its caption
    // when the register is unknown.
    void lockedCardName_data()
    {
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << qint64(-1) << QStringLiteral("All registers (combined)");
        QTest::newRow("known") << qint64(3) << QStringLiteral("Bar");
        // No register has the id 9, as when the chosen one is missing from the list.
        QTest::newRow("unknown") << qint64(9) << QStringLiteral("POS register");
    }
    void lockedCardName()
    {
        QFETCH(qint64, selected);
        QFETCH(QString, name);
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        in.registerFilterLocked = true;
        // Even when choosing all registers is not offered, a locked filter with no register
        // selected names them all.
        in.allowAllRegisters = false;
        in.selectedRegisterId = selected < 0 ? std::nullopt : std::optional<qint64>(selected);
        BarRig rig = periodBarRig(in, 900);
        QVERIFY(rig.bar->lockedCard()->isVisible());
        QCOMPARE(rig.bar->lockedName()->text(), name);
        for (PosStyledButton *chip : rig.bar->registerChips())
            QVERIFY(!chip->isVisible());
        // The card only informs: a click on it must not reach any action.
        QTest::mouseClick(rig.bar->lockedCard(), Qt::LeftButton);
        QVERIFY(calls.names.isEmpty());
    }

    // Narrow below 760 pixels of the bar's own width: options and days one under the other; from
    // 760 side by side. The locked card stands above either way.
    void narrowAndWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // 759 and 760 stand on the two sides of the limit, so a shift by one pixel in the
        // comparison fails one of the rows.
        QTest::newRow("759") << 759 << true;
        QTest::newRow("760") << 760 << false;
        QTest::newRow("phone") << 420 << true;
    }
    void narrowAndWide()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        in.registerFilterLocked = true;
        in.selectedRegisterId = 1;
        BarRig rig = periodBarRig(in, width);
        // Makes sure that the bar got the width asked for; otherwise the rows at the limit would
        // test some other width.
        QCOMPARE(rig.bar->width(), width);
        QCOMPARE(rig.bar->isNarrow(), narrow);
        const QRect shift = periodBox(rig.bar->shiftOption());
        const QRect range = periodBox(rig.bar->rangeOption());
        const QRect from = periodBox(rig.bar->fromField());
        const QRect to = periodBox(rig.bar->toField());
        const QRect today = periodBox(rig.bar->todayButton());
        const QRect show = periodBox(rig.bar->showButton());
        const QRect card = periodBox(rig.bar->lockedCard());
        QVERIFY(card.bottom() < shift.top());
        if (narrow) {
            // QRect::bottom() is top + height - 1, the last row of pixels inside the box.
            QVERIFY(range.top() >= shift.bottom());
            QCOMPARE(range.width(), shift.width());
            QVERIFY(to.top() > from.bottom());
            QVERIFY(today.top() > to.bottom());
            QCOMPARE(today.top(), show.top());
            // One pixel of difference is allowed, because an odd width cannot be split into two
            // equal halves.
            QVERIFY(qAbs(today.width() - show.width()) <= 1);
        } else {
            QCOMPARE(range.top(), shift.top());
            QVERIFY(qAbs(range.width() - shift.width()) <= 1);
            QCOMPARE(to.top(), from.top());
            QVERIFY(qAbs(to.width() - from.width()) <= 1);
            QCOMPARE(today.top(), show.top());
            // Today starts below the top of the From field and ends at most 8 pixels under its
            // bottom, so it lines up with the lower part of the field.
            QVERIFY(today.top() > from.top() && today.bottom() <= from.bottom() + 8);
            // The right edge of Show stays inside the bar, so the row of controls is not cut off.
            QVERIFY(show.right() < rig.bar->width());
        }
        for (QWidget *w : QList<QWidget *>{rig.bar->shiftOption(), rig.bar->todayButton(), rig.bar->showButton()})
            QVERIFY(w->height() >= 44);
    }

    // Shift mode shows no days and no Today or Show, and still the period; an empty period shows
    // no box. Both options always call their action, the chosen one too.
    void modesAndPeriod()
    {
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        in.shiftMode = true;
        // The tags must appear as written, which the plain-text format checked below ensures.
        in.periodLabel = QStringLiteral("<b>Shift</b> 08:00");
        BarRig rig = periodBarRig(in, 900);
        QVERIFY(!rig.bar->rangeArea()->isVisible());
        QVERIFY(rig.bar->periodBox()->isVisible());
        QCOMPARE(rig.bar->periodLabelView()->text(), in.periodLabel);
        QCOMPARE(rig.bar->periodLabelView()->textFormat(), Qt::PlainText);
        // The inputs stay in shift mode after this, because the test does not act on the calls.
        // This is therefore a click on the option already chosen.
        QTest::mouseClick(rig.bar->shiftOption(), Qt::LeftButton);
        QTest::mouseClick(rig.bar->rangeOption(), Qt::LeftButton);
        in.loading = true;
        rig.bar->setInputs(in);
        // Loading blocks the chips and the buttons, but not the choice of mode: this click is the
        // third call recorded.
        QTest::mouseClick(rig.bar->shiftOption(), Qt::LeftButton);
        QCOMPARE(calls.names, (QStringList{"shift", "range", "shift"}));

        in.periodLabel.clear();
        rig.bar->setInputs(in);
        QVERIFY(!rig.bar->periodBox()->isVisible());
    }

    // In range mode the days report to their actions; while loading the fields are disabled, the
    // buttons do nothing and Show turns into a ring. A date being typed survives new inputs.
    void rangeControls()
    {
        BarCalls calls;
        PosPeriodFilterInputs in = periodInputs(&calls);
        BarRig rig = periodBarRig(in, 900);
        PosDateInputField *from = rig.bar->fromField();
        QVERIFY(rig.bar->rangeArea()->isVisible());
        QCOMPARE(from->lineEdit()->text(), QStringLiteral("01-06-2025"));
        QCOMPARE(rig.bar->toField()->lineEdit()->text(), QStringLiteral("15-06-2025"));

        periodRetype(from, QStringLiteral("3-6-2025"));
        // The inputs still carry 1 June, the day the field already has as its value, so they must
        // not overwrite the unfinished text.
        rig.bar->setInputs(in);
        // The field has to be the same object; a new one would lose the text being typed, the
        // cursor and the focus.
        QCOMPARE(rig.bar->fromField(), from);
        QCOMPARE(from->lineEdit()->text(), QStringLiteral("3-6-2025"));
        QTest::keyClick(from->lineEdit(), Qt::Key_Return);
        QTest::mouseClick(rig.bar->todayButton(), Qt::LeftButton);
        QTest::mouseClick(rig.bar->showButton(), Qt::LeftButton);
        // A single "from": the clicks on Today and Show come after Enter has committed the date
        // and must not make the field report it again.
        QCOMPARE(calls.names, (QStringList{"from", "today", "show"}));
        QCOMPARE(calls.dates, (QList<QDate>{QDate(2025, 6, 3)}));

        in.loading = true;
        rig.bar->setInputs(in);
        QVERIFY(!from->lineEdit()->isEnabled());
        QVERIFY(!rig.bar->toField()->lineEdit()->isEnabled());
        QVERIFY(rig.bar->showRing()->isVisible());
        // The caption is emptied while the ring is shown and comes back when loading ends.
        QVERIFY(rig.bar->showButton()->text().isEmpty());
        QTest::mouseClick(rig.bar->todayButton(), Qt::LeftButton);
        QTest::mouseClick(rig.bar->showButton(), Qt::LeftButton);
        // Still the three calls from before, so neither click during loading got through.
        QCOMPARE(calls.names.size(), 3);
        in.loading = false;
        rig.bar->setInputs(in);
        QVERIFY(!rig.bar->showRing()->isVisible());
        QCOMPARE(rig.bar->showButton()->text(), QStringLiteral("Show"));
    }
};

POS_TEST(TestPeriodFilter)

#include "test_period_filter.moc"
