/*
 * Types into a password prompt whose check is held at a gate, so that a test decides when the
 * check ends and with what result. The helper open starts the question as a detached coroutine;
 * confirming calls heldCheck, which notes the password and waits for the gate's signal. An empty
 * answer from the gate accepts the password, another text refuses it and is shown in the prompt.
 * The final yes or no lands in m_answer, which stays empty as long as the prompt is open.
 */
#include "core/pos_detached.h"
#include "support/test_registry.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_password_prompt.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/widget_test_env.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Holds each check until the test answers it.
class CheckGate : public QObject
{
    Q_OBJECT

public:
    // One entry for each check that was started, so its size also shows whether something was sent
    // twice.
    QStringList asked;
    QString refusal;

    // The text is stored before the signal goes out, because the check that wakes up on it reads
    // refusal.
    void answer(const QString &text)
    {
        refusal = text;
        emit answered();
    }

signals:
    void answered();
};

// The parameters are taken by value since they must outlive the wait; a reference could dangle
// once the caller has returned. The gate is tested again after the wait because it may be gone by
// then.
QCoro::Task<QString> heldCheck(QPointer<CheckGate> gate, QString password)
{
    // Noted before the first wait, so the tests can look at the list straight after the click or
    // key.
    gate->asked.append(password);
    co_await qCoro(gate.data(), &CheckGate::answered);
    co_return gate ? gate->refusal : QString();
}

PosPasswordPromptTexts promptTexts(bool trimmed, bool withCancel)
{
    // An empty cancel text gives a prompt without a cancel button.
    return {.title = QStringLiteral("Unlock"),
            .message = QStringLiteral("Type the password"),
            .fieldLabel = QStringLiteral("Password"),
            .confirm = QStringLiteral("Continue"),
            .required = QStringLiteral("Enter the password"),
            .cancel = withCancel ? QStringLiteral("Cancel") : QString(),
            .trimmed = trimmed};
}

} // namespace

class TestPosPasswordPrompt : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<CheckGate> m_gate;
    // Shared with the coroutine, which may finish after the test has let go of it. The inner
    // optional is empty until there is an answer, so **m_answer is the yes or no itself.
    std::shared_ptr<std::optional<bool>> m_answer;

    // Returns while the question is still open. The pointer does not own the prompt and is no
    // longer valid once the prompt has closed and been deleted.
    PosPasswordPrompt *open(bool trimmed, bool withCancel)
    {
        m_answer = std::make_shared<std::optional<bool>>();
        QPointer<CheckGate> gate(m_gate.get());
        auto *prompt = new PosPasswordPrompt(promptTexts(trimmed, withCancel),
                                             [gate](QString password) { return heldCheck(gate, std::move(password)); });
        // Captures nothing on purpose: the lambda object dies when this method returns, while its
        // coroutine still runs and would read captures from it. Parameters are copied into the
        // coroutine and stay.
        auto run = [](QWidget *opener, PosPasswordPrompt *p, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            *out = co_await PosPasswordPrompt::ask(opener, p);
        };
        posRunDetached(run(m_window.get(), prompt, m_answer), QStringLiteral("TestPosPasswordPrompt: "));
        return prompt;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<WidgetTestEnv>();
        m_window = posTestWindow(1024, 700);
        m_gate = std::make_unique<CheckGate>();
    }

    void cleanup()
    {
        // The window goes first, because a test may end with its prompt still open, and that
        // prompt should close while the gate and the environment exist.
        m_window.reset();
        m_gate.reset();
        m_env.reset();
    }

    // What the check receives: as typed, or without the blanks around it; blanks alone are never sent.
    void sendsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("as typed") << false << QStringLiteral(" pass ") << QStringLiteral(" pass ");
        QTest::newRow("trimmed") << true << QStringLiteral(" pass ") << QStringLiteral("pass");
        // An empty sent column marks input that must not reach the check. Blanks count as nothing
        // even where they are otherwise kept as typed.
        QTest::newRow("blanks, as typed") << false << QStringLiteral("   ") << QString();
        QTest::newRow("blanks, trimmed") << true << QStringLiteral("   ") << QString();
    }
    void sendsWhatWasTyped()
    {
        QFETCH(bool, trimmed);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        PosPasswordPrompt *prompt = open(trimmed, false);
        QTRY_VERIFY(prompt->passwordEdit()->hasFocus());
        QTest::keyClicks(prompt->passwordEdit(), typed);
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
        if (sent.isEmpty()) {
            QVERIFY(m_gate->asked.isEmpty());
            QVERIFY(!prompt->isBusy());
            QCOMPARE(prompt->errorText(), QStringLiteral("Enter the password"));
            QVERIFY(prompt->errorLabel()->isVisible());
            QVERIFY(!m_answer->has_value());
            return;
        }
        // The whole list is compared, so a second send of the same password would fail too.
        QCOMPARE(m_gate->asked, QStringList{sent});
        m_gate->answer(QString());
        QTRY_VERIFY(m_answer->has_value());
        QCOMPARE(**m_answer, true);
        // By the time the answer is there, the overlay has already left the window's list.
        QVERIFY(PosOverlay::openIn(m_window.get()).isEmpty());
    }

    // While the check runs nothing closes the prompt and nothing sends again; a refusal is shown
    // and the prompt stays, with its field and buttons back.
    void busyWhileChecking()
    {
        PosPasswordPrompt *prompt = open(false, true);
        // Guarded, since the last check waits for the frame to be deleted.
        QPointer<PosDialogFrame> frame = prompt->frame();
        QVERIFY(frame);
        QTest::keyClicks(prompt->passwordEdit(), QStringLiteral("wrong"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QCOMPARE(m_gate->asked.size(), 1);
        QVERIFY(prompt->isBusy());
        QVERIFY(!prompt->passwordEdit()->isEnabled());
        QVERIFY(!prompt->confirmButton()->isEnabled());
        QVERIFY(!prompt->cancelButton()->isEnabled());
        QVERIFY(!prompt->closeButton()->isEnabled());
        // The ring stands where the caption was.
        QVERIFY(prompt->confirmButton()->text().isEmpty());
        auto *ring = prompt->confirmButton()->findChild<PosProgressRing *>();
        QVERIFY(ring && ring->isVisible());

        // Every way to send or close is tried while the check is held; the counts below must stay
        // at the one check and the one overlay.
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
        QTest::mouseClick(prompt->closeButton(), Qt::LeftButton);
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // Sent to the window, as the disabled field takes no keys.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(m_gate->asked.size(), 1);
        QCOMPARE(PosOverlay::openIn(m_window.get()).size(), 1);

        m_gate->answer(QStringLiteral("Wrong password"));
        QTRY_VERIFY(!prompt->isBusy());
        QCOMPARE(prompt->errorText(), QStringLiteral("Wrong password"));
        QCOMPARE(prompt->confirmButton()->text(), QStringLiteral("Continue"));
        // The ring is hidden rather than deleted, so the pointer found earlier still serves.
        QVERIFY(!ring->isVisible());
        QVERIFY(prompt->passwordEdit()->isEnabled() && prompt->closeButton()->isEnabled()
                && prompt->cancelButton()->isEnabled());
        // A refusal is not an answer: the question goes on until the password is accepted or the
        // prompt is closed.
        QVERIFY(!m_answer->has_value());

        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(m_answer->has_value());
        QCOMPARE(**m_answer, false);
        QTRY_VERIFY(!frame);
    }

    // A tap beside it and Escape leave it open; the close button answers no.
    void onlyItsButtonsClose()
    {
        PosPasswordPrompt *prompt = open(false, false);
        QVERIFY(!prompt->cancelButton());
        QTest::keyClicks(prompt->passwordEdit(), QStringLiteral("typed"));
        // (3, 3) is the corner of the overlay, beside the frame.
        QTest::mouseClick(PosOverlay::openIn(m_window.get()).first(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Escape);
        QCOMPARE(PosOverlay::openIn(m_window.get()).size(), 1);
        QVERIFY(!m_answer->has_value());
        QTest::mouseClick(prompt->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(m_answer->has_value());
        QCOMPARE(**m_answer, false);
        QVERIFY(m_gate->asked.isEmpty());
    }

    // The opener going away mid-check ends the prompt without an answer and without a crash.
    void openerGoneWhileChecking()
    {
        PosPasswordPrompt *prompt = open(false, false);
        QTest::keyClicks(prompt->passwordEdit(), QStringLiteral("pass"));
        QTest::keyClick(prompt->passwordEdit(), Qt::Key_Return);
        QCOMPARE(m_gate->asked.size(), 1);
        QPointer<PosPasswordPrompt> alive(prompt);
        // Deletes the opener, and the prompt with it, while the check still waits at the gate.
        m_window.reset();
        QTRY_VERIFY(m_answer->has_value());
        // The caller gets false, the same as from the close button.
        QCOMPARE(**m_answer, false);
        QTRY_VERIFY(!alive);
        // Wakes the check after its prompt has gone; handling the events lets whatever follows
        // from it run before the test ends.
        m_gate->answer(QString());
        QCoreApplication::processEvents();
    }
};

POS_TEST(TestPosPasswordPrompt)

#include "test_pos_password_prompt.moc"
