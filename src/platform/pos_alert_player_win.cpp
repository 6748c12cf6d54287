// Windows: PlaySoundW plays the file asynchronously; Beep runs on a worker thread of its own, since
// each call returns only when its tone has ended.
#include "platform/pos_alert_player.h"

#include "platform/pos_blocking_call.h"

#include <QDebug>
#include <QDir>

#include <windows.h>
#include <mmsystem.h>

namespace {

class PosWindowsAlertPlayer final : public PosAlertPlayer
{
public:
    QCoro::Task<bool> playWav(QString path) override
    {
        // A NUL-terminated UTF-16 copy that lives for the call.
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        const BOOL played = ::PlaySoundW(name.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
        co_return played != FALSE;
    }

    QCoro::Task<bool> playTones(QList<PosAlertTone> tones) override
    {
        return PosBlockingCall::run<bool>([tones] {
            for (const PosAlertTone &tone : tones) {
                if (!::Beep(DWORD(tone.frequencyHz), DWORD(tone.durationMs))) {
                    qWarning().noquote() << QStringLiteral("PosOrderAlert: Beep failed: ") + QString::number(::GetLastError());
                    return false;
                }
            }
            return true;
        });
    }
};

} // namespace

std::unique_ptr<PosAlertPlayer> PosAlertPlayer::createSystem()
{
    return std::make_unique<PosWindowsAlertPlayer>();
}
