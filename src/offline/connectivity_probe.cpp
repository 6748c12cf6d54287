/*
 * Decides whether the internet is reachable by asking a list of endpoints in turn until one
 * settles the matter. A call first looks for an answer that is recent enough; otherwise it notes
 * the start time, runs the probe and stores the result. The settings, the network manager and the
 * last answer sit in one shared block, which a running probe keeps alive by holding its own shared
 * pointer.
 */
#include "offline/connectivity_probe.h"

#include "core/pos_network_exception.h"
#include "platform/pos_preferences.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

struct ConnectivityProbe::Impl
{
    QList<QUrl> endpoints;
    std::chrono::milliseconds deadline;
    std::chrono::milliseconds reuseWindow;
    std::function<qint64()> clockMs;
    QNetworkAccessManager nam;
    // Clock reading at the start of the latest probe, empty until the first one; the reuse window
    // counts from here, not from the arrival of the answer.
    std::optional<qint64> lastStart;
    bool lastAnswer = true;
};

namespace {

struct DeleteLater
{
    // A reply may still be delivering signals when its owner lets go of it, so deletion is left to
    // the event loop.
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

bool isProbeAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

ConnectivityProbe::ConnectivityProbe()
    : ConnectivityProbe(Options{})
{
}

ConnectivityProbe::ConnectivityProbe(Options options)
    : d(std::make_shared<Impl>())
{
    // An empty list falls back to the preference, which is read once here; a later change of it
    // does not reach this probe.
    d->endpoints = options.endpoints.isEmpty() ? configuredEndpoints() : options.endpoints;
    d->deadline = options.deadline;
    d->reuseWindow = options.reuseWindow;
    d->clockMs = options.clockMs ? std::move(options.clockMs) : [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
    // The answer only has to prove the internet is there: a redirect is an answer, not a road.
    d->nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ConnectivityProbe::~ConnectivityProbe() = default;

QList<QUrl> ConnectivityProbe::defaultEndpoints()
{
    return {QUrl(QStringLiteral("https://www.google.com/generate_204")),
            QUrl(QStringLiteral("https://www.cloudflare.com/cdn-cgi/trace"))};
}

QList<QUrl> ConnectivityProbe::configuredEndpoints()
{
    QList<QUrl> urls;
    const QString text = PosPreferences::instance().getString(endpointsKey).value_or(QString());
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        const QUrl url(part, QUrl::StrictMode);
        // Invalid parts are dropped one by one, so a single typing error does not discard the good
        // addresses beside it.
        if (isProbeAddress(url))
            urls.append(url);
    }
    return urls.isEmpty() ? defaultEndpoints() : urls;
}

QCoro::Task<bool> ConnectivityProbe::isOnline(bool force)
{
    return isOnlineWith(d, force);
}

std::optional<bool> ConnectivityProbe::reusableAnswer() const
{
    return reusableOf(*d);
}

std::optional<bool> ConnectivityProbe::reusableOf(const Impl &d)
{
    // With a start at 1000 and a window of 8000, a call at 8999 reuses the answer and one at 9000
    // probes again.
    if (d.lastStart && d.clockMs() - *d.lastStart < d.reuseWindow.count())
        return d.lastAnswer;
    return std::nullopt;
}

QCoro::Task<bool> ConnectivityProbe::isOnlineWith(std::shared_ptr<Impl> d, bool force)
{
    if (!force) {
        if (const std::optional<bool> known = ConnectivityProbe::reusableOf(*d))
            co_return *known;
    }
    // Set before the wait, so that unforced calls arriving meanwhile get the previous answer
    // instead of starting a probe of their own.
    d->lastStart = d->clockMs();
    const bool answer = co_await probe(d);
    d->lastAnswer = answer;
    co_return answer;
}

QCoro::Task<bool> ConnectivityProbe::probe(std::shared_ptr<Impl> d)
{
    try {
        for (const QUrl &url : d->endpoints) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
            // A cached reply would prove nothing about the line as it is now.
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            std::unique_ptr<QNetworkReply, DeleteLater> reply(d->nam.get(request));

            // The limit covers the whole answer, not only silence on the line.
            bool timedOut = false;
            // Declared after the reply and the flag, so it is destroyed before both and cannot
            // fire into either.
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, reply.get(), [r = reply.get(), &timedOut] {
                timedOut = true;
                r->abort();
            });
            limit.start(d->deadline);
            // An already finished reply is not awaited, as its finished signal has gone by.
            if (!reply->isFinished())
                co_await qCoro(reply.get()).waitForFinished();
            limit.stop();
            if (timedOut)
                continue;

            // Looked at before the network error, because Qt also reports an error for a status
            // such as 404, which still proves that a server answered. A 5xx moves on to the next
            // endpoint.
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                const int code = status.toInt();
                if (code >= 200 && code <= 499)
                    co_return true;
                continue;
            }
            // No answer: a refused, reset or unreachable connection may be this endpoint's own
            // trouble; a broken TLS or HTTP exchange says the road itself is blocked.
            if (PosNetworkException::fromReplyError(reply->error()).kind() != PosNetworkException::Kind::ConnectionFailure)
                co_return false;
        }
    } catch (...) {
        co_return false;
    }
    co_return false;
}
