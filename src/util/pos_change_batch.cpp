#include "util/pos_change_batch.h"

#include <QMetaObject>

PosChangeBatch::PosChangeBatch(QObject *owner, std::function<void()> announce)
    : m_owner(owner)
    , m_announce(std::move(announce))
{
}

void PosChangeBatch::bump()
{
    ++m_revision;
    touch();
}

void PosChangeBatch::touch()
{
    if (m_pending)
        return;
    m_pending = true;
    // Posted to the owner: the call is dropped with it.
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            // Cleared first: a change made by a listener is announced at the turn after.
            m_pending = false;
            m_announce();
        },
        Qt::QueuedConnection);
}
