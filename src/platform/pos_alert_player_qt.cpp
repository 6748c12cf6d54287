// Elsewhere than on Windows: QSoundEffect plays the file; the tones are played as a WAV made here.
#include "platform/pos_alert_player.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QSaveFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>

namespace {

class PosQtAlertPlayer final : public PosAlertPlayer
{
public:
    QCoro::Task<bool> playWav(QString path) override
    {
        if (!looksLikeWav(path))
            co_return false;
        // One effect per call, kept until the next call: a later sound cuts the earlier one short,
        // as PlaySound does.
        auto effect = std::shared_ptr<QSoundEffect>(new QSoundEffect, [](QSoundEffect *e) { e->deleteLater(); });
        if (m_effect)
            m_effect->stop();
        m_effect = effect;
        effect->setSource(QUrl::fromLocalFile(path));
        // Loading happens in the background; wait for its outcome at most a second.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (effect->status() == QSoundEffect::Loading || effect->status() == QSoundEffect::Null) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            QPointer<QSoundEffect> watched(effect.get());
            co_await qCoro(effect.get(), &QSoundEffect::statusChanged, left);
            if (!watched)
                co_return false;
        }
        if (effect->status() != QSoundEffect::Ready) {
            // Qt 6.4 waits for ever on its sample loader when an effect whose load failed or is
            // still running is destroyed: such an effect is left alive.
            if (m_effect == effect)
                m_effect.reset();
            static auto *parked = new QList<std::shared_ptr<QSoundEffect>>;
            parked->append(effect);
            co_return false;
        }
        effect->play();
        co_return true;
    }

    QCoro::Task<bool> playTones(QList<PosAlertTone> tones) override
    {
        if (!m_tonesDir.isValid())
            co_return false;
        const QString path = QDir(m_tonesDir.path()).filePath(QStringLiteral("tones.wav"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(posAlertTonesWav(tones)) < 0 || !file.commit())
            co_return false;
        co_return co_await playWav(path);
    }

private:
    // A readable RIFF/WAVE file; anything else is never handed to QSoundEffect.
    static bool looksLikeWav(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray head = file.read(12);
        return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
    }

    std::shared_ptr<QSoundEffect> m_effect;
    QTemporaryDir m_tonesDir;
};

} // namespace

std::unique_ptr<PosAlertPlayer> PosAlertPlayer::createSystem()
{
    return std::make_unique<PosQtAlertPlayer>();
}
