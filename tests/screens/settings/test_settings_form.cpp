#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/shift_time_picker_dialog.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

Json settingsPatchBody(const SettingsScreenRig &rig)
{
    const QList<standin::Request> patches = rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath);
    return patches.isEmpty() ? Json() : patches.last().json();
}

int settingsPatches(const SettingsScreenRig &rig)
{
    return int(rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath).size());
}

} // namespace

// The controller's change signal, and the shift-and-tax form: what a settings load puts in it and
// what a save sends, against the stand-in.
class TestSettingsForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    void init() { m_env->setLocale(PosLocale::en); }

    // However many values change in one turn, the page hears one change, on a later turn; a value
    // set to what it holds is no change.
    void controllerAnnouncesOncePerTurn()
    {
        PosSettingsReportsController c;
        QSignalSpy changed(&c, &PosSettingsReportsController::changed);
        c.setLoading(false);
        c.setSaving(true);
        c.setError(QStringLiteral("down"));
        c.notifyReports();
        c.notifyReports();
        QCOMPARE(changed.count(), 0);
        QVERIFY(changed.wait());
        QTest::qWait(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.reportsRevision(), 2);
        c.setSaving(true);
        c.setError(QStringLiteral("down"));
        QTest::qWait(0);
        QCOMPARE(changed.count(), 1);
        c.setDebtsLoading(true);
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 2);
    }

    // The form as the stand-in's settings fill it: times, rates with their point, the exchange
    // currencies' own texts, taxes with their labels.
    void loadFillsTheForm()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QVERIFY(screen->settingsLoaded());
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("08:00"));
        QCOMPARE(screen->shiftEndText()->text(), QStringLiteral("02:00"));
        QCOMPARE(screen->usdRateText()->text(), QStringLiteral("1310.0"));
        QCOMPARE(screen->eurRateText()->text(), QStringLiteral("1420.0"));
        QCOMPARE(screen->rateText(QStringLiteral("TRY"))->text(), QStringLiteral("40.0"));
        QCOMPARE(screen->rateText(QStringLiteral("USD"))->text(), QStringLiteral("1310.0"));
        QCOMPARE(screen->stateTaxRateText()->text(), QStringLiteral("5.0"));
        QCOMPARE(screen->stateTaxLabelText()->text(), QStringLiteral("ضريبة المبيعات"));
        QCOMPARE(screen->serviceTaxRateText()->text(), QStringLiteral("10.0"));
        QCOMPARE(screen->controller()->error(), std::nullopt);
    }

    // The save body: texts trimmed, a blank tax label left out (it stays blank, for each terminal to
    // name in its own language), every rate as its field shows it; the stand-in then holds what the
    // form shows.
    void saveSendsTheFormAsShown()
    {
        SettingsScreenRig rig;
        rig.f.restaurant.updateSettings(Json{{"pos_tax_state_label", ""}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QCOMPARE(screen->stateTaxLabelText()->text(), QString());
        screen->shiftStartText()->setText(QStringLiteral(" 9:5 "));
        screen->serviceTaxLabelText()->setText(QStringLiteral("  Service  "));
        rig.forgetRequests();
        runTask(screen->saveSettings());
        QVERIFY(rig.waitIdle());

        const Json body = settingsPatchBody(rig);
        QCOMPARE(body.value("pos_shift_start", std::string()), "09:05");
        QCOMPARE(body.value("pos_shift_end", std::string()), "02:00");
        QVERIFY(!body.contains("pos_tax_state_label"));
        QCOMPARE(body.value("pos_tax_service_label", std::string()), "Service");
        QVERIFY(body.contains("exchange_rates"));
        QCOMPARE(settingsSnackText(screen), QStringLiteral("Settings saved"));
        // A new settings load followed, and the form shows what the stand-in keeps.
        QCOMPARE(rig.requestsTo(QStringLiteral("GET"), SettingsScreenRig::settingsPath).size(), 1);
        const Json stored = rig.f.restaurant.settings();
        QCOMPARE(stored["pos_shift_start"], "09:05");
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("09:05"));
        QCOMPARE(stored["taxes"]["state"]["label"], "");
        QCOMPARE(stored["taxes"]["service"]["label"], "Service");
        QCOMPARE(screen->stateTaxLabelText()->text(), QString());
    }

    // A rate typed into the field the form shows for an exchange currency reaches the stand-in,
    // whatever the fixed dollar text holds.
    void rateTypedIntoCurrencyFieldIsSaved_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("USD") << QStringLiteral("USD") << QStringLiteral("pos_usd_rate");
        QTest::newRow("EUR") << QStringLiteral("EUR") << QStringLiteral("pos_eur_rate");
        QTest::newRow("TRY") << QStringLiteral("TRY") << QString();
    }
    void rateTypedIntoCurrencyFieldIsSaved()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::shiftTax));
        QTRY_VERIFY(screen->section<PosShiftTaxSection>());
        auto *section = screen->section<PosShiftTaxSection>();
        QVERIFY(section->rateField(code));
        // The fixed fields are not shown while exchange currencies are configured.
        QCOMPARE(section->inputs().exchangeCurrencies.size(), 3);
        auto *edit = section->rateField(code)->findChild<QLineEdit *>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1500"));
        QCOMPARE(screen->rateText(code)->text(), QStringLiteral("1500"));
        runTask(screen->saveSettings());
        QVERIFY(rig.waitIdle());
        const Json stored = rig.f.restaurant.settings();
        if (!key.isEmpty())
            QCOMPARE(stored[key.toStdString()].get<double>(), 1500.0);
        for (const Json &fx : stored["exchange_currencies"])
            if (fx["code"] == code.toStdString())
                QCOMPARE(fx["rate"].get<double>(), 1500.0);
        QCOMPARE(edit->text(), QStringLiteral("1500.0"));
    }

    // A currency the server dropped keeps its text in the form, but is never sent again.
    void droppedCurrencyIsNotSentBack()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QVERIFY(screen->rateText(QStringLiteral("TRY")));
        rig.f.restaurant.updateSettings(Json{{"exchange_rates", Json{{"TRY", 0}}}});
        runTask(screen->loadSettings());
        QCOMPARE(screen->exchangeCurrencies().size(), 2);
        QVERIFY(screen->rateText(QStringLiteral("TRY")));
        runTask(screen->saveSettings());
        QVERIFY(rig.waitIdle());
        const Json body = settingsPatchBody(rig);
        QVERIFY(body.contains("exchange_rates"));
        QVERIFY(!body["exchange_rates"].contains("TRY"));
        QCOMPARE(rig.f.restaurant.settings()["exchange_currencies"].size(), 2u);
    }

    // A form the rules refuse sends nothing and says why.
    void refusedFormSendsNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("shift start") << "start" << "25:00" << "Invalid shift start time: 25:00";
        QTest::newRow("shift end empty") << "end" << "  " << "Shift end time is required";
        QTest::newRow("rate") << "TRY" << "-3" << "Exchange rate must be greater than zero";
        QTest::newRow("tax") << "service" << "0" << "Tax rate is required when tax is enabled";
    }
    void refusedFormSendsNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosEditableText *target = field == QLatin1String("start")   ? screen->shiftStartText()
                                  : field == QLatin1String("end")   ? screen->shiftEndText()
                                  : field == QLatin1String("service") ? screen->serviceTaxRateText()
                                                                      : screen->rateText(field);
        target->setText(text);
        rig.forgetRequests();
        runTask(screen->saveSettings());
        QVERIFY(rig.waitIdle());
        QCOMPARE(settingsPatches(rig), 0);
        QCOMPARE(settingsSnackText(screen), message);
        QCOMPARE(PosSnackBar::current(screen)->kind(), PosSnackBar::Kind::failure);
        // The user's input stays for a second try.
        QCOMPARE(target->text(), text);
        QVERIFY(!screen->controller()->saving());
    }

    // A failed settings fetch shows its text and leaves the form as it was; until a load has
    // succeeded the save is disabled and sends nothing when called anyway.
    void failedLoadKeepsTheFormAndBlocksTheSave()
    {
        SettingsScreenRig rig;
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath,
                              standin::Response::json(Json{{"message", "Settings are being migrated"}}, 503), 1);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QCOMPARE(screen->controller()->error(), QStringLiteral("Settings are being migrated"));
        QVERIFY(!screen->settingsLoaded());
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("00:00"));
        // No shift reports after a failed settings load.
        QVERIFY(rig.reportRequests().isEmpty());
        runTask(screen->selectNav(PosSettingsNav::shiftTax));
        QTRY_VERIFY(screen->section<PosShiftTaxSection>());
        QVERIFY(screen->footer()->isVisible());
        QVERIFY(!screen->footer()->button()->isEnabled());
        QCOMPARE(screen->section<PosShiftTaxSection>()->inputs().settingsError,
                 std::optional<QString>(QStringLiteral("Settings are being migrated")));
        runTask(screen->saveSettings());
        QCOMPARE(settingsPatches(rig), 0);

        // A later successful load fills the form and allows the save.
        runTask(screen->loadSettings());
        QVERIFY(screen->settingsLoaded());
        QCOMPARE(screen->controller()->error(), std::nullopt);
        QTRY_VERIFY(screen->footer()->button()->isEnabled());
        // A reload that fails with nothing cached keeps what the form holds.
        runTask(rig.bundle->cacheInvalidation.onSettingsUpdated());
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath,
                              standin::Response::json(Json{{"message", "Try later"}}, 500), 1);
        screen->shiftStartText()->setText(QStringLiteral("07:30"));
        runTask(screen->loadSettings());
        QCOMPARE(screen->controller()->error(), std::optional<QString>(QStringLiteral("Try later")));
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("07:30"));
        QCOMPARE(screen->usdRateText()->text(), QStringLiteral("1310.0"));
    }

    // Saves need "pos.settings" as such: called without it, nothing is sent.
    void saveWithoutTheRightSendsNothing()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen =
            rig.open(SettingsScreenRig::staff({QStringLiteral("pos.reports"), QStringLiteral("orders.manage")}));
        QVERIFY(!screen->settingsLoaded());
        QVERIFY(rig.requestsTo(QStringLiteral("GET"), SettingsScreenRig::settingsPath).isEmpty());
        runTask(screen->saveSettings());
        QCOMPARE(settingsPatches(rig), 0);
    }

    // Two settings loads at once: the older answering last changes nothing, and the newer one's
    // end takes the busy state down.
    void olderSettingsLoadAnsweringLateIsDropped()
    {
        SettingsScreenRig rig;
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), QSize(1366, 768), false, false);
        QVERIFY(held.count() == 1 || held.wait());
        rig.f.restaurant.updateSettings(Json{{"pos_shift_start", "10:00"}});
        runTask(screen->loadSettings());
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("10:00"));
        QVERIFY(!screen->controller()->loading());

        rig.f.restaurant.updateSettings(Json{{"pos_shift_start", "11:00"}});
        rig.forgetRequests();
        rig.f.server.releaseHeld();
        // One more round trip: the late answer has been read by then.
        runTask(rig.bundle->api->fetchRegisters());
        QTest::qWait(0);
        QCOMPARE(screen->shiftStartText()->text(), QStringLiteral("10:00"));
        // The dropped load asks for no shift reports of its own.
        QVERIFY(rig.reportRequests().isEmpty());
        QVERIFY(!screen->controller()->loading());
    }

    // A shift time is picked on the window's overlay, never in a dialog of its own: the choice is
    // written back as HH:mm, a cancel changes nothing.
    void timePickedOnTheOverlay_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void timePickedOnTheOverlay()
    {
        QFETCH(bool, accept);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::shiftTax));
        QTRY_VERIFY(screen->section<PosShiftTaxSection>());
        QTest::mouseClick(screen->section<PosShiftTaxSection>()->timeTile(true), Qt::LeftButton);
        QTRY_COMPARE(PosOverlay::openIn(screen).size(), 1);
        PosOverlay *overlay = PosOverlay::openIn(screen).first();
        auto *picker = overlay->content()->findChild<ShiftTimePickerDialog *>();
        QVERIFY(picker);
        QCOMPARE(picker->selected24(), QStringLiteral("08:00"));
        picker->findChild<QComboBox *>(QStringLiteral("hour"))->setCurrentIndex(8);
        if (accept)
            overlay->accept();
        else
            overlay->cancel();
        QTRY_COMPARE(screen->shiftStartText()->text(), accept ? QStringLiteral("09:00") : QStringLiteral("08:00"));
        QTRY_VERIFY(screen->section<PosShiftTaxSection>()->timeTileText(true).contains(
            accept ? QStringLiteral("9:00") : QStringLiteral("8:00")));
    }

    // A screen closed while its load waits: the late answer changes nothing and breaks nothing.
    void closedScreenIgnoresLateAnswers()
    {
        SettingsScreenRig rig;
        rig.f.server.setFault(QStringLiteral("GET"), SettingsScreenRig::settingsPath, standin::Response::held(), 1);
        QSignalSpy held(&rig.f.server, &standin::Server::requestHeld);
        rig.open(SettingsScreenRig::owner(), QSize(1366, 768), false, false);
        QVERIFY(held.count() == 1 || held.wait());
        QPointer<PosSettingsReportsScreen> gone = rig.screen;
        rig.close();
        QVERIFY(!gone);
        rig.forgetRequests();
        rig.f.server.releaseHeld();
        runTask(rig.bundle->api->fetchRegisters());
        QTest::qWait(0);
        // No shift reports were asked for by a screen that is gone.
        QVERIFY(rig.reportRequests().isEmpty());
    }
};

POS_TEST(TestSettingsForm)

#include "test_settings_form.moc"
