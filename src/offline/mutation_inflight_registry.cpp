/*
 * Guards against sending a mutation twice at once, by keeping the ids in flight in one set.
 */
#include "offline/mutation_inflight_registry.h"

MutationInflightRegistry &MutationInflightRegistry::instance()
{
    static auto *registry = new MutationInflightRegistry;
    return *registry;
}

bool MutationInflightRegistry::tryClaim(const QString &id)
{
    if (m_ids.contains(id))
        return false;
    m_ids.insert(id);
    return true;
}

void MutationInflightRegistry::release(const QString &id)
{
    // Emitted only when a removal empties the set, never for an unknown id.
    if (m_ids.remove(id) && m_ids.isEmpty())
        emit emptied();
}

#include "moc_mutation_inflight_registry.cpp"
