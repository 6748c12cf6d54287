#pragma once

#include "theme/pos_layout.h"
#include "widgets/pos_awaited_outcome.h"

#include <QColor>
#include <QCoroTask>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct PosOverlayOptions
{
    // Laid over the window behind the panel: black at 35 % by default.
    QColor barrier = QColor(0, 0, 0, 89);
    bool dismissOnBarrierTap = true;
    bool dismissOnEscape = true;
    // Least distance between the panel and the window's edges.
    std::function<QMargins(const PosLayout &)> insets;
    // Largest panel size; the insets still apply.
    std::function<QSize(const PosLayout &)> maxSize;
};

// The one way the terminal shows a dialog: a panel inside the window over a barrier, never a second
// top-level window and never a nested event loop. While it is open nothing below it in its window
// gets mouse, touch, wheel or key input; it ends with the content's answer (accept) or none
// (cancel, a tap beside the panel or Escape where allowed, the opener or the window going away).
class PosOverlay : public QWidget
{
    Q_OBJECT

public:
    // Shows `content` over the opener's window, above everything there (earlier overlays too).
    // Gives none when there is no opener.
    static PosOverlay *open(QWidget *opener, QWidget *content, PosOverlayOptions options = {});
    // The overlay that holds the widget, or none.
    static PosOverlay *of(const QWidget *widget);
    // The open overlays of the widget's window, the lowest first.
    static QList<PosOverlay *> openIn(const QWidget *anyWidgetOfWindow);
    // Cancels every open overlay of the widget's window.
    static void closeAll(const QWidget *anyWidgetOfWindow);

    // Waits until the overlay closes. `readOnAccept` runs when it is accepted, while the content still
    // exists; none when it is cancelled or gone, or when there is no overlay.
    template<typename T>
    static QCoro::Task<std::optional<T>> result(PosOverlay *overlay, std::function<std::optional<T>()> readOnAccept);

    ~PosOverlay() override;

    QWidget *content() const { return m_content; }
    bool isClosed() const { return m_closed; }
    const PosOverlayOptions &options() const { return m_options; }

    void accept() { finish(true); }
    void cancel() { finish(false); }

signals:
    // Exactly once: on accept or cancel, or when the overlay is destroyed first.
    void closed(bool accepted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    PosOverlay(QWidget *window, QWidget *content, PosOverlayOptions options);
    void finish(bool accepted);
    void place();

    QWidget *m_content;
    PosOverlayOptions m_options;
    QPointer<QWidget> m_focusBefore;
    bool m_closed = false;
    bool m_pressedOnBarrier = false;
};

template<typename T>
QCoro::Task<std::optional<T>> PosOverlay::result(PosOverlay *overlay, std::function<std::optional<T>()> readOnAccept)
{
    if (!overlay || overlay->isClosed())
        co_return std::nullopt;
    auto outcome = std::make_unique<PosAwaitedOutcome>();
    auto answer = std::make_shared<std::optional<T>>();
    PosAwaitedOutcome *sink = outcome.get();
    QObject::connect(overlay, &PosOverlay::closed, sink, [sink, answer, read = std::move(readOnAccept)](bool accepted) {
        if (accepted && read)
            *answer = read();
        emit sink->settled();
    });
    // The wait resumes later (queued), after the overlay has gone.
    co_await qCoro(sink, &PosAwaitedOutcome::settled);
    co_return std::move(*answer);
}
