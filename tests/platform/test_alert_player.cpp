#include "platform/pos_alert_player.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestPosAlertPlayer : public QObject
{
    Q_OBJECT

private slots:
    // The tones as a WAV: a PCM header and exactly the samples of 920 ms.
    void tonesBecomeAWav()
    {
        const QByteArray wav = posAlertTonesWav({{1000, 280}, {1300, 280}, {1600, 360}}, 22050);
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(22050));
        const quint32 dataBytes = qFromLittleEndian<quint32>(wav.constData() + 40);
        QCOMPARE(dataBytes, quint32((6174 + 6174 + 7938) * 2));
        QCOMPARE(wav.size(), int(44 + dataBytes));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    }

    // The system player neither blocks nor fails, whether or not an audio device is there; a file
    // that is missing or no sound does not play.
    void systemPlayerNeverFails()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("tones.wav"));
        const QString junk = dir.filePath(QStringLiteral("junk.wav"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(posAlertTonesWav({{880, 120}}));
        file.close();
        QFile bad(junk);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a sound");
        bad.close();

        const std::unique_ptr<PosAlertPlayer> player = PosAlertPlayer::createSystem();
        runTask(player->playWav(good)); // true with a sound device, false without one
        QVERIFY(!runTask(player->playWav(dir.filePath(QStringLiteral("missing.wav")))));
        QVERIFY(!runTask(player->playWav(junk)));
        runTask(player->playTones({{1000, 50}, {1300, 50}}));
        // Two plays in a row: the second replaces the first.
        runTask(player->playWav(good));
        runTask(player->playWav(good));
    }
};

POS_TEST(TestPosAlertPlayer)

#include "test_alert_player.moc"
