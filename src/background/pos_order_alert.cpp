/*
 * Plays the new-order alert, then runs the focus callback even when the sound has failed.
 * notifyNewOrder awaits playSound, which takes its file from resolveWavPath; that tries the
 * remembered path, then the system's files, then extractAsset. They share m_soundPath, which
 * warmUp can fill early so that the first alert skips the search. Without a path, or when both
 * plays fail, the player's tones take over.
 */
#include "background/pos_order_alert.h"

#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QWindow>

#include <exception>

namespace {

void orderAlertLog(const QString &message)
{
    qDebug().noquote() << QStringLiteral("PosOrderAlert: ") + message;
}

} // namespace

// m_options is declared before m_player, so the options are already moved in when the player is
// chosen from them. The body fills each unset option, so later code uses systemFiles, tempFolder
// and delay without a check.
PosOrderAlert::PosOrderAlert(Options options)
    : m_options(std::move(options))
    , m_player(m_options.player ? m_options.player : std::shared_ptr<PosAlertPlayer>(PosAlertPlayer::createSystem()))
{
    if (!m_options.systemFiles)
        m_options.systemFiles = windowsSoundFiles;
    if (!m_options.tempFolder)
        m_options.tempFolder = [] { return QDir::tempPath(); };
    if (!m_options.delay)
        m_options.delay = [](std::chrono::milliseconds wait) { return QCoro::sleepFor(wait); };
}

std::shared_ptr<PosOrderAlert> PosOrderAlert::create()
{
    return create(Options{});
}

std::shared_ptr<PosOrderAlert> PosOrderAlert::create(Options options)
{
    // The constructor is private, which rules out make_shared; ownership by a shared_ptr is what
    // lets shared_from_this work.
    return std::shared_ptr<PosOrderAlert>(new PosOrderAlert(std::move(options)));
}

PosOrderAlert &PosOrderAlert::instance()
{
    static const std::shared_ptr<PosOrderAlert> alert = create();
    return *alert;
}

QCoro::Task<void> PosOrderAlert::notifyNewOrder()
{
    // Held in the coroutine frame, so the object outlives each suspension even if the caller drops
    // its own pointer.
    const std::shared_ptr<PosOrderAlert> self = shared_from_this();
    try {
        co_await playSound();
    } catch (const std::exception &e) {
        orderAlertLog(QStringLiteral("alert failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        orderAlertLog(QStringLiteral("alert failed"));
    }
    try {
        if (m_focus)
            m_focus();
    } catch (...) {
        // Focusing is a courtesy; the sound has played.
    }
}

QCoro::Task<void> PosOrderAlert::warmUp()
{
    const std::shared_ptr<PosOrderAlert> self = shared_from_this();
    resolveWavPath();
    co_return;
}

QCoro::Task<void> PosOrderAlert::playSound()
{
    const std::optional<QString> path = resolveWavPath();
    if (!path) {
        co_await m_player->playTones(fallbackTones);
        co_return;
    }
    const bool first = co_await m_player->playWav(*path);
    co_await m_options.delay(replayGap);
    const bool second = co_await m_player->playWav(*path);
    // One good play is enough: false then true brings no tones, false twice does.
    if (!first && !second) {
        orderAlertLog(QStringLiteral("PlaySound failed for ") + *path);
        co_await m_player->playTones(fallbackTones);
    }
}

std::optional<QString> PosOrderAlert::resolveWavPath()
{
    // The remembered file is checked again at each alert, since a copy in the temporary folder can
    // be deleted in between; the search then starts over.
    if (!m_soundPath.isEmpty() && QFileInfo::exists(m_soundPath))
        return m_soundPath;
    for (const QString &candidate : *m_options.systemFiles) {
        if (QFileInfo::exists(candidate)) {
            m_soundPath = candidate;
            return m_soundPath;
        }
    }
    return extractAsset();
}

std::optional<QString> PosOrderAlert::extractAsset()
{
    QFile asset(m_options.assetPath);
    QByteArray bytes;
    // The first failure fills this text, and the later steps run only while it is empty.
    QString error;
    if (!asset.open(QIODevice::ReadOnly))
        error = QStringLiteral("cannot read ") + m_options.assetPath + QStringLiteral(": ") + asset.errorString();
    else
        bytes = asset.readAll();
    const QDir folder(QDir(m_options.tempFolder()).filePath(QStringLiteral("velmora_pos_alert")));
    const QString target = folder.filePath(QStringLiteral("order_alert.wav"));
    if (error.isEmpty() && !folder.exists() && !QDir().mkpath(folder.path()))
        error = QStringLiteral("cannot make ") + folder.path();
    if (error.isEmpty()) {
        // Written aside and renamed over any earlier copy: a half-written file never plays.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString();
    }
    if (!error.isEmpty()) {
        orderAlertLog(QStringLiteral("asset extract failed: ") + error);
        return std::nullopt;
    }
    m_soundPath = target;
    return m_soundPath;
}

void PosOrderAlert::focusShownWindows()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        // Clears only the minimized bit, so a window that was also maximized keeps that state.
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
    }
}
