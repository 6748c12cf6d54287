#pragma once

#include <QSet>
#include <QString>

// The mutations some part of this process is sending right now, so that the transaction engine
// and the sync worker never send the same one at once. In memory and per process; across
// processes the queue row's claim (PosLocalDatabase::claimMutation) does the same.
class MutationInflightRegistry
{
public:
    static MutationInflightRegistry &instance();

    // True when the id was free and is now held.
    bool tryClaim(const QString &id);
    // Releasing an id not held does nothing.
    void release(const QString &id);
    bool isHeld(const QString &id) const { return m_ids.contains(id); }

private:
    QSet<QString> m_ids;
};
