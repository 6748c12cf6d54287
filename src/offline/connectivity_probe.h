#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Whether the internet is reachable from this terminal, asked of public endpoints rather than
// the restaurant's server, with the answer reused for a few seconds. Each owner has its own probe
// with its own network manager: no headers of ours, no cookies, no redirects followed.
class ConnectivityProbe
{
public:
    // Endpoints to ask instead of the public ones, for a terminal on a closed network: http(s)
    // addresses separated by blanks or commas.
    static inline const QString endpointsKey = QStringLiteral("velmora_pos_probe_endpoints");

    struct Options
    {
        QList<QUrl> endpoints;                       // empty: configuredEndpoints()
        std::chrono::milliseconds deadline{4000};    // per endpoint, for the whole answer
        std::chrono::milliseconds reuseWindow{8000}; // an answer younger than this is reused
        std::function<qint64()> clockMs;             // monotonic milliseconds; empty: steady clock
    };

    ConnectivityProbe();
    explicit ConnectivityProbe(Options options);
    ~ConnectivityProbe();

    ConnectivityProbe(const ConnectivityProbe &) = delete;
    ConnectivityProbe &operator=(const ConnectivityProbe &) = delete;

    // A no-content endpoint of a search engine (empty 204), then a CDN trace endpoint.
    static QList<QUrl> defaultEndpoints();
    // The endpoints of the preference endpointsKey when it names any valid one, else the defaults.
    static QList<QUrl> configuredEndpoints();

    // True when reachable. Without `force`, a probe started less than the reuse window ago gives
    // its answer (or the one before it while it runs; reachable before any probe) without a
    // request. Never fails: every failure is "not reachable".
    QCoro::Task<bool> isOnline(bool force = false);
    // The answer isOnline() would give at once without a request, or none when it would probe.
    std::optional<bool> reusableAnswer() const;

private:
    struct Impl;
    static QCoro::Task<bool> isOnlineWith(std::shared_ptr<Impl> d, bool force);
    static QCoro::Task<bool> probe(std::shared_ptr<Impl> d);
    static std::optional<bool> reusableOf(const Impl &d);

    // Shared with running probes, so a probe may outlive its owner.
    std::shared_ptr<Impl> d;
};
