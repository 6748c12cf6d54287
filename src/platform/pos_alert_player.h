#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// One tone of the alert's fall-back sequence.
struct PosAlertTone
{
    int frequencyHz = 0;
    int durationMs = 0;
};

// What the new-order alert needs of the system's sound. Windows: PlaySoundW and Beep; elsewhere
// QSoundEffect. UI thread; neither call ever blocks it.
class PosAlertPlayer
{
public:
    virtual ~PosAlertPlayer() = default;

    // Starts playing a WAV file and completes once it plays or failed to start, without waiting
    // for its end. A later call may cut an earlier sound short. True when it started.
    virtual QCoro::Task<bool> playWav(QString path) = 0;
    // Plays the tones one after the other; completes when they were played (or handed to the
    // sound system). False when a tone failed.
    virtual QCoro::Task<bool> playTones(QList<PosAlertTone> tones) = 0;

    // The player of this operating system.
    static std::unique_ptr<PosAlertPlayer> createSystem();
};

// A WAV file (16-bit mono PCM) holding the tones one after another; for players that cannot beep.
QByteArray posAlertTonesWav(const QList<PosAlertTone> &tones, int sampleRate = 22050);
