/*
 * Checks the detection of a physical keyboard, which starts out undetected and is switched on by a
 * real key press or by a wide layout. Either way the registered listeners are told, once. Most
 * tests make their own detector and hand events directly to its event filter; one lets it listen
 * while keys go to a real input field. A listener is tied to a QObject that stands for its
 * registration and ends it when destroyed.
 */
#include "support/test_registry.h"
#include "theme/pos_physical_keyboard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

class TestPosPhysicalKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void keyEvents_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("detected");
        // The type, key and modifier columns are int, and a row accepts only values of the exact
        // column type, which is why the enum values are converted.
        const int press = QEvent::KeyPress;
        QTest::newRow("shift") << press << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("control") << press << int(Qt::Key_Control) << int(Qt::ControlModifier) << false << false;
        QTest::newRow("alt") << press << int(Qt::Key_Alt) << int(Qt::AltModifier) << false << false;
        QTest::newRow("meta") << press << int(Qt::Key_Meta) << int(Qt::MetaModifier) << false << false;
        QTest::newRow("caps lock") << press << int(Qt::Key_CapsLock) << 0 << false << false;
        QTest::newRow("letter") << press << int(Qt::Key_A) << 0 << false << true;
        // A modifier that is held does not matter, only a modifier key pressed by itself: Shift
        // with A counts, Shift alone does not.
        QTest::newRow("shifted letter") << press << int(Qt::Key_A) << int(Qt::ShiftModifier) << false << true;
        QTest::newRow("digit") << press << int(Qt::Key_5) << 0 << false << true;
        QTest::newRow("enter") << press << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("function key") << press << int(Qt::Key_F2) << 0 << false << true;
        // The same key as the letter row, but marked as auto-repeat: only the first press of a
        // held key counts.
        QTest::newRow("repeat") << press << int(Qt::Key_A) << 0 << true << false;
        QTest::newRow("release") << int(QEvent::KeyRelease) << int(Qt::Key_A) << 0 << false << false;
    }
    void keyEvents()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        PosPhysicalKeyboard keyboard;
        int calls = 0;
        QObject owner;
        keyboard.addListener(&owner, [&calls] { ++calls; });
        QObject target;
        QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        // The filter only watches. Returning true would swallow the key, and an ignored event
        // could travel on to the parent widget.
        QVERIFY(!keyboard.eventFilter(&target, &event));
        QVERIFY(event.isAccepted());
        QTEST(keyboard.detected(), "detected");
        // The listener count has to agree with the state: one notice on detection and none for a
        // key that does not count.
        QCOMPARE(calls, keyboard.detected() ? 1 : 0);
    }

    void listening_passesEveryKeyOn()
    {
        PosPhysicalKeyboard keyboard;
        QVERIFY(!keyboard.listening());
        keyboard.ensureListening();
        // The second call must be harmless, since callers may ask for listening without knowing
        // whether it has started.
        keyboard.ensureListening();
        QVERIFY(keyboard.listening());

        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The field is never introduced to the detector, so whatever it notices from here on it
        // sees through listening alone.
        QTest::keyClick(&edit, Qt::Key_Shift);
        QVERIFY(!keyboard.detected());
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QVERIFY(keyboard.detected());
        // The key that caused the detection must reach the field as well, so the text has to be
        // complete from its first letter.
        QCOMPARE(edit.text(), QStringLiteral("ab"));
    }

    void listeners_calledOnceInOrder()
    {
        PosPhysicalKeyboard keyboard;
        QStringList calls;
        QObject first, second, third;
        keyboard.addListener(&first, [&calls] { calls << QStringLiteral("first"); });
        keyboard.addListener(&second, [&calls] { calls << QStringLiteral("second"); });
        // A second registration for the same owner is not taken up: the expected list below has
        // "first" but not "first again".
        keyboard.addListener(&first, [&calls] { calls << QStringLiteral("first again"); });
        keyboard.addListener(&third, [&calls] { calls << QStringLiteral("third"); });
        keyboard.removeListener(&second);
        {
            // Destroyed at the end of this block, before any key arrives, so its callback must
            // never run.
            QObject gone;
            keyboard.addListener(&gone, [&calls] { calls << QStringLiteral("gone"); });
        }

        QObject target;
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        keyboard.eventFilter(&target, &a);
        QCOMPARE(calls, QStringList({QStringLiteral("first"), QStringLiteral("third")}));
        QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
        keyboard.eventFilter(&target, &b);
        // Detection has already happened, so neither the second key nor a wide layout sends
        // another notice and the count stays at two.
        keyboard.assumePresentOnWideLayout(1600);
        QCOMPARE(calls.size(), 2);
        QVERIFY(keyboard.detected());
    }

    // A listener that removes a later one during the notice does not stop it: the notice runs over
    // the listeners registered when it started.
    void listeners_removedDuringNoticeStillCalled()
    {
        PosPhysicalKeyboard keyboard;
        QObject first, second;
        int secondCalls = 0;
        // Only the registration is removed and the object stays alive. If the notice walked the
        // live list, the second listener would be skipped and its count would be 0.
        keyboard.addListener(&first, [&] { keyboard.removeListener(&second); });
        keyboard.addListener(&second, [&] { ++secondCalls; });
        keyboard.assumePresentOnWideLayout(1200);
        QCOMPARE(secondCalls, 1);
    }

    void wideLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("detected");
        // The limit is inclusive at 1200, the width at which the layout class becomes large.
        QTest::newRow("1199.9") << 1199.9 << false;
        QTest::newRow("1200") << 1200.0 << true;
        QTest::newRow("1280") << 1280.0 << true;
    }
    void wideLayout()
    {
        QFETCH(double, width);
        PosPhysicalKeyboard keyboard;
        int calls = 0;
        QObject owner;
        keyboard.addListener(&owner, [&calls] { ++calls; });
        keyboard.assumePresentOnWideLayout(width);
        QTEST(keyboard.detected(), "detected");
        QCOMPARE(calls, keyboard.detected() ? 1 : 0);
    }

    void instance_isProcessWide()
    {
        // Only the addresses are compared, so the shared detector keeps its state; the other tests
        // use their own, since a detection would carry over from one to the next.
        QCOMPARE(&PosPhysicalKeyboard::instance(), &PosPhysicalKeyboard::instance());
    }
};

POS_TEST(TestPosPhysicalKeyboard)
#include "test_pos_physical_keyboard.moc"
