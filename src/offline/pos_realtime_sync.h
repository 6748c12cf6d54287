#pragma once

#include "core/json.h"
#include "offline/pos_realtime_client.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Holds the process's one real-time client, configured from the bootstrap's "realtime" block with
// the signed-in client's token and origin. The hooks reach the poller and the print station.
class PosRealtimeSync
{
public:
    static PosRealtimeSync &instance();

    void setHooks(PosRealtimeHooks hooks) { m_hooks = std::move(hooks); }
    void setOptions(PosRealtimeClient::Options options) { m_options = options; }

    // Replaces the client when the block enables the feed with an address and a token; stops it
    // when the block disables the feed. Never fails.
    QCoro::Task<void> configureFromBootstrap(Json bootstrap, std::optional<QString> token, QString origin);
    QCoro::Task<void> stop();

    PosRealtimeClient *client() const { return m_client.get(); }

private:
    PosRealtimeHooks m_hooks;
    PosRealtimeClient::Options m_options;
    std::shared_ptr<PosRealtimeClient> m_client;
};
