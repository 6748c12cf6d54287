/*
 * Drives the owner password dialog with simulated keys and clicks and checks both ends of it: the
 * requests the loopback server recorded and the answer confirm() returns. A case calls open(),
 * which starts confirm() as a detached coroutine and finds the dialog it put over m_window. The
 * coroutine writes its outcome to m_answer, so a case can tell "no answer yet" from true and
 * false, while checks() reads back what reached the server. init() builds environment, fixture and
 * window anew for a case, and cleanup() drops them in reverse.
 */
#include "../../data/data_fixture.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/cashier/pos_owner_password_dialog.h"
#include "support/test_registry.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kOwnerCheckPath = QStringLiteral("/api/v1/pos/auth/verify-owner-password");

} // namespace

// The owner password dialog against the stand-in over loopback: what is sent, what is shown, and
// what it answers.
class TestOwnerPasswordDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<DataFixture> m_f;
    std::unique_ptr<QWidget> m_window;
    // Empty until the dialog answers. It is shared with the coroutine, so a late write still lands
    // in live memory after this member has been replaced.
    std::shared_ptr<std::optional<bool>> m_answer;

    // Opens the dialog over the window; its answer lands in m_answer.
    PosOwnerPasswordDialog *open()
    {
        m_answer = std::make_shared<std::optional<bool>>();
        auto answer = m_answer;
        // The lambda captures nothing and takes what it needs by value: parameters are kept in the
        // coroutine's frame, while captures would sit in the lambda object, which is gone once
        // open() returns.
        auto run = [](QWidget *opener, std::shared_ptr<PosApi> api, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
            *out = co_await PosOwnerPasswordDialog::confirm(opener, std::move(api));
        };
        posRunDetached(run(m_window.get(), m_f->api, answer), QStringLiteral("TestOwnerPasswordDialog: "));
        // Searched without a turn of the event loop, so confirm() must have put up its overlay
        // before it first suspends. If it has not, the caller's QVERIFY catches the nullptr.
        for (PosOverlay *overlay : PosOverlay::openIn(m_window.get()))
            if (auto *dialog = qobject_cast<PosOwnerPasswordDialog *>(overlay->content()))
                return dialog;
        return nullptr;
    }

    QList<standin::Request> checks() const { return m_f->server.requestsTo(QStringLiteral("POST"), kOwnerCheckPath); }

private slots:
    void init()
    {
        m_env = std::make_unique<WidgetTestEnv>();
        m_f = std::make_unique<DataFixture>();
        m_window = posTestWindow(1024, 700);
    }

    void cleanup()
    {
        // The window goes first, with whatever is still open in it, while the API and the server
        // behind it still exist.
        m_window.reset();
        m_f.reset();
        m_env.reset();
    }

    void blanksOnlyAskWithoutRequest()
    {
        PosOwnerPasswordDialog *dialog = open();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->passwordEdit()->hasFocus());
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("   "));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        // The first comparison ties the text to its key, the second pins the English wording; a
        // lookup giving the same wrong text on both sides would pass the first alone.
        QCOMPARE(dialog->errorText()->text(), posL10n().t(QStringLiteral("register.ownerPasswordRequired")));
        QCOMPARE(dialog->errorText()->text(), QStringLiteral("Enter the owner password"));
        QCOMPARE(checks().size(), 0);
        QVERIFY(!m_answer->has_value());
    }

    void refusalShownThenAccepted()
    {
        PosOwnerPasswordDialog *dialog = open();
        QVERIFY(dialog);
        // Blanks around are part of what is sent; the stand-in refuses it with 422, not 401.
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral(" ") + standin::Restaurant::kOwnerPassword + QStringLiteral(" "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isBusy() && dialog->errorText()->isVisible());
        QCOMPARE(dialog->errorText()->text(), QStringLiteral("The owner password is incorrect."));
        QCOMPARE(checks().size(), 1);
        QCOMPARE(checks().first().json()["password"],
                 standin::Json((QStringLiteral(" ") + standin::Restaurant::kOwnerPassword + QStringLiteral(" ")).toStdString()));
        QVERIFY(checks().first().header("Authorization").startsWith("Bearer "));
        QVERIFY(!m_answer->has_value());
        // The session stays signed in after a refusal.
        QVERIFY(m_f->client->hasToken());

        // keyClicks adds to what the field holds, so any rest of the refused attempt has to go
        // first.
        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), standin::Restaurant::kOwnerPassword);
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(m_answer->has_value());
        // The first star goes through the shared_ptr, the second through the optional, which must
        // hold a value by then; hence the wait above.
        QCOMPARE(**m_answer, true);
        QVERIFY(PosOverlay::openIn(m_window.get()).isEmpty());
    }

    void enterTwiceSendsOne()
    {
        PosOwnerPasswordDialog *dialog = open();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->passwordEdit(), standin::Restaurant::kOwnerPassword);
        // Set before Return is pressed: the held response keeps the request open, so the busy
        // state lasts long enough to be looked at.
        m_f->server.setFault(QStringLiteral("POST"), kOwnerCheckPath, standin::Response::held(), 1);
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTRY_COMPARE(m_f->server.heldCount(), 1);
        QVERIFY(dialog->isBusy() && !dialog->passwordEdit()->isEnabled() && !dialog->closeButton()->isEnabled()
                && !dialog->confirmButton()->isEnabled());
        // The server is still holding the first request here. A second Return or a confirm tap
        // that got through would raise the count to 2, and a close tap that got through would
        // answer false.
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        m_f->server.releaseHeld();
        QTRY_VERIFY(m_answer->has_value());
        QCOMPARE(**m_answer, true);
        QCOMPARE(checks().size(), 1);
    }

    void closeAnswersFalse()
    {
        PosOwnerPasswordDialog *dialog = open();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("typed"));
        // Closing may delete the field, so it is watched through a QPointer. The check at the end
        // takes either outcome, field gone or field emptied, as long as the typed text does not
        // remain in it.
        QPointer<QLineEdit> edit = dialog->passwordEdit();
        // A tap beside the dialog and Escape do not close it.
        QTest::mouseClick(PosOverlay::openIn(m_window.get()).first(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Escape);
        QVERIFY(!m_answer->has_value());
        QCOMPARE(PosOverlay::openIn(m_window.get()).size(), 1);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(m_answer->has_value());
        QCOMPARE(**m_answer, false);
        QVERIFY(!edit || edit->text().isEmpty());
        QCOMPARE(checks().size(), 0);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// class would have no meta-object code to link.
POS_TEST(TestOwnerPasswordDialog)

#include "test_owner_password_dialog.moc"
