/*
 * Checks which sound a new-order alert plays and what it falls back to, without touching the sound
 * system. A recording player stands in for the real one, and a rig supplies temporary folders, the
 * list of system sound files and a delay that returns at once. Plays, tones and the focus callback
 * all land in one call list, so comparing that list checks their order as well as their choice.
 * The other tests cover the extracted sound file, the remembered path, a folder that cannot be
 * written and the focusing of windows.
 */
#include "background/pos_order_alert.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <QtEndian>
#include <QtTest>

#include <deque>

// Records what the alert asks of the sound system and answers as told.
class RecordingAlertPlayer : public PosAlertPlayer
{
public:
    QCoro::Task<bool> playWav(QString path) override
    {
        // Only the file name is logged, because the folder is a temporary one that differs from
        // run to run.
        calls.append(QStringLiteral("wav:") + QFileInfo(path).fileName());
        paths.append(path);
        // Each play takes one answer from the front; once none are left, plays succeed. A test
        // that sets no answers therefore sees every play work.
        const bool ok = answers.empty() ? true : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return ok;
    }
    QCoro::Task<bool> playTones(QList<PosAlertTone> tones) override
    {
        QStringList parts;
        for (const PosAlertTone &t : tones)
            parts << QStringLiteral("%1/%2").arg(t.frequencyHz).arg(t.durationMs);
        // A tone is logged as frequency/duration, so 1000 Hz for 280 ms reads "1000/280".
        calls.append(QStringLiteral("tones:") + parts.join(QLatin1Char(',')));
        co_return true;
    }

    QStringList calls;
    QStringList paths;
    std::deque<bool> answers;
};

class TestPosOrderAlert : public QObject
{
    Q_OBJECT

    struct Rig
    {
        // Both folders are declared before the alert, so they are destroyed after the rig has let
        // go of it.
        QTemporaryDir system;
        QTemporaryDir temp;
        std::shared_ptr<RecordingAlertPlayer> player = std::make_shared<RecordingAlertPlayer>();
        QList<qint64> gaps;
        QStringList log; // "focus" after each alert
        std::shared_ptr<PosOrderAlert> alert;

        // The order is the order of preference, and the tests use the positions 0 to 2 to name a
        // file.
        QStringList files() const
        {
            return {system.filePath(QStringLiteral("Alarm01.wav")), system.filePath(QStringLiteral("Ring10.wav")),
                    system.filePath(QStringLiteral("Windows Notify System Generic.wav"))};
        }
        // Four bytes are enough, since the recording player never opens the file. A failed check
        // here leaves only this function, not the calling test.
        void plant(int index)
        {
            QFile f(files().at(index));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RIFF");
        }
        Rig(const QString &tempFolder = QString())
        {
            PosOrderAlert::Options o;
            o.player = player;
            o.systemFiles = files();
            const QString folder = tempFolder.isEmpty() ? temp.path() : tempFolder;
            o.tempFolder = [folder] { return folder; };
            // Notes the requested wait and finishes immediately, so the gap between two plays can
            // be checked without spending it.
            o.delay = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
                gaps.append(wait.count());
                co_return;
            };
            alert = PosOrderAlert::create(o);
            // Focus goes into the player's list so that its place after the sounds is compared
            // too.
            alert->setFocusWindow([this] { player->calls.append(QStringLiteral("focus")); });
        }
    };

private slots:
    // Which sound plays, and what follows when it cannot.
    void sounds_data()
    {
        // "present" holds positions in the rig's file list, "answers" the result of each play in
        // turn, and "calls" the full expected log.
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("calls");

        const QString tones = QStringLiteral("tones:1000/280,1300/280,1600/360");
        QTest::newRow("the first system file") << QList<int>{0, 1, 2} << QList<bool>{}
                                               << QStringList{"wav:Alarm01.wav", "wav:Alarm01.wav", "focus"};
        QTest::newRow("Ring10 without Alarm01") << QList<int>{1} << QList<bool>{}
                                                << QStringList{"wav:Ring10.wav", "wav:Ring10.wav", "focus"};
        QTest::newRow("none: the application's sound") << QList<int>{} << QList<bool>{}
                                                       << QStringList{"wav:order_alert.wav", "wav:order_alert.wav", "focus"};
        // The second play goes ahead although the first failed, and its success alone keeps the
        // tones away.
        QTest::newRow("one play is enough") << QList<int>{2} << QList<bool>{false, true}
                                            << QStringList{"wav:Windows Notify System Generic.wav",
                                                           "wav:Windows Notify System Generic.wav", "focus"};
        // The tones come only after both plays have failed.
        QTest::newRow("neither plays: tones") << QList<int>{1} << QList<bool>{false, false}
                                              << QStringList{"wav:Ring10.wav", "wav:Ring10.wav", tones, "focus"};
    }

    void sounds()
    {
        QFETCH(QList<int>, present);
        QFETCH(QList<bool>, answers);
        Rig rig;
        for (int i : present)
            rig.plant(i);
        rig.player->answers.assign(answers.begin(), answers.end());
        // Must be set before the alert runs. It is limited to this row because Qt fails a test
        // whose ignored message never arrives.
        if (answers == QList<bool>{false, false})
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^PosOrderAlert: PlaySound failed for .*Ring10.wav$")));
        runTask(rig.alert->notifyNewOrder());
        QTEST(rig.player->calls, "calls");
        // The two plays lie one timer of 500 ms apart.
        QCOMPARE(rig.gaps, QList<qint64>{500});
    }

    // The application's sound is written to "velmora_pos_alert/order_alert.wav" in the temporary
    // folder, byte for byte, and is short enough for two plays 500 ms apart.
    void applicationSoundIsExtracted()
    {
        Rig rig;
        // Warming up only prepares the file; with no system file planted, that is the
        // application's own sound.
        runTask(rig.alert->warmUp());
        QVERIFY(rig.player->calls.isEmpty());
        const QString expected = QDir(rig.temp.path()).filePath(QStringLiteral("velmora_pos_alert/order_alert.wav"));
        QCOMPARE(rig.alert->soundPath(), expected);
        QFile written(expected);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile asset(QStringLiteral(":/sounds/order_alert.wav"));
        QVERIFY(asset.open(QIODevice::ReadOnly));
        const QByteArray bytes = asset.readAll();
        QCOMPARE(written.readAll(), bytes);

        // The reads below take four bytes at offsets 28 and 40, the last ending at 44, so the size
        // check keeps them inside the data.
        QVERIFY(bytes.startsWith("RIFF") && bytes.size() > 44);
        const quint32 byteRate = qFromLittleEndian<quint32>(bytes.constData() + 28);
        const quint32 dataBytes = qFromLittleEndian<quint32>(bytes.constData() + 40);
        // Stops the test before the division below could divide by zero.
        QVERIFY(byteRate > 0);
        // Bytes times 1000 over bytes per second gives milliseconds: 17640 bytes at 44100 per
        // second are 400 ms, within the limit.
        QVERIFY2(dataBytes * 1000 / byteRate <= 450, "the alert sound is longer than 0.45 s");
    }

    // Later alerts reuse the file found first, without looking again, until it is gone.
    void theFoundFileIsRemembered()
    {
        Rig rig;
        rig.plant(1);
        runTask(rig.alert->notifyNewOrder());
        rig.plant(0); // would win a new search
        runTask(rig.alert->notifyNewOrder());
        // Each alert logs three calls, two plays and a focus, so the second alert starts at index
        // 3 and the third at index 6.
        QCOMPARE(rig.player->calls.mid(3, 2), (QStringList{"wav:Ring10.wav", "wav:Ring10.wav"}));

        // With the remembered file gone the alert searches again, and now finds the preferred file
        // planted above.
        QVERIFY(QFile::remove(rig.files().at(1)));
        runTask(rig.alert->notifyNewOrder());
        QCOMPARE(rig.player->calls.mid(6, 2), (QStringList{"wav:Alarm01.wav", "wav:Alarm01.wav"}));
    }

    // A temporary folder that cannot take the file: tones, and no failure reaches the caller.
    void unwritableFolderFallsBackToTones()
    {
        QTemporaryDir dir;
        // An ordinary file takes the place of the temporary folder, so no subfolder can be created
        // beneath it.
        const QString blocker = dir.filePath(QStringLiteral("not_a_folder"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Rig rig(blocker);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^PosOrderAlert: asset extract failed: ")));
        runTask(rig.alert->warmUp());
        QVERIFY(rig.alert->soundPath().isEmpty());
        // Expected a second time because the failed extraction is tried again on the next alert,
        // and each ignored message covers one occurrence.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^PosOrderAlert: asset extract failed: ")));
        runTask(rig.alert->notifyNewOrder());
        // Without a file there is nothing to play, so no "wav:" entry comes before the tones.
        QCOMPARE(rig.player->calls, (QStringList{"tones:1000/280,1300/280,1600/360", "focus"}));
    }

    // Focusing raises shown windows and never shows a hidden one.
    void focusingLeavesHiddenWindowsHidden()
    {
        // Never shown, so it is still invisible unless the focusing itself shows it.
        QWindow hidden;
        QWindow shown;
        shown.show();
        PosOrderAlert::focusShownWindows();
        QVERIFY(!hidden.isVisible());
        QVERIFY(shown.isVisible());
    }
};

POS_TEST(TestPosOrderAlert)

#include "test_order_alert.moc"
