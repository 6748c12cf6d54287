/*
 * Holds one realtime client at a time and replaces it according to the bootstrap data. An enabled
 * block with an address stops the old client and starts a new one; a block that is disabled or
 * lacks an address only stops it.
 */
#include "offline/pos_realtime_sync.h"

#include "core/pos_json_reader.h"
#include "offline/pos_realtime_url.h"

PosRealtimeSync &PosRealtimeSync::instance()
{
    // Never destroyed: its client must not outlive the application object's teardown.
    static auto *sync = new PosRealtimeSync;
    return *sync;
}

QCoro::Task<void> PosRealtimeSync::configureFromBootstrap(Json bootstrap, std::optional<QString> token, QString origin)
{
    const Json *block = bootstrap.is_object() && bootstrap.contains("realtime") ? &bootstrap.at("realtime") : nullptr;
    if (!block || !block->is_object())
        co_return; // a running client keeps running
    const PosJsonReader r = PosJsonReader::tolerant(*block);
    const std::optional<QString> address = PosRealtimeUrl::resolve(r.object("reverb"), r.text("ws_url"));
    if (r.isTrue("enabled") && address && !address->isEmpty()) {
        // A missing or blank token leaves a running client as it is.
        if (!token || token->trimmed().isEmpty())
            co_return;
        const QString channel = r.text("channel", QStringLiteral("pos-events"));
        const QString replayPath = r.text("replay_url", PosRealtimeClient::defaultReplayPath);
        const QString transport = r.text("transport", QStringLiteral("bridge"));
        // An event id as the events' own read: 120.5 is no event, and does not move the cursor.
        const Json *latestValue = r.value("latest_event_id");
        const qint64 latest = latestValue ? PosJson::wholeNumberOrIntegerText(*latestValue).value_or(0) : 0;
        // The old client writes its cursor as it stops, before the new one loads the saved cursor
        // in start().
        co_await stop();
        auto client = std::make_shared<PosRealtimeClient>(origin, channel, replayPath, *token, transport, *address,
                                                          m_hooks, m_options);
        // Stored before the wait, so a stop() during the first replay finds this client.
        m_client = client;
        co_await client->start(latest);
        co_return;
    }
    co_await stop();
}

QCoro::Task<void> PosRealtimeSync::stop()
{
    // Taken out of the member before the wait: a second stop() finds none, and the local pointer
    // keeps the client alive until its own stop ends.
    const std::shared_ptr<PosRealtimeClient> client = std::move(m_client);
    m_client.reset();
    if (client)
        co_await client->stop();
}
