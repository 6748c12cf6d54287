// The weight dialog driven with QTest events over a shown window: arming, the typed weight, the
// price preview, readings from a pseudo-terminal scale, and the scale settings panel.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/weight/scale_settings_panel.h"
#include "screens/table_order/weight/weight_dialog_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/read_only_file.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/visual_text.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

QString weightText(const char *key)
{
    return posL10n().t(QString::fromLatin1(key));
}

// Types one key at a time after emptying the field. Characters the field does not accept are
// dropped, so its text can end up shorter than the argument.
void weightType(WeightEntryDialog *d, const QString &text)
{
    d->weightField()->clear();
    QTest::keyClicks(d->weightField(), text);
}

} // namespace

class TestWeightEntryDialog : public QObject
{
    Q_OBJECT

private slots:
    void confirmIsIgnoredUntilArmed()
    {
        WeightDialogRig rig;
        // An hour of arming time means the dialog cannot become armed during the test. Both the
        // click and Return must then do nothing, without even an error message.
        WeightEntryDialog *d = rig.open(std::chrono::hours(1));
        QVERIFY(d);
        weightType(d, QStringLiteral("2"));
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        QTest::keyClick(d->weightField(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!rig.closed());
        QCOMPARE(d->errorText(), QString());

        // The same input in a second dialog, armed after 20 ms, shows that arming alone made the
        // difference. The first dialog is still open and is ended by its rig's destructor.
        WeightDialogRig armedRig;
        WeightEntryDialog *e = armedRig.open(std::chrono::milliseconds(20));
        QVERIFY(armedRig.armed());
        weightType(e, QStringLiteral("2"));
        QTest::keyClick(e->weightField(), Qt::Key_Return);
        QVERIFY(armedRig.waitClosed());
        QCOMPARE(armedRig.answer(), std::optional<double>(2));
    }

    void typedWeights_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("kg"); // none: refused
        QTest::newRow("99") << QStringLiteral("99") << std::optional<double>(99);
        // The upper limit of 99 is inclusive and applies to the weight as typed: 99.0001 is
        // refused although it would round to 99 at three decimals.
        QTest::newRow("99.0001") << QStringLiteral("99.0001") << std::optional<double>();
        QTest::newRow("0") << QStringLiteral("0") << std::optional<double>();
        QTest::newRow("empty") << QString() << std::optional<double>();
        QTest::newRow("a comma") << QStringLiteral("1,25") << std::optional<double>(1.25);
        QTest::newRow("three decimals kept") << QStringLiteral("0.125") << std::optional<double>(0.125);
        // 0.0004 is above zero, but at three decimals it becomes 0.000, which is refused like a
        // typed 0.
        QTest::newRow("rounds to nothing") << QStringLiteral("0.0004") << std::optional<double>();
        QTest::newRow("two points") << QStringLiteral("1.2.3") << std::optional<double>();
    }

    void typedWeights()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, kg);
        WeightDialogRig rig;
        WeightEntryDialog *d = rig.open();
        QVERIFY(rig.armed());
        weightType(d, typed);
        QTest::mouseClick(d->confirmButton(), Qt::LeftButton);
        if (kg) {
            // The wait has to succeed first, because answer() is empty both for a dialog that is
            // still open and for one that was cancelled.
            QVERIFY(rig.waitClosed());
            QCOMPARE(rig.answer(), kg);
            return;
        }
        QCoreApplication::processEvents();
        QVERIFY(!rig.closed());
        QCOMPARE(d->errorText(), weightText("order.weightInvalid"));
        // A refused entry stays in the field exactly as typed, so it can be corrected.
        QCOMPARE(d->weightField()->text(), typed);
        // Typing does not clear it.
        QTest::keyClick(d->weightField(), Qt::Key_1);
        QCOMPARE(d->errorText(), weightText("order.weightInvalid"));
    }

    void onlyDigitsPointsAndCommasEnter()
    {
        WeightDialogRig rig;
        WeightEntryDialog *d = rig.open();
        // Each unwanted key is dropped by itself, including the minus sign, and the typing around
        // it goes on: the accepted keys 1, point and 2 are left.
        QTest::keyClicks(d->weightField(), QStringLiteral("a1b.2c-e"));
        QCOMPARE(d->weightField()->text(), QStringLiteral("1.2"));
        d->weightField()->clear();
        // A paste arrives as one insertion. The field has to strip the unwanted characters and
        // keep the rest, where a plain validator would refuse the whole text. The comma stays a
        // comma in the field and is read as a decimal point on confirming.
        QApplication::clipboard()->setText(QStringLiteral("x3,5 kg\n"));
        QTest::keyClick(d->weightField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d->weightField()->text(), QStringLiteral("3,5"));
    }

    void thePreviewFollowsEveryKey()
    {
        WeightDialogRig rig;
        WeightEntryDialog *d = rig.open();
        QCOMPARE(d->previewText(), QStringLiteral("—"));
        // The field reads 0, 0., 0.5, 0., 0, 09 and 099 in turn. At the rig's 8,000 a kilogram,
        // 0.5 gives 4,000, 09 counts as 9 and gives 72,000, and 099 gives 792,000. A weight of
        // zero shows the dash instead of a price.
        const QList<std::pair<Qt::Key, QString>> steps{
            {Qt::Key_0, QStringLiteral("—")},
            {Qt::Key_Period, QStringLiteral("—")},
            {Qt::Key_5, QStringLiteral("4,000 IQD")},
            {Qt::Key_Backspace, QStringLiteral("—")},
            {Qt::Key_Backspace, QStringLiteral("—")},
            {Qt::Key_9, QStringLiteral("72,000 IQD")},
            {Qt::Key_9, QStringLiteral("792,000 IQD")}, // the preview knows no upper limit
        };
        for (const auto &[key, preview] : steps) {
            QTest::keyClick(d->weightField(), key);
            QCOMPARE(PosTestVisual::visualOrder(d->previewText(), Qt::LeftToRight), preview);
        }
    }

    void startsFromTheGivenWeight()
    {
        WeightDialogRig rig;
        QCOMPARE(rig.open(std::chrono::milliseconds(1), 1.5)->weightField()->text(), QStringLiteral("1.5"));
        // A starting weight of zero counts as no weight, so the field is empty instead of showing
        // 0 that would have to be deleted first.
        WeightDialogRig zero;
        QCOMPARE(zero.open(std::chrono::milliseconds(1), 0.0)->weightField()->text(), QString());
    }

    void theItemNameIsPlainTextAndATapBesideDoesNotClose()
    {
        WeightDialogRig rig;
        WeightEntryDialog *d = rig.open(std::chrono::milliseconds(1), std::nullopt, QStringLiteral("<b>Lamb</b>"));
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        // The click lands on the overlay near its corner, beside the dialog. Unlike the void line
        // dialog, this one must stay open, and only the cancel button below ends it.
        QTest::mouseClick(PosOverlay::of(d), Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
        QVERIFY(!rig.closed());
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QVERIFY(rig.waitClosed());
        QCOMPARE(rig.answer(), std::nullopt);
    }

    // The field shows the number without the scale's padding: +002.000 becomes 2, while 0.125
    // keeps its three decimals.
    void readingsFromTheScaleLandInTheField_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::newRow("2.000 kg") << QStringLiteral("asciiContinuous") << QByteArray("ST,GS,+002.000kg\r\n") << QStringLiteral("2");
        // The literal is split after \x02 because a hex escape takes every hex digit that follows.
        // Written in one piece, the 0 of 0.125 would become part of the escape.
        QTest::newRow("0.125 kg") << QStringLiteral("stxEtx") << QByteArray("\x02" "0.125\x03") << QStringLiteral("0.125");
    }

    void readingsFromTheScaleLandInTheField()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        WeightDialogRig rig;
        // The rig maps COM7 to its pseudo-terminal. The save is finished before the dialog opens,
        // and with simulation off the button offers a real reading.
        runTask(rig.scale->save(PosScaleSettings(QStringLiteral("COM7"), 9600,
                                                 *PosScaleSettings::protocolNamed(protocol), false)));
        WeightEntryDialog *d = rig.open();
        QCOMPARE(d->readButton()->text(), weightText("order.scaleRead"));
        // The field is filled beforehand to show that a reading replaces the text and is not added
        // to it.
        weightType(d, QStringLiteral("9"));
        // The scale answers only once the reading runs: meanwhile the button is disabled.
        QTest::mouseClick(d->readButton(), Qt::LeftButton);
        QVERIFY(d->isReading());
        QVERIFY(!d->readButton()->isEnabled());
        QVERIFY(rig.pty.write(bytes));
        QTRY_VERIFY(!d->isReading());
        QVERIFY(d->readButton()->isEnabled());
        QCOMPARE(d->weightField()->text(), field);
        QCOMPARE(d->errorText(), QString());
        QVERIFY(!rig.closed()); // the cashier confirms
    }

    void aFailedReadingShowsItsMessage()
    {
        WeightDialogRig rig;
        // Ports other than 7 lead to a device path that does not exist, so the reading fails on
        // opening the port.
        runTask(rig.scale->save(PosScaleSettings(QStringLiteral("COM8"), 9600, PosScaleProtocol::asciiContinuous, false)));
        WeightEntryDialog *d = rig.open();
        weightType(d, QStringLiteral("1.5"));
        QTest::mouseClick(d->readButton(), Qt::LeftButton);
        QTRY_VERIFY(!d->isReading());
        QCOMPARE(d->errorText(), weightText("order.scaleReadFailed"));
        // A failed reading leaves the typed weight alone, so the sale can go on by hand.
        QCOMPARE(d->weightField()->text(), QStringLiteral("1.5"));
    }

    void thePanelSavesThePortAndProtocol()
    {
        WeightDialogRig rig;
        WeightEntryDialog *d = rig.open();
        // This rig has saved no scale settings, so the defaults apply: simulation is on, and the
        // port list stays hidden until it is switched off.
        QCOMPARE(d->readButton()->text(), weightText("order.scaleSimulate"));
        QTest::mouseClick(d->settingsButton(), Qt::LeftButton);
        ScaleSettingsPanel *panel = d->settingsPanel();
        QTRY_VERIFY(panel->simulateSwitch()->isVisible());
        QVERIFY(panel->simulateSwitch()->isChecked());
        QVERIFY(!panel->portList()->isVisible());

        QTest::mouseClick(panel->simulateSwitch(), Qt::LeftButton);
        QVERIFY(panel->portList()->isVisible());
        QCOMPARE(panel->portList()->count(), 20);
        QCOMPARE(panel->portList()->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(panel->portList()->itemText(19), QStringLiteral("COM20"));
        QCOMPARE(panel->portList()->currentIndex(), -1);
        // The button's label changes before anything is saved, because it follows the working
        // settings.
        QCOMPARE(d->readButton()->text(), weightText("order.scaleRead"));
        // No port is selected at first, so two presses of Down move the index from -1 to 0 and
        // then to 1, which is COM2. One press moves the protocol list to stxEtx.
        QTest::keyClick(panel->portList(), Qt::Key_Down);
        QTest::keyClick(panel->portList(), Qt::Key_Down);
        QTest::keyClick(panel->protocolList(), Qt::Key_Down);
        QCOMPARE(d->workingSettings(), PosScaleSettings(QStringLiteral("COM2"), 9600, PosScaleProtocol::stxEtx, false));

        QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
        // The panel closes only after the save has gone through, so this waits, while a cancel
        // closes it at once.
        QTRY_VERIFY(!d->settingsOpen());
        QVERIFY(!panel->isVisible());
        const std::optional<QString> stored = PosPreferences::instance().getString(PosScaleService::settingsKey);
        // The stored text is compared character by character, so the order of the keys and the
        // form of the values matter as well as their meaning.
        QCOMPARE(stored, std::optional<QString>(QStringLiteral(R"({"port":"COM2","baud":9600,"protocol":"stxEtx","simulate":false})")));
    }

    // Cancel stores nothing, but the working copy keeps its edits and decides the read button's
    // label; readings follow the stored settings.
    void cancelKeepsTheWorkingCopy()
    {
        WeightDialogRig rig;
        runTask(rig.scale->save(PosScaleSettings(QStringLiteral("COM7"), 9600, PosScaleProtocol::asciiContinuous, false)));
        // The raw stored text is kept, so the check after cancelling notices any rewrite, even one
        // with the same meaning.
        const std::optional<QString> before = PosPreferences::instance().getString(PosScaleService::settingsKey);
        WeightEntryDialog *d = rig.open();
        QTest::mouseClick(d->settingsButton(), Qt::LeftButton);
        ScaleSettingsPanel *panel = d->settingsPanel();
        QTRY_VERIFY(panel->simulateSwitch()->isVisible());
        QVERIFY(!panel->simulateSwitch()->isChecked());
        QTest::mouseClick(panel->simulateSwitch(), Qt::LeftButton);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(!d->settingsOpen());
        QCOMPARE(PosPreferences::instance().getString(PosScaleService::settingsKey), before);
        QCOMPARE(d->readButton()->text(), weightText("order.scaleSimulate"));

        // The bytes are already waiting when the reading starts. A simulated reading in this rig
        // would give 1.35, so 0.75 can only have come through the port.
        QVERIFY(rig.pty.write("ST,GS,+000.750kg\r\n"));
        QTest::mouseClick(d->readButton(), Qt::LeftButton);
        QTRY_VERIFY(!d->isReading());
        QCOMPARE(d->weightField()->text(), QStringLiteral("0.75")); // from the port, not simulated
        QCOMPARE(d->readButton()->text(), weightText("order.scaleSimulate"));

        // Opening the panel again shows the cancelled edit: the switch is on although the stored
        // settings have it off.
        QTest::mouseClick(d->settingsButton(), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->simulateSwitch()->isChecked());
    }

    // When the settings file cannot be written, the new settings still take effect in the service,
    // but the panel stays open and the dialog shows no error text.
    void aFailedSaveKeepsThePanelOpen()
    {
        WeightDialogRig rig;
        runTask(rig.scale->save(PosScaleSettings()));
        WeightEntryDialog *d = rig.open();
        QTest::mouseClick(d->settingsButton(), Qt::LeftButton);
        ScaleSettingsPanel *panel = d->settingsPanel();
        QTRY_VERIFY(panel->simulateSwitch()->isVisible());
        QTest::mouseClick(panel->simulateSwitch(), Qt::LeftButton);
        // The named object stays in scope until the test ends, so the save below runs while the
        // file is read-only.
        const ReadOnlyFile locked(PosPreferences::instance().filePath());
        if (!locked.active())
            QSKIP(qPrintable(locked.failure()));
        QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
        // The service taking on the new settings is the sign that the save has run. Checking the
        // panel earlier could pass merely because nothing had happened yet.
        QTRY_COMPARE(rig.scale->settings(), d->workingSettings());
        QCoreApplication::processEvents();
        QVERIFY(d->settingsOpen());
        QVERIFY(panel->isVisible());
        QCOMPARE(d->errorText(), QString());
    }
};

POS_TEST(TestWeightEntryDialog)
#include "test_weight_entry_dialog.moc"
