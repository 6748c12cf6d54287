#pragma once

#include "domain/entities/pos_order_state_entity.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QObject>

#include <optional>

// The live order state of the one table whose table-order screen is open. Server answers,
// provisional orders and local kitchen dispatches all reach the screen through it: it drops answers
// older than its state, answers identical to it, and answers of a settlement started at another
// version. Every accepted change bumps `version` and emits versionChanged once the state is
// complete. UI thread only; listeners are called synchronously inside the applying call.
class PosOrderStateModel : public QObject
{
    Q_OBJECT

public:
    explicit PosOrderStateModel(QObject *parent = nullptr);

    const std::optional<PosOrderStateEntity> &state() const { return m_state; }
    qint64 revision() const { return m_revision; }
    qint64 version() const { return m_version; }

    // Maps the entity and applies it; an entity without an order clears the state. True when the
    // model changed.
    bool applyFromEntity(const PosTableOrderEntity &entity, bool force = false,
                         std::optional<qint64> settlementLockVersion = std::nullopt);
    // True when the state was taken. Refused: a settlement lock that differs from `version`; unless
    // forced, a source revision above 0 but below `revision` (stale), or the same snapshot text as
    // the current state (unchanged).
    bool applyState(const PosOrderStateEntity &newState, bool force = false,
                    std::optional<qint64> settlementLockVersion = std::nullopt);
    // Forgets the order (no order on the table). False only when the settlement lock differs.
    bool clear(std::optional<qint64> settlementLockVersion = std::nullopt);
    // The optimistic picture right after a kitchen dispatch was requested: every line still
    // waiting is marked sent. True when at least one line was marked.
    bool applyKitchenLinesDispatched();

    // No state, or a state without lines.
    bool isEmpty() const;
    int kitchenPendingLineCount() const;
    bool hasKitchenPending() const { return kitchenPendingLineCount() > 0; }

    double total() const { return totals().total; }
    double subtotal() const { return totals().subtotal; }
    double discount() const { return totals().discount; }
    double taxState() const { return totals().taxState; }
    double taxService() const { return totals().taxService; }
    double grossTotal() const { return totals().grossTotal; }

    std::optional<PosOrderLineView> lineById(qint64 id) const;
    // The state's tax label for "state" or "service", or the fallback.
    QString taxLabel(QStringView kind, const QString &fallback) const;

signals:
    void versionChanged(qint64 version);

private:
    struct TotalsCache
    {
        QString hash;
        double subtotal = 0;
        double discount = 0;
        double taxState = 0;
        double taxService = 0;
        double deliveryPrice = 0;
        double total = 0;
        double grossTotal = 0;
    };

    const TotalsCache &totals() const;
    void bumpVersion();

    std::optional<PosOrderStateEntity> m_state;
    qint64 m_revision = 0;
    mutable std::optional<TotalsCache> m_totalsCache;
    qint64 m_version = 0;
};
