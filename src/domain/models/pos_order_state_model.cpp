/*
 * Holds the current order state, decides which new states may replace it, and derives totals, the
 * pending kitchen count and tax labels from it. Entities are mapped and passed to applyState(), or
 * to clear() when they carry no order; the local kitchen dispatch builds a changed copy and takes
 * the same route. Each accepted change sets the state, drops the cached totals and settles the
 * revision before bumpVersion() emits, because listeners run inside that call.
 */
#include "domain/models/pos_order_state_model.h"

#include "domain/mappers/order_state_mapper.h"

namespace {

const QString kKitchenDispatchedSuffix = QStringLiteral("|kitchen_dispatched");

} // namespace

PosOrderStateModel::PosOrderStateModel(QObject *parent)
    : QObject(parent)
{
}

bool PosOrderStateModel::applyFromEntity(const PosTableOrderEntity &entity, bool force,
                                         std::optional<qint64> settlementLockVersion)
{
    if (!entity.hasEmbeddedOrder())
        return clear(settlementLockVersion);
    return applyState(OrderStateMapper::fromEntity(entity), force, settlementLockVersion);
}

bool PosOrderStateModel::applyState(const PosOrderStateEntity &newState, bool force,
                                    std::optional<qint64> settlementLockVersion)
{
    // Tested ahead of force, so even a forced state is refused once another accepted change has
    // moved the version.
    if (settlementLockVersion && *settlementLockVersion != m_version)
        return false;
    if (!force) {
        const qint64 incoming = newState.sourceRevision();
        // With m_revision at 7, a state at 5 is refused, one at 7 goes on to the snapshot test,
        // and one at 0 skips this test as unnumbered.
        if (incoming > 0 && incoming < m_revision)
            return false;
        if (m_state && !m_state->snapshotHash().isEmpty() && m_state->snapshotHash() == newState.snapshotHash())
            return false;
    }
    m_state = newState;
    m_totalsCache.reset();
    // An unnumbered state still advances the counter: 7 becomes 8, so a late answer numbered 7 is
    // then stale.
    if (newState.sourceRevision() < 1)
        ++m_revision;
    else
        m_revision = newState.sourceRevision();
    bumpVersion();
    return true;
}

bool PosOrderStateModel::clear(std::optional<qint64> settlementLockVersion)
{
    if (settlementLockVersion && *settlementLockVersion != m_version)
        return false;
    m_state.reset();
    m_totalsCache.reset();
    // Moving the revision on keeps a late unforced answer, numbered below the new value, from
    // bringing the forgotten order back.
    ++m_revision;
    bumpVersion();
    return true;
}

bool PosOrderStateModel::applyKitchenLinesDispatched()
{
    if (!m_state || m_state->lines().isEmpty())
        return false;
    QList<PosOrderLineView> lines;
    lines.reserve(m_state->lines().size());
    bool replaced = false;
    for (const PosOrderLineView &line : m_state->lines()) {
        if (!line.kitchenPending() && line.kitchenPrinted()) {
            lines.append(line);
            continue;
        }
        lines.append(line.copyWith([](PosOrderLineView::Fields &f) {
            f.kitchenDispatched = true;
            f.kitchenPending = false;
            f.kitchenPrinted = true;
            f.kitchenPendingQty = 0.0;
        }));
        replaced = true;
    }
    if (!replaced)
        return false;
    const PosOrderStateEntity dispatched = m_state->copyWith([&](PosOrderStateEntity::Fields &f) {
        f.lines = std::move(lines);
        // With the hash changed, a later answer carrying the original hash is not dropped as
        // unchanged.
        f.snapshotHash += kKitchenDispatchedSuffix;
    });
    return applyState(dispatched, /*force=*/true);
}

bool PosOrderStateModel::isEmpty() const
{
    return !m_state || m_state->isEmpty();
}

int PosOrderStateModel::kitchenPendingLineCount() const
{
    if (!m_state)
        return 0;
    int count = 0;
    for (const PosOrderLineView &line : m_state->lines())
        if (line.needsKitchenDispatch())
            ++count;
    return count;
}

std::optional<PosOrderLineView> PosOrderStateModel::lineById(qint64 id) const
{
    return m_state ? m_state->lineById(id) : std::nullopt;
}

QString PosOrderStateModel::taxLabel(QStringView kind, const QString &fallback) const
{
    return m_state ? m_state->taxLabel(kind, fallback) : fallback;
}

const PosOrderStateModel::TotalsCache &PosOrderStateModel::totals() const
{
    static const TotalsCache emptyCache;
    if (!m_state)
        return emptyCache;
    // Recomputed only when the hash differs or the cache was reset; the initialiser below is
    // positional and must follow the field order of TotalsCache.
    if (!m_totalsCache || m_totalsCache->hash != m_state->snapshotHash()) {
        const PosOrderTotalsView &t = m_state->totals();
        m_totalsCache = TotalsCache{m_state->snapshotHash(), t.subtotal(), t.discount(), t.taxState(),
                                    t.taxService(),         t.deliveryPrice(), t.total(), t.grossTotal()};
    }
    return *m_totalsCache;
}

void PosOrderStateModel::bumpVersion()
{
    ++m_version;
    emit versionChanged(m_version);
}

#include "moc_pos_order_state_model.cpp"
