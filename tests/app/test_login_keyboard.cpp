#include "app_fixture.h"
#include "l10n/pos_locale_controller.h"
#include "screens/sign_in/login_screen.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "theme/pos_physical_keyboard.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_keyboard_host.h"
#include "widgets/pos_on_screen_keyboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The hardware keyboard, once noticed, stays noticed for the life of the process; the fixture
// forgets it, as a new process would, so that the classes below also run one after another.
namespace {

QPushButton *loginKeyLabelled(const PosOnScreenKeyboard *panel, const QString &label)
{
    for (QPushButton *key : panel->characterKeys()) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

void loginTapKeys(const PosOnScreenKeyboard *panel, const QString &labels)
{
    for (const QChar c : labels) {
        QPushButton *key = loginKeyLabelled(panel, QString(c));
        QVERIFY2(key, qPrintable(QStringLiteral("no key %1").arg(c)));
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

} // namespace

// A touch desktop below 1200 wide and not tablet-sized, without a hardware keyboard: tapping a
// field brings the panel, its keys type into the active field, and the first hardware key puts
// it away for good.
class TestLoginKeyboardTouch : public QObject
{
    Q_OBJECT

private slots:
    void keyboardOnTouchDesktop()
    {
        AppFixture f;
        f.bind();
        f.start(PosLocale::en, QSize(1100, 950));
        QTRY_VERIFY(f.login() && f.login()->binding());
        LoginScreen *login = f.login();
        QVERIFY(!PosPhysicalKeyboard::instance().detected());
        // Nothing opens by itself.
        QVERIFY(!login->keyboardShown());
        QCOMPARE(login->activeField(), PosLoginField::none);

        QTest::mouseClick(login->loginIdEdit(), Qt::LeftButton);
        QTRY_VERIFY(login->keyboardShown());
        QCOMPARE(login->activeField(), PosLoginField::email);
        QVERIFY(login->loginIdField()->frame()->isHighlighted());
        QVERIFY(!login->passwordField()->frame()->isHighlighted());
        QVERIFY(login->scrim()->isVisible());
        QVERIFY(!login->loginIdEdit()->testAttribute(Qt::WA_InputMethodEnabled));
        // Docked at the bottom centre, 12 above the edge, within the card's width clamped to 440 … 700.
        const QRect panel = login->keyboard()->geometry();
        QCOMPARE(panel.bottom() + 1, login->height() - 12);
        QVERIFY(qAbs(panel.center().x() - login->width() / 2) <= 1);
        QVERIFY(panel.width() >= 440 && panel.width() <= 700);
        QVERIFY(panel.top() > 0);

        PosOnScreenKeyboard *keys = login->keyboard();
        loginTapKeys(keys, QStringLiteral("owner"));
        QCOMPARE(login->loginIdEdit()->text(), QStringLiteral("owner"));
        // Shift is one-shot.
        QTest::mouseClick(keys->shiftKey(), Qt::LeftButton);
        QVERIFY(keys->shiftActive());
        loginTapKeys(keys, QStringLiteral("X"));
        QVERIFY(!keys->shiftActive());
        loginTapKeys(keys, QStringLiteral("x"));
        QCOMPARE(login->loginIdEdit()->text(), QStringLiteral("ownerXx"));
        QTest::mouseClick(keys->backspaceKey(), Qt::LeftButton);
        QTest::mouseClick(keys->backspaceKey(), Qt::LeftButton);
        QCOMPARE(login->loginIdEdit()->text(), QStringLiteral("owner"));
        f.shot(QStringLiteral("login_keyboard_en"));

        // A tap on the scrim puts the panel away and takes the focus off both fields.
        QTest::mouseClick(login->scrim(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!login->keyboardShown());
        QCOMPARE(login->activeField(), PosLoginField::none);
        QVERIFY(!login->loginIdEdit()->hasFocus() && !login->passwordEdit()->hasFocus());

        // A tap on the password field brings it back, for that field.
        QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
        QTRY_VERIFY(login->keyboardShown());
        QCOMPARE(login->activeField(), PosLoginField::password);
        QVERIFY(login->passwordField()->frame()->isHighlighted());
        QVERIFY(!login->loginIdField()->frame()->isHighlighted());
        // A switch of layout turns shift off; Arabic keys type Arabic letters.
        QTest::mouseClick(keys->shiftKey(), Qt::LeftButton);
        QTest::mouseClick(keys->arabicChip(), Qt::LeftButton);
        QCOMPARE(keys->keyboardLayout(), PosOnScreenKeyboardLayout::arabic);
        QVERIFY(!keys->shiftActive());
        loginTapKeys(keys, QStringLiteral("سل"));
        QCOMPARE(login->passwordEdit()->text(), QStringLiteral("سل"));
        QCOMPARE(login->loginIdEdit()->text(), QStringLiteral("owner"));

        // The language changes under the open panel; the page and what was typed stay.
        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        QCOMPARE(f.login(), login);
        QCOMPARE(keys->title(), QStringLiteral("لوحة المفاتيح"));
        f.shot(QStringLiteral("login_keyboard_ar"));

        QTest::mouseClick(login->scrim(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!login->keyboardShown());

        // Back on a tap; then the first hardware key hides it for the rest of the run.
        QTest::mouseClick(login->loginIdEdit(), Qt::LeftButton);
        QTRY_VERIFY(login->keyboardShown());
        QTest::keyClick(login->loginIdEdit(), Qt::Key_A);
        QTRY_VERIFY(!login->keyboardShown());
        QVERIFY(PosPhysicalKeyboard::instance().detected());
        QVERIFY(login->loginIdEdit()->testAttribute(Qt::WA_InputMethodEnabled));
        QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
        QVERIFY(!login->keyboardShown());
        QTest::mouseClick(login->loginIdEdit(), Qt::LeftButton);
        QVERIFY(!login->keyboardShown());
    }
};

// At 1200 wide or more the terminal counts as having a hardware keyboard: the panel never shows.
class TestLoginKeyboardWide : public QObject
{
    Q_OBJECT

private slots:
    void neverOnWideWindows()
    {
        AppFixture f;
        f.bind();
        f.start(PosLocale::ar, QSize(1280, 960));
        QTRY_VERIFY(f.login() && f.login()->binding());
        LoginScreen *login = f.login();
        QVERIFY(!PosPhysicalKeyboard::instance().detected());
        QTest::mouseClick(login->loginIdEdit(), Qt::LeftButton);
        QTRY_VERIFY(PosPhysicalKeyboard::instance().detected());
        QCOMPARE(login->activeField(), PosLoginField::email);
        QVERIFY(!login->keyboardVisible());
        QVERIFY(!login->keyboardShown());
        QTest::mouseClick(login->passwordEdit(), Qt::LeftButton);
        QVERIFY(!login->keyboardShown());
        QVERIFY(!login->keyboard());
    }
};

// On a tablet-sized window the page offers no panel either; the fields are plain inputs.
class TestLoginKeyboardTablet : public QObject
{
    Q_OBJECT

private slots:
    void noneOnTablets()
    {
        AppFixture f;
        f.bind();
        f.start(PosLocale::en, QSize(1024, 680));
        QTRY_VERIFY(f.login() && f.login()->binding());
        LoginScreen *login = f.login();
        QTest::mouseClick(login->loginIdEdit(), Qt::LeftButton);
        QCOMPARE(login->activeField(), PosLoginField::none);
        QVERIFY(!login->keyboardShown());
        QVERIFY(!PosPhysicalKeyboard::instance().detected());
        QVERIFY(login->loginIdEdit()->hasFocus());
    }
};

POS_TEST(TestLoginKeyboardTouch)
POS_TEST(TestLoginKeyboardWide)
POS_TEST(TestLoginKeyboardTablet)
#include "test_login_keyboard.moc"
