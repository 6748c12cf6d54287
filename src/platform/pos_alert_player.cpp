/*
 * Builds a complete mono 16-bit WAV in memory: the sine samples of all tones are generated first,
 * because the header in front of them states their total size. Numbers go through two helpers that
 * write them little-endian, as RIFF demands, whatever the host's byte order.
 */
#include "platform/pos_alert_player.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

void alertWavAppend16(QByteArray &out, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void alertWavAppend32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

} // namespace

QByteArray posAlertTonesWav(const QList<PosAlertTone> &tones, int sampleRate)
{
    QByteArray samples;
    for (const PosAlertTone &tone : tones) {
        // The product is taken in 64 bits so it cannot overflow; 200 ms at 22050 Hz gives 4410
        // samples, a negative duration none.
        const int count = int(qint64(sampleRate) * qMax(tone.durationMs, 0) / 1000);
        const int ramp = qMax(1, sampleRate / 200); // 5 ms in and out: no clicks between tones
        for (int i = 0; i < count; ++i) {
            const double envelope = std::min({1.0, double(i) / ramp, double(count - i) / ramp});
            const double value = envelope * 0.8 * std::sin(2.0 * std::numbers::pi * tone.frequencyHz * i / sampleRate);
            // The peak is 0.8 * 32767, about 26214, which fits a qint16.
            alertWavAppend16(samples, quint16(qint16(std::lround(value * 32767.0))));
        }
    }
    QByteArray out("RIFF");
    // 36 is the header that follows this field: 4 bytes "WAVE", 24 of format chunk, 8 of data
    // chunk header.
    alertWavAppend32(out, quint32(36 + samples.size()));
    out.append("WAVEfmt ");
    alertWavAppend32(out, 16);
    alertWavAppend16(out, 1); // PCM
    alertWavAppend16(out, 1); // mono
    alertWavAppend32(out, quint32(sampleRate));
    alertWavAppend32(out, quint32(sampleRate * 2));
    alertWavAppend16(out, 2);
    alertWavAppend16(out, 16);
    out.append("data");
    alertWavAppend32(out, quint32(samples.size()));
    out.append(samples);
    return out;
}
