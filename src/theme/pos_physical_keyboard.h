#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// Notices a hardware keyboard at its first real key press (or a wide window), so that on-screen
// keyboards can stand back. Once detected it stays detected for the life of the process.
class PosPhysicalKeyboard : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void()>;

    static PosPhysicalKeyboard &instance();
    // Forgets a detected keyboard, as a new process would (tests that start the program again).
    static void resetForTesting();

    // Separate instances are for tests; the program uses instance().
    PosPhysicalKeyboard() = default;

    bool detected() const { return m_detected; }
    bool listening() const { return m_listening; }

    // The first call watches every key event of the application; later calls do nothing.
    void ensureListening();

    // One listener per owner, called once when the keyboard is first detected. A listener goes away
    // with its owner.
    void addListener(QObject *owner, Listener listener);
    void removeListener(QObject *owner);

    // A window this wide is assumed to have a keyboard attached.
    void assumePresentOnWideLayout(double width);

    // Never consumes the event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QObject> owner;
        Listener listener;
    };

    void markDetected();

    bool m_detected = false;
    bool m_listening = false;
    QList<Entry> m_listeners;
};
