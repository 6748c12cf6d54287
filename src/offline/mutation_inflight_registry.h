#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The mutations some part of this process is sending right now, so that the transaction engine
// and the sync worker never send the same one at once. In memory and per process; across
// processes the queue row's claim (MutationQueueStore::claim) does the same.
class MutationInflightRegistry : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static MutationInflightRegistry &instance();

    // True when the id was free and is now held.
    bool tryClaim(const QString &id);
    // Releasing an id not held does nothing.
    void release(const QString &id);
    bool isHeld(const QString &id) const { return m_ids.contains(id); }
    // The ids held now.
    QSet<QString> ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }

    // Holds the id for its lifetime when it was free: released on every way out.
    class Hold
    {
    public:
        Hold(MutationInflightRegistry &registry, QString id)
            : m_registry(registry)
            , m_id(std::move(id))
            , m_held(registry.tryClaim(m_id))
        {
        }
        ~Hold()
        {
            if (m_held)
                m_registry.release(m_id);
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        bool held() const { return m_held; }

    private:
        MutationInflightRegistry &m_registry;
        QString m_id;
        bool m_held;
    };

signals:
    // The last id held was released.
    void emptied();

private:
    QSet<QString> m_ids;
};
