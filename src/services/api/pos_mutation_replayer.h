#pragma once

#include "core/json.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_replay_line.h"

#include <QCoroTask>

#include <memory>

class KitchenApi;
class TablesApi;

// Sends a queued mutation once more, through the direct variant of its endpoint (the same request
// as the live call, without the transaction engine). Held by the sync worker as its replay function.
class PosMutationReplayer
{
public:
    PosMutationReplayer(std::shared_ptr<TablesApi> tables, std::shared_ptr<KitchenApi> kitchen);

    // The server's decoded answer; fails with the request's error, or with PosFormatException when
    // the stored payload cannot make the request (a line edit without its line).
    QCoro::Task<Json> replay(PosMutationRecord record);
    // The same sends as replay(), in pieces that can be carried to another thread.
    QCoro::Task<PosReplayRoute> route();

private:
    std::shared_ptr<TablesApi> m_tables;
    std::shared_ptr<KitchenApi> m_kitchen;
};
