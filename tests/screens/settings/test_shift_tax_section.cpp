#include "screens/settings/pos_shift_tax_section.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "widgets/pos_styled_button.h"
#include "support/test_registry.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/widget_test_env.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// The screen's texts and flags, as the screen hands them over.
struct ShiftTaxHolder
{
    PosEditableText start{QStringLiteral("08:00")};
    PosEditableText end{QStringLiteral("23:00")};
    PosEditableText usd;
    PosEditableText eur;
    PosEditableText stateLabel{QStringLiteral("VAT")};
    PosEditableText stateRate{QStringLiteral("10.0")};
    PosEditableText serviceLabel;
    PosEditableText serviceRate;
    QList<std::pair<QString, PosEditableText *>> rates;
    bool stateOn = true;
    bool serviceOn = false;

    PosShiftTaxSectionInputs inputs(const QList<ExchangeCurrencyView> &currencies = {})
    {
        PosShiftTaxSectionInputs in;
        in.shiftStart = &start;
        in.shiftEnd = &end;
        in.usdRate = &usd;
        in.eurRate = &eur;
        in.exchangeCurrencies = currencies;
        in.rateTexts = rates;
        in.baseCurrency = QStringLiteral("IQD");
        in.stateTaxEnabled = stateOn;
        in.serviceTaxEnabled = serviceOn;
        in.stateTaxLabel = &stateLabel;
        in.stateTaxRate = &stateRate;
        in.serviceTaxLabel = &serviceLabel;
        in.serviceTaxRate = &serviceRate;
        return in;
    }
};

} // namespace

// The shift-and-tax form on its own: arrangement by width, the 12-hour tiles, the rate fields and
// the tax cards.
class TestShiftTaxSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    // With 800 for the form the panels and cards stand side by side; with 759 they are stacked.
    void sideBySideFrom760_data()
    {
        QTest::addColumn<int>("formWidth");
        QTest::addColumn<bool>("side");
        QTest::newRow("800") << 800 << true;
        QTest::newRow("760") << 760 << true;
        QTest::newRow("759") << 759 << false;
    }
    void sideBySideFrom760()
    {
        QFETCH(int, formWidth);
        QFETCH(bool, side);
        ShiftTaxHolder h;
        PosShiftTaxSection section;
        section.setInputs(h.inputs());
        // The form has 20 on either side inside the page.
        section.resize(formWidth + 40, 900);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QCOMPARE(section.sideBySide(), side);
        QTRY_COMPARE(section.shiftPanel()->y() == section.ratesPanel()->y(), side);
        QCOMPARE(section.taxCard(true)->y() == section.taxCard(false)->y(), side);
        if (side)
            QVERIFY(qAbs(section.shiftPanel()->width() - section.ratesPanel()->width()) <= 1);
    }

    // The tiles show the 12-hour form: 7:5 as 7:05 in the morning, 13:00 as 1:00 in the evening,
    // nothing as 12:00 in the morning.
    void twelveHourTiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7:5") << QStringLiteral("7:5") << QStringLiteral("7:05 AM");
        QTest::newRow("13:00") << QStringLiteral("13:00") << QStringLiteral("1:00 PM");
        QTest::newRow("empty") << QString() << QStringLiteral("12:00 AM");
    }
    void twelveHourTiles()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ShiftTaxHolder h;
        PosShiftTaxSection section;
        section.setInputs(h.inputs());
        h.start.setText(text);
        const QString tile = section.timeTileText(true);
        QVERIFY2(tile.contains(shown), qPrintable(tile));
    }

    // No exchange currency: exactly the dollar and euro fields; three: three fields and neither
    // fixed one. Every rate field asks for a number keyboard.
    void rateFields_data()
    {
        QTest::addColumn<int>("currencies");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }
    void rateFields()
    {
        QFETCH(int, currencies);
        ShiftTaxHolder h;
        QList<ExchangeCurrencyView> list;
        const QStringList codes{QStringLiteral("USD"), QStringLiteral("TRY"), QStringLiteral("GBP")};
        for (int i = 0; i < currencies; ++i)
            list.append(ExchangeCurrencyView{codes.at(i), codes.at(i) + QStringLiteral(" name"), QStringLiteral("s"), 1.0});
        PosShiftTaxSection section;
        section.setInputs(h.inputs(list));
        const QList<QLineEdit *> edits = section.ratesPanel()->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), currencies == 0 ? 2 : currencies);
        QCOMPARE(bool(section.rateField(QStringLiteral("EUR"))), currencies == 0);
        for (const QString &code : codes.mid(0, currencies))
            QVERIFY(section.rateField(code));
        for (QLineEdit *edit : edits)
            QVERIFY(edit->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
    }

    // Switching a tax off hides its fields and shows the disabled hint; the texts stay and come
    // back. A field being typed in is never built again by a redraw.
    void taxSwitchKeepsTexts()
    {
        ShiftTaxHolder h;
        PosShiftTaxSection section;
        section.resize(900, 900);
        section.setInputs(h.inputs());
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        auto *rate = section.findChild<QWidget *>(QStringLiteral("stateTaxRate"));
        QLineEdit *edit = rate->findChild<QLineEdit *>();
        QVERIFY(rate->isVisible());
        bool asked = true;
        PosShiftTaxSectionInputs in = h.inputs();
        in.onStateTaxChanged = [&asked](bool on) { asked = on; };
        section.setInputs(in);
        section.findChild<QCheckBox *>(QStringLiteral("stateTax"))->click();
        QCOMPARE(asked, false);
        h.stateOn = false;
        section.setInputs(h.inputs());
        QVERIFY(!rate->isVisible());
        QVERIFY(section.taxCard(true)->findChild<QLabel *>(QStringLiteral("hint"))->text().contains(QStringLiteral("Disabled")));
        h.stateOn = true;
        section.setInputs(h.inputs());
        QVERIFY(rate->isVisible());
        QCOMPARE(section.findChild<QWidget *>(QStringLiteral("stateTaxRate"))->findChild<QLineEdit *>(), edit);
        QCOMPARE(edit->text(), QStringLiteral("10.0"));
        edit->setFocus();
        edit->setCursorPosition(2);
        h.stateRate.setText(QStringLiteral("10.0"));
        section.setInputs(h.inputs());
        QCOMPARE(edit->cursorPosition(), 2);
    }

    // On the screen, the footer saves what was typed into the form.
    void footerSaves()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::shiftTax));
        QTRY_VERIFY(screen->section<PosShiftTaxSection>());
        auto *section = screen->section<PosShiftTaxSection>();
        QLineEdit *label = section->findChild<QWidget *>(QStringLiteral("serviceTaxLabel"))->findChild<QLineEdit *>();
        label->setFocus();
        label->selectAll();
        QTest::keyClicks(label, QStringLiteral("Service"));
        rig.forgetRequests();
        QTRY_VERIFY(screen->footer()->button()->isEnabled());
        QTest::mouseClick(screen->footer()->button(), Qt::LeftButton);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath).size(), 1);
        const Json body = rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath).first().json();
        QVERIFY2(body.dump().find("Service") != std::string::npos, body.dump().c_str());
        QVERIFY(rig.waitIdle());
    }
};

POS_TEST(TestShiftTaxSection)

#include "test_shift_tax_section.moc"
