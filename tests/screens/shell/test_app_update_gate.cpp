#include "core/build_config.h"
#include "l10n/pos_locale_controller.h"
#include "screens/shell/app_update_gate.h"
#include "screens/shell/pos_shell_nav_bar.h"
#include "shell_rig.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "support/visual_text.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

} // namespace

// Records what the download buttons hand to the system, whatever the scheme.
class GateUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Called by its name, given as "open" to `setUrlHandler`, so it must stay a slot taking one
    // QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

class TestAppUpdateGate : public QObject
{
    Q_OBJECT

    GateUrlRecorder m_urls;
    // Holds the refused schemes too: without a handler here, an address let through by mistake
    // would go to the real system and leave no record.
    const QStringList m_schemes{"http", "https", "file", "javascript", "velmora", "ftp"};

    // The shell opened over the stand-in answering the update check with `answer`.
    static PosShellScreen *openWith(ShellRig &rig, const Json &answer)
    {
        // Set before the shell opens, because opening already sends the first check.
        rig.answerUpdate(answer);
        return rig.open(ShellRig::staff({"pos.tables", "pos.orders"}));
    }

    // Includes the check made on opening, so tests take a count first and compare against it.
    int checks(ShellRig &rig) const { return rig.f.server.requestsTo(QStringLiteral("GET"), ShellRig::updatePath).size(); }

private slots:
    void initTestCase()
    {
        // The build's version, as the program entry sets it.
        QCoreApplication::setApplicationVersion(QStringLiteral(POS_APP_VERSION));
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_urls, "open");
    }
    void cleanupTestCase()
    {
        // The handlers hold for the whole process; left in place, they would catch addresses
        // opened by later tests.
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { m_urls.opened.clear(); }

    // What the answer shows: nothing, the banner or the forced card.
    void answers_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("body");
        // The phase counts for nothing when no update is available.
        QTest::newRow("no update") << Json{{"update_available", false}, {"phase", "forced"}} << "none" << "";
        // Only the JSON value true counts, not the text "true".
        QTest::newRow("true as text") << Json{{"update_available", "true"}, {"phase", "forced"}} << "none" << "";
        // The missing version leaves an empty place in the sentence, hence the two spaces in the
        // expected text.
        QTest::newRow("forced, no message, no version")
            << Json{{"update_available", true}, {"phase", "forced"}} << "forced"
            << "The update grace period ended. Install version  to continue.";
        // The server's message replaces the standard sentence: trimmed at both ends, with its tags
        // shown as plain characters.
        QTest::newRow("forced with message")
            << Json{{"update_available", true}, {"phase", "forced"}, {"message", "  <b>Install 2.0</b>  "}} << "forced"
            << "<b>Install 2.0</b>";
        QTest::newRow("grace") << Json{{"update_available", true}, {"phase", "grace"}, {"latest_version", "2.1.0"}}
                               << "banner"
                               << "A new update (2.1.0) is available. You can continue for now, but must update later.";
        // A phase the gate does not know gives the mild form, the banner, and never locks the
        // till.
        QTest::newRow("unknown phase") << Json{{"update_available", true}, {"phase", "soon"}, {"seconds_remaining", 600}}
                                       << "banner" << "A new update () is available. You can continue for now, but must update later.";
    }
    void answers()
    {
        QFETCH(Json, answer);
        QFETCH(QString, shown);
        QFETCH(QString, body);
        ShellRig rig;
        PosShellScreen *shell = openWith(rig, answer);
        AppUpdateGate *gate = shell->updateGate();
        QVERIFY(gate);
        QCOMPARE(gate->banner()->isVisible(), shown == QLatin1String("banner"));
        QCOMPARE(gate->forcedLayer()->isVisible(), shown == QLatin1String("forced"));
        // The shell's content is disabled only under the forced card; the banner leaves it usable.
        QCOMPARE(gate->content()->isEnabled(), shown != QLatin1String("forced"));
        // The body is taken as the second label found in the layer, so a label added before it
        // would break this check.
        if (shown == QLatin1String("forced"))
            QCOMPARE(PosTestVisual::withoutMarks(gate->findChild<QWidget *>(QStringLiteral("updateForcedLayer"))
                                     ->findChildren<QLabel *>()
                                     .at(1)
                                     ->text()),
                     body);
        if (shown == QLatin1String("banner")) {
            // Holds for both banner rows: "grace" carries no time, and "soon" carries 600 seconds
            // but is not the grace phase.
            QVERIFY(!gate->isCountdownRunning());
            QCOMPARE(PosTestVisual::withoutMarks(gate->banner()->findChildren<QLabel *>().at(1)->text()), body);
        }
        POS_VERIFY_PLAIN_TEXT(rig.window.get());
        // The check never carried the session's token.
        const standin::Request check = rig.f.server.requestsTo(QStringLiteral("GET"), ShellRig::updatePath).last();
        QVERIFY(!check.hasHeader("Authorization"));
        QCOMPARE(check.queryValue(QStringLiteral("product")), QStringLiteral("pos"));
        QCOMPARE(check.queryValue(QStringLiteral("platform")), QStringLiteral("windows"));
        QCOMPARE(check.queryValue(QStringLiteral("current_version")), QStringLiteral(POS_APP_VERSION));
    }

    // The time left: hours and minutes, or minutes (at least 1); nothing below a second.
    void remaining_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Minutes are rounded down: 3600 gives 1h 0m, and 3599 gives 59 rather than 60. 59 seconds
        // would give 0 and is raised to 1.
        QTest::newRow("an hour") << qint64(3600) << "Time left before lock: 1h 0m";
        QTest::newRow("just under") << qint64(3599) << "Time left before lock: 59m";
        QTest::newRow("seconds") << qint64(59) << "Time left before lock: 1m";
        QTest::newRow("none") << qint64(0) << "";
    }
    void remaining()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        WidgetTestEnv env;
        QCOMPARE(PosTestVisual::withoutMarks(AppUpdateGate::remainingText(seconds, PosLocaleController::instance().l10n())), text);
    }

    // "seconds_remaining" as the text 90: 1 minute, still 1 after a tick, no re-check at 30 left,
    // the next tick (30 before it) empties the time and asks again; every later tick asks again.
    void countdown()
    {
        ShellRig rig;
        PosShellScreen *shell = openWith(rig, Json{{"update_available", true}, {"phase", "grace"}, {"seconds_remaining", "90"}});
        AppUpdateGate *gate = shell->updateGate();
        QVERIFY(gate->isCountdownRunning());
        QCOMPARE(PosTestVisual::withoutMarks(gate->remainingLabel()->text()), QStringLiteral("Time left before lock: 1m"));
        // Taken after opening, so the first check is already in it.
        const int before = checks(rig);
        // Found by its interval. Each firing takes 30 off the count, however little real time has
        // passed: 90, 60, 30, 0.
        ManualPollTimer *tick = rig.runningTimer(AppUpdateGate::tickMs);
        QVERIFY(tick);
        QVERIFY(tick->fire());
        QCOMPARE(gate->remainingSeconds(), std::optional<qint64>(60));
        QCOMPARE(PosTestVisual::withoutMarks(gate->remainingLabel()->text()), QStringLiteral("Time left before lock: 1m"));
        QVERIFY(tick->fire());
        QCOMPARE(gate->remainingSeconds(), std::optional<qint64>(30));
        // Gives a check wrongly started by the tick the chance to show before the count is
        // compared.
        QTest::qWait(0);
        QCOMPARE(checks(rig), before);
        QVERIFY(tick->fire());
        QCOMPARE(gate->remainingSeconds(), std::optional<qint64>(0));
        QVERIFY(!gate->remainingLabel()->isVisible());
        // The tick only starts the request, so the count is awaited.
        QTRY_COMPARE(checks(rig), before + 1);
        // The same answer again: the count stays at 0 and the next tick asks again.
        QTRY_VERIFY(tick->isActive());
        QVERIFY(tick->fire());
        QTRY_COMPARE(checks(rig), before + 2);
        QCOMPARE(gate->remainingSeconds(), std::optional<qint64>(0));
    }

    // A dismissed banner stays away after another grace answer; a forced answer brings the card.
    void dismissedThenForced()
    {
        ShellRig rig;
        PosShellScreen *shell = openWith(rig, Json{{"update_available", true}, {"phase", "grace"}, {"seconds_remaining", 3600}});
        AppUpdateGate *gate = shell->updateGate();
        QVERIFY(gate->banner()->isVisible());
        QTest::mouseClick(gate->bannerCloseButton(), Qt::LeftButton);
        QVERIFY(!gate->banner()->isVisible());
        rig.answerUpdate(Json{{"update_available", true}, {"phase", "grace"}, {"seconds_remaining", 1800}});
        // `runTask` returns when the check has ended, so the gate can be read at once.
        runTask(shell->checkAppUpdate());
        // A new time is taken over even while the banner is dismissed, unlike the repeated 90 in
        // `countdown`.
        QCOMPARE(gate->remainingSeconds(), std::optional<qint64>(1800));
        QVERIFY(!gate->banner()->isVisible());
        rig.answerUpdate(Json{{"update_available", true}, {"phase", "forced"}});
        runTask(shell->checkAppUpdate());
        QVERIFY(gate->forcedLayer()->isVisible());
        // The forced answer also clears the dismissal, so the earlier close does not count against
        // the card.
        QVERIFY(!gate->isDismissed());
        // "Check again" asks the server.
        const int before = checks(rig);
        QTest::mouseClick(gate->recheckButton(), Qt::LeftButton);
        QTRY_COMPARE(checks(rig), before + 1);
    }

    // The forced card lets no click or key reach the shell.
    void forcedBlocksTheShell()
    {
        ShellRig rig;
        PosShellScreen *shell = openWith(rig, Json{{"update_available", true}, {"phase", "forced"}});
        AppUpdateGate *gate = shell->updateGate();
        QVERIFY(gate->forcedLayer()->isVisible());
        QWidget *destination = shell->navBar()->destination(2);
        const QPoint at = destination->mapTo(rig.window.get(), destination->rect().center());
        // The click goes to whatever widget lies on top at that point, as a real one would. Sent
        // straight to the destination, it would pass by the card and prove nothing.
        QTest::mouseClick(rig.window->childAt(at), Qt::LeftButton, {}, rig.window->childAt(at)->mapFrom(rig.window.get(), at));
        QCOMPARE(shell->selectedIndex(), 0);
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(rig.window.get(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            // No focus at all is fine; focus on something inside the shell's content is not.
            QVERIFY(!focus || !gate->content()->isAncestorOf(focus));
        }
        // Space presses a focused button, so this would switch the page if a destination had kept
        // the focus.
        QTest::keyClick(rig.window.get(), Qt::Key_Space);
        QCOMPARE(shell->selectedIndex(), 0);
    }

    // Only an absolute http or https address with a host reaches the system's handler.
    void download_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        // The spaces around the address are trimmed before it is opened.
        QTest::newRow("https") << " https://downloads.example.com/pos.exe " << "https://downloads.example.com/pos.exe";
        QTest::newRow("http") << "http://downloads.example.com/pos.exe" << "http://downloads.example.com/pos.exe";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("file") << "file:///C:/Windows/system32/cmd.exe" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("own scheme") << "velmora://update" << "";
        // Three slashes leave the host empty, so the right scheme alone is not enough.
        QTest::newRow("no host") << "https:///pos.exe" << "";
        QTest::newRow("relative") << "/downloads/pos.exe" << "";
    }
    void download()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        ShellRig rig;
        PosShellScreen *shell = openWith(rig, Json{{"update_available", true}, {"phase", "grace"}, {"download_url", address.toStdString()}});
        // The same address is tried from both places, first the banner's button and then the
        // forced card's.
        QTest::mouseClick(shell->updateGate()->bannerDownloadButton(), Qt::LeftButton);
        rig.answerUpdate(Json{{"update_available", true}, {"phase", "forced"}, {"download_url", address.toStdString()}});
        runTask(shell->checkAppUpdate());
        QTest::mouseClick(shell->updateGate()->forcedDownloadButton(), Qt::LeftButton);
        if (opened.isEmpty()) {
            QVERIFY(m_urls.opened.isEmpty());
        } else {
            // One from the banner and one from the card; a single entry would mean that one of the
            // buttons did nothing.
            QCOMPARE(m_urls.opened.size(), 2);
            QCOMPARE(m_urls.opened.first(), QUrl(opened));
        }
    }
};

// The .moc include below is needed because the classes with Q_OBJECT are declared in this source
// and not in a header.
POS_TEST(TestAppUpdateGate)
#include "test_app_update_gate.moc"
