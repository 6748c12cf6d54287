/*
 * Keeps one clock per running fade or tween, keyed by chip index, and works out the colour or look
 * from the time elapsed whenever it is asked. The timer only emits frame(); the receiver has to
 * answer with step(), which requests repaints, drops finished entries and stops the timer once
 * nothing is left.
 */
#include "screens/tables/floor_chip_motion.h"

#include <QEasingCurve>

#include <algorithm>

FloorChipMotion::FloorChipMotion(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &FloorChipMotion::frame);
}

void FloorChipMotion::run()
{
    // Starting an active timer again would restart its interval, so a burst of changes could hold
    // back the next frame.
    if (!m_timer.isActive())
        m_timer.start();
}

void FloorChipMotion::startFade(int index, const QColor &from, const QColor &to)
{
    Fade fade;
    fade.from = from;
    fade.to = to;
    fade.clock.start();
    m_fades.insert(index, fade);
    run();
}

void FloorChipMotion::startTween(int index, const Look &from)
{
    Tween tween;
    tween.from = from;
    tween.clock.start();
    m_tweens.insert(index, tween);
    // The larger of the two sizes is repainted while it runs.
    m_fades.remove(index);
    run();
}

std::optional<QColor> FloorChipMotion::fadeColor(int index) const
{
    const auto fade = m_fades.constFind(index);
    if (fade == m_fades.cend())
        return std::nullopt;
    const double t = std::clamp(double(fade->clock.elapsed()) / fadeMs, 0.0, 1.0);
    return FloorChipPainter::mix(fade->from, fade->to, t);
}

FloorChipMotion::Look FloorChipMotion::look(int index, const Look &target) const
{
    const auto tween = m_tweens.constFind(index);
    if (tween == m_tweens.cend())
        return target;
    const double linear = std::clamp(double(tween->clock.elapsed()) / tweenMs, 0.0, 1.0);
    const double t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(linear);
    const auto mixed = [t](double from, double to) { return from + (to - from) * t; };
    const Look &from = tween->from;
    return {QSizeF(mixed(from.size.width(), target.size.width()), mixed(from.size.height(), target.size.height())),
            FloorChipPainter::mix(from.color, target.color, t), mixed(from.selected, target.selected)};
}

void FloorChipMotion::dropTweensFrom(int count)
{
    for (auto it = m_tweens.begin(); it != m_tweens.end();)
        it = it.key() < count ? std::next(it) : m_tweens.erase(it);
}

void FloorChipMotion::step(int chipCount, const std::function<void(int, std::optional<QSizeF>)> &repaint)
{
    for (auto it = m_tweens.begin(); it != m_tweens.end();) {
        const int index = it.key();
        const bool done = it->clock.elapsed() >= tweenMs || index >= chipCount;
        // The ending frame still asks for a repaint, or the chip would stay as last drawn, part
        // way. The callback must not start or clear tweens, since that would invalidate the
        // iterator.
        if (index < chipCount)
            repaint(index, it->from.size);
        it = done ? m_tweens.erase(it) : std::next(it);
    }
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        const int index = it.key();
        const bool done = it->clock.elapsed() >= fadeMs;
        if (index < chipCount)
            repaint(index, std::nullopt);
        it = done ? m_fades.erase(it) : std::next(it);
    }
    if (m_fades.isEmpty() && m_tweens.isEmpty())
        m_timer.stop();
}

#include "moc_floor_chip_motion.cpp"
