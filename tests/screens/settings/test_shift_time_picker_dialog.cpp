/*
 * Drives the shift time picker the way a page would, through its static pick24 call. The call
 * opens a dialog in an overlay of a shown page and hands back a task. The tests find that dialog
 * under the page, work its combo boxes and buttons, then run the task to its end and compare the
 * optional 24-hour text. Confirming gives the text, while cancel, Escape and the loss of the page
 * give nullopt. The locale environment lasts for the whole run and the page for one test, so the
 * dialog must be looked up after pick24 and before the page goes.
 */
#include "domain/services/shift_time_format.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/shift_time_picker_dialog.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Searched in the whole dialog frame: the title and the buttons are the frame's.
template<typename T>
T *shiftPickerChild(QWidget *dialog, const char *name)
{
    QWidget *frame = PosOverlay::of(dialog) ? PosOverlay::of(dialog)->content() : dialog;
    auto *w = frame->findChild<T *>(QString::fromLatin1(name));
    // Ends the whole run instead of failing one test: QVERIFY returns without a value, which a
    // function returning a pointer can't do. Callers may therefore use the result unchecked.
    if (!w)
        qFatal("missing child %s", name);
    return w;
}

} // namespace

class TestShiftTimePickerDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<QWidget> m_page;

    // The search goes through all descendants of the page, so it reaches a dialog nested in the
    // overlay. Gives null when there is no picker or the one found is hidden.
    ShiftTimePickerDialog *openDialog()
    {
        auto *dialog = m_page->findChild<ShiftTimePickerDialog *>();
        if (dialog && dialog->isVisible())
            return dialog;
        return nullptr;
    }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // Runs before every data row too, so a row never meets a picker left over from the one before.
    void init()
    {
        m_page = std::make_unique<QWidget>();
        m_page->resize(600, 500);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void cleanup() { m_page.reset(); }

    // The shown columns are what the dialog must display on opening from start; hour12, minute and
    // pm are what the test then picks, and expected is the text that must come back.
    void confirm_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("shownHour");
        QTest::addColumn<QString>("shownMinute");
        QTest::addColumn<bool>("shownPm");
        QTest::addColumn<int>("hour12");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<QString>("expected");
        // This row and the next differ only in the half of the day: 12 PM stays hour 12, 12 AM
        // becomes hour 00.
        QTest::newRow("12:30 PM") << "00:30" << "12" << "30" << false << 12 << 30 << true << "12:30";
        QTest::newRow("12:30 AM") << "00:30" << "12" << "30" << false << 12 << 30 << false << "00:30";
        QTest::newRow("7 PM") << "08:15" << "8" << "15" << false << 7 << 0 << true << "19:00";
        QTest::newRow("afternoon to morning") << "13:05" << "1" << "05" << true << 11 << 59 << false << "11:59";
        // Each part is brought down to its own limit, 25 to 23 and 75 to 59, so the dialog opens
        // at 11:59 PM.
        QTest::newRow("clamped start") << "25:75" << "11" << "59" << true << 11 << 59 << true << "23:59";
        // Text that is no time at all opens the dialog at midnight, shown as 12:00 AM.
        QTest::newRow("unreadable start") << "soon" << "12" << "00" << false << 12 << 0 << false << "00:00";
    }
    void confirm()
    {
        QFETCH(QString, start);
        QFETCH(int, hour12);
        QFETCH(int, minute);
        QFETCH(bool, pm);
        QFETCH(QString, expected);

        auto task = ShiftTimePickerDialog::pick24(m_page.get(), start, QStringLiteral("Pick time"));
        QVERIFY(!task.isReady()); // opened, not run modally
        ShiftTimePickerDialog *dialog = openDialog();
        QVERIFY(dialog);
        // In an overlay of the page's window, not a window of its own.
        QVERIFY(PosOverlay::of(dialog));
        QCOMPARE(dialog->window(), m_page.get());

        auto *hour = shiftPickerChild<QComboBox>(dialog, "hour");
        auto *minuteBox = shiftPickerChild<QComboBox>(dialog, "minute");
        auto *amButton = shiftPickerChild<QPushButton>(dialog, "am");
        auto *pmButton = shiftPickerChild<QPushButton>(dialog, "pm");
        auto *preview = shiftPickerChild<QLabel>(dialog, "preview");
        // QTEST reads the expected value from the named column of the current row, so the shown
        // columns need no QFETCH.
        QTEST(hour->currentText(), "shownHour");
        QTEST(minuteBox->currentText(), "shownMinute");
        QTEST(pmButton->isChecked(), "shownPm");
        QCOMPARE(amButton->isChecked(), !pmButton->isChecked());
        // The start goes through from24 and to24 first, since a row may hold text such as "soon"
        // that has to become a proper time before it is formatted.
        QCOMPARE(preview->text(), ShiftTimeFormat::to12Arabic(ShiftTimeFormat::to24(ShiftTimeFormat::from24(start)),
                                                              posL10n()));

        // Hours are found by text because the list begins at 1, which puts 12 at index 11. Minutes
        // begin at 00, so there the index is the minute itself.
        hour->setCurrentIndex(hour->findText(QString::number(hour12)));
        minuteBox->setCurrentIndex(minute);
        // In some rows this half is already checked; the click must then leave it checked.
        QTest::mouseClick(pm ? pmButton : amButton, Qt::LeftButton);
        QCOMPARE(pmButton->isChecked(), pm);
        QCOMPARE(preview->text(), ShiftTimeFormat::to12Arabic(expected, posL10n()));

        QTest::mouseClick(shiftPickerChild<QPushButton>(dialog, "confirm"), Qt::LeftButton);
        const std::optional<QString> chosen = runTask(std::move(task));
        QCOMPARE(chosen, std::optional<QString>(expected));
        // Retried with events running, because the dialog may outlive the end of the task for a
        // moment.
        QTRY_VERIFY(!m_page->findChild<ShiftTimePickerDialog *>());
    }

    void cancel_givesNone()
    {
        auto task = ShiftTimePickerDialog::pick24(m_page.get(), QStringLiteral("08:00"), QStringLiteral("t"));
        ShiftTimePickerDialog *dialog = openDialog();
        QVERIFY(dialog);
        // Index 2 is hour 3, so there is a changed choice for cancel to drop.
        shiftPickerChild<QComboBox>(dialog, "hour")->setCurrentIndex(2);
        QTest::mouseClick(shiftPickerChild<QPushButton>(dialog, "cancel"), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), std::nullopt);
    }

    void escape_givesNone()
    {
        auto task = ShiftTimePickerDialog::pick24(m_page.get(), QStringLiteral("08:00"), QStringLiteral("t"));
        ShiftTimePickerDialog *dialog = openDialog();
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(runTask(std::move(task)), std::nullopt);
    }

    // The page that opened the picker goes away: the wait ends with none instead of hanging.
    void parentDestroyed_givesNone()
    {
        auto task = ShiftTimePickerDialog::pick24(m_page.get(), QStringLiteral("08:00"), QStringLiteral("t"));
        QVERIFY(openDialog());
        // Destroyed while the task is still waiting; cleanup later resets an already empty
        // pointer.
        m_page.reset();
        QCOMPARE(runTask(std::move(task)), std::nullopt);
    }

    void texts_followTheInterfaceLanguage()
    {
        // An Arabic title under the English locale shows that the title is the caller's own text,
        // while the other captions come from the translations.
        auto task = ShiftTimePickerDialog::pick24(m_page.get(), QStringLiteral("08:00"), QStringLiteral("وقت البداية"));
        ShiftTimePickerDialog *dialog = openDialog();
        QVERIFY(dialog);
        const PosL10n &l10n = posL10n();
        QCOMPARE(shiftPickerChild<QLabel>(dialog, "title")->text(), QStringLiteral("وقت البداية"));
        QCOMPARE(shiftPickerChild<QLabel>(dialog, "title")->textFormat(), Qt::PlainText);
        QCOMPARE(shiftPickerChild<QPushButton>(dialog, "cancel")->text(), l10n.t(QStringLiteral("common.cancel")));
        QCOMPARE(shiftPickerChild<QPushButton>(dialog, "confirm")->text(), l10n.t(QStringLiteral("common.confirm")));
        QCOMPARE(shiftPickerChild<QPushButton>(dialog, "am")->text(), l10n.t(QStringLiteral("time.am")));
        QCOMPARE(shiftPickerChild<QPushButton>(dialog, "pm")->text(), l10n.t(QStringLiteral("time.pm")));
        const QStringList captions = [dialog] {
            QStringList texts;
            // The hour and minute captions are looked for by text among all labels inside the
            // dialog.
            for (auto *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            return texts;
        }();
        QVERIFY(captions.contains(l10n.t(QStringLiteral("time.hour"))));
        QVERIFY(captions.contains(l10n.t(QStringLiteral("time.minute"))));

        // Latin digits in every language.
        auto *hour = shiftPickerChild<QComboBox>(dialog, "hour");
        auto *minute = shiftPickerChild<QComboBox>(dialog, "minute");
        QCOMPARE(hour->count(), 12);
        QCOMPARE(minute->count(), 60);
        QCOMPARE(hour->itemText(0), QStringLiteral("1"));
        QCOMPARE(hour->itemText(11), QStringLiteral("12"));
        QCOMPARE(minute->itemText(5), QStringLiteral("05"));
        // Closes the dialog so the task ends before cleanup destroys the page.
        QTest::mouseClick(shiftPickerChild<QPushButton>(dialog, "cancel"), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), std::nullopt);
    }
};

POS_TEST(TestShiftTimePickerDialog)
#include "test_shift_time_picker_dialog.moc"
