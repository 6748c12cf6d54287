/*
 * Latches one flag from either of two signals, a key press seen by an application-wide event
 * filter or a wide layout, and then tells the registered listeners. Both paths end in
 * markDetected, which runs the listeners synchronously.
 */
#include "theme/pos_physical_keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

PosPhysicalKeyboard &PosPhysicalKeyboard::instance()
{
    static PosPhysicalKeyboard *keyboard = new PosPhysicalKeyboard;
    return *keyboard;
}

void PosPhysicalKeyboard::resetForTesting()
{
    instance().m_detected = false;
}

void PosPhysicalKeyboard::ensureListening()
{
    if (m_listening)
        return;
    m_listening = true;
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void PosPhysicalKeyboard::addListener(QObject *owner, Listener listener)
{
    if (!owner || !listener)
        return;
    // A second listener for the same owner is dropped; the first stays. This also keeps one
    // destroyed connection per owner.
    for (const Entry &entry : std::as_const(m_listeners)) {
        if (entry.owner == owner)
            return;
    }
    m_listeners.append({owner, std::move(listener)});
    connect(owner, &QObject::destroyed, this, [this, owner] { removeListener(owner); });
}

void PosPhysicalKeyboard::removeListener(QObject *owner)
{
    // While destroyed is being emitted the QPointer already reads null, so comparing with the
    // owner alone would leave its entry behind.
    m_listeners.removeIf([owner](const Entry &entry) { return entry.owner.isNull() || entry.owner == owner; });
    if (owner)
        disconnect(owner, &QObject::destroyed, this, nullptr);
}

void PosPhysicalKeyboard::assumePresentOnWideLayout(double width)
{
    if (!m_detected && width >= 1200)
        markDetected();
}

bool PosPhysicalKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_detected && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // A held key or a bare Shift is no evidence of typing; the flag waits for another key.
        if (!key->isAutoRepeat() && !isModifierOnly(key->key()))
            markDetected();
    }
    return QObject::eventFilter(watched, event);
}

void PosPhysicalKeyboard::markDetected()
{
    if (m_detected)
        return;
    // Set before the calls below, so that a listener which causes another detection returns early
    // instead of notifying twice.
    m_detected = true;
    // A listener may add or remove listeners; the ones registered now are called once each, unless
    // their owner is gone by then.
    const QList<Entry> listeners = m_listeners;
    for (const Entry &entry : listeners) {
        if (!entry.owner.isNull())
            entry.listener();
    }
}

#include "moc_pos_physical_keyboard.cpp"
