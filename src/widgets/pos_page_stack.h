#pragma once

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class PosAwaitedOutcome;
class QStackedLayout;
class QVBoxLayout;

// The pages of one window, the top one shown. A page is pushed (its opener waits for its result:
// true, false or none), replaces the current one, or becomes the only one (push-and-clear, which
// also closes the window's open overlays). Pages leave by deleteLater; a page that leaves without a
// result, or whose stack goes, gives none.
class PosPageStack : public QWidget
{
    Q_OBJECT

public:
    explicit PosPageStack(QWidget *parent = nullptr);
    ~PosPageStack() override;

    // The stack that holds the page (or one of its ancestors), or none.
    static PosPageStack *of(const QWidget *page);

    int count() const { return int(m_entries.size()); }
    QWidget *current() const;
    QWidget *pageAt(int index) const;

    // A strip across the top of every page, above the one shown (a sign that concerns them all):
    // laid out, never over a page, so it hides none of its controls. It stays until deleted.
    // When a strip comes, goes or changes its height, the page moves under the cashier's finger:
    // for a moment (tapGuard) a new press anywhere on the stack is held back, since it was aimed
    // at the page as it stood; the cashier taps again where the control now is. Presses already
    // down and overlays above the stack are left alone.
    void addTopStrip(QWidget *strip);

    // How long after the page moved a press is held back.
    static constexpr std::chrono::milliseconds tapGuard{500};
    void setTapGuard(std::chrono::milliseconds guard) { m_tapGuard = guard; }
    // A press now would be held back.
    bool holdsTaps() const;

    QCoro::Task<std::optional<bool>> push(QWidget *page);
    // The top page leaves with the result and the one below shows again; the only page stays.
    void pop(std::optional<bool> result = std::nullopt);
    // The page's way out: pops it when it is on top of its stack.
    static void popPage(QWidget *page, std::optional<bool> result = std::nullopt);
    void replace(QWidget *page);
    void pushAndClear(QWidget *page);

signals:
    void currentChanged(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void holdTaps();
    void stopWatchingPresses();
    // The press is one the stack holds back, or follows one it held.
    bool heldBack(QObject *watched, QEvent *event);

    struct Entry
    {
        QPointer<QWidget> page;
        QPointer<PosAwaitedOutcome> outcome;
        std::shared_ptr<std::optional<bool>> result;
    };

    void add(QWidget *page);
    void leave(int index, std::optional<bool> result);
    void showTop();

    QVBoxLayout *m_strips;
    QStackedLayout *m_layout;
    QList<Entry> m_entries;
    std::chrono::milliseconds m_tapGuard = tapGuard;
    QDeadlineTimer m_tapsHeldUntil;
    bool m_watchingPresses = false;
    // A held press's own moves and release, or its touch's, are held with it.
    bool m_holdingMouse = false;
    bool m_holdingTouch = false;
};
