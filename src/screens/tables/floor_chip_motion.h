#pragma once

#include "screens/tables/floor_chip_painter.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <optional>

// The canvas's running changes: a home card's colour fading to its new state, and an editor chip
// on its way from what was drawn to its new size, colour and border. Ticks frame() about every
// 16 ms while anything runs.
class FloorChipMotion : public QObject
{
    Q_OBJECT

public:
    using Look = FloorChipPainter::Look;
    static constexpr int fadeMs = 200;
    static constexpr int tweenMs = 180;

    explicit FloorChipMotion(QObject *parent = nullptr);

    void startFade(int index, const QColor &from, const QColor &to);
    // Starts a tween from the look drawn before a change; a fade of that chip ends.
    void startTween(int index, const Look &from);
    // The colour of a fading card now; none when it does not fade.
    std::optional<QColor> fadeColor(int index) const;
    bool tweening(int index) const { return m_tweens.contains(index); }
    // The look of a chip now: the target, or part way to it from where its tween started.
    Look look(int index, const Look &target) const;
    int tweens() const { return int(m_tweens.size()); }
    void clearFades() { m_fades.clear(); }
    void clearTweens() { m_tweens.clear(); }
    // Ends the tweens of chips at or past the count.
    void dropTweensFrom(int count);
    // One frame: repaint(index, the size the tween started from) for each tween, repaint(index,
    // none) for each fade, of chips below the count; those that ended are dropped.
    void step(int chipCount, const std::function<void(int index, std::optional<QSizeF> fromSize)> &repaint);

signals:
    void frame();

private:
    struct Fade
    {
        QColor from;
        QColor to;
        QElapsedTimer clock;
    };
    struct Tween
    {
        Look from;
        QElapsedTimer clock;
    };

    void run();

    QHash<int, Fade> m_fades;
    QHash<int, Tween> m_tweens;
    QTimer m_timer;
};
