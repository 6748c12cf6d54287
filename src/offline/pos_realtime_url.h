#pragma once

#include "core/json.h"

#include <QString>
#include <QUrl>

#include <optional>

// The addresses of the real-time socket: a "ws_url" or the Pusher ("reverb") host, normalised to
// "ws" or "wss" with the scheme's default port left out.
class PosRealtimeUrl
{
public:
    // "wss"/"https" give "wss", "ws"/"http" give "ws" (any case); anything else none.
    static std::optional<QString> socketScheme(const QString &scheme);
    static std::optional<QString> normalize(const QString &text);
    static std::optional<QString> fromReverb(const Json &reverb);
    // The address text first, then the reverb object (none: not given).
    static std::optional<QString> resolve(const Json *reverb, const std::optional<QString> &text);
    // The address with its query replaced by the Pusher client parameters.
    static QUrl connectUri(const QString &address);
};
