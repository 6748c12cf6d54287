/*
 * Runs one event feed through coroutines and transport callbacks. attempt() drops the old line,
 * replays missed events when there is something to catch up on, and opens a transport; once that
 * is subscribed, catchUp() replays again while live frames are held back, and then the feed counts
 * as live. Replayed and live events both pass through ingest(), which drops repeats, moves the
 * cursor and dispatches. m_generation ties the steps together: a new attempt, a lost line and
 * stop() raise it, and a callback or resumed coroutine with an older number returns without
 * acting.
 */
#include "offline/pos_realtime_client.h"

#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "offline/pos_event_cursor.h"
#include "offline/pos_realtime_transport.h"
#include "offline/pos_sync_events.h"
#include "platform/pos_preferences.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

const char *const kRealtimeLogPrefix = "PosRealtimeClient: ";

// A table or order id of a payload by the one rule of ids ("7" is 7); 0 when it does not read, so
// that 44.9 never names order 44.
qint64 realtimeId(const PosJsonReader &payload, std::string_view key)
{
    const Json *v = payload.value(key);
    return v ? PosJson::wholeNumberOrIntegerText(*v).value_or(0) : 0;
}

} // namespace

PosRealtimeClient::PosRealtimeClient(QString origin, QString channel, QString replayPath, QString token,
                                     QString transport, QString address, PosRealtimeHooks hooks, Options options,
                                     QObject *parent)
    : QObject(parent)
    , m_origin(std::move(origin))
    , m_channel(std::move(channel))
    , m_replayPath(std::move(replayPath))
    , m_token(std::move(token))
    , m_transport(std::move(transport))
    , m_address(std::move(address))
    , m_hooks(std::move(hooks))
    , m_options(options)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, [this] {
        if (!m_stopped)
            posRunDetached(attempt(), QString::fromLatin1(kRealtimeLogPrefix));
    });
    m_cursorWrite.setSingleShot(true);
    connect(&m_cursorWrite, &QTimer::timeout, this, &PosRealtimeClient::writeCursor);
}

PosRealtimeClient::~PosRealtimeClient()
{
    // The cursor is written by stop(); at process exit the preferences may be gone already.
    m_stopped = true;
    // Aborting a replay may resume its waiting coroutine at once; with m_stopped already set, that
    // coroutine returns without asking for a reconnect.
    dropTransport();
}

PosPreferences &PosRealtimeClient::prefs() const
{
    return m_options.prefs ? *m_options.prefs : PosPreferences::instance();
}

PosSyncEvents &PosRealtimeClient::events() const
{
    return m_hooks.events ? *m_hooks.events : PosSyncEvents::instance();
}

QUrl PosRealtimeClient::replayUrl() const
{
    const QUrl origin(m_origin);
    const QString path = m_replayPath.trimmed();
    // The bearer token goes only to the server's own origin.
    if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"))) {
        // A configured path counts only if the joined address keeps the origin's scheme, host and
        // port and has no user info; otherwise the default path is used. Query and fragment are
        // cut because fetchReplay() sets its own: "/feed?x=1" becomes "/feed".
        const QUrl candidate(m_origin + path);
        if (candidate.isValid() && candidate.scheme() == origin.scheme() && candidate.host() == origin.host()
            && candidate.port() == origin.port() && candidate.userInfo().isEmpty())
            return candidate.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    }
    return QUrl(m_origin + defaultReplayPath);
}

QCoro::Task<void> PosRealtimeClient::start(qint64 latestEventId)
{
    // m_savedCursor is what the preferences hold, m_cursor what has been reached; a write is due
    // only while the second is greater.
    m_savedCursor = PosEventCursor::load(prefs());
    m_cursor = PosEventCursor::startingPoint(m_savedCursor, latestEventId);
    co_await attempt();
}

QCoro::Task<void> PosRealtimeClient::stop()
{
    m_stopped = true;
    m_reconnect.stop();
    // Raised before the drop, so that a replay woken by its abort finds its number out of date.
    ++m_generation;
    dropTransport();
    m_cursorWrite.stop();
    // An event may have moved the cursor while the write timer was still running; with that timer
    // stopped, the write has to be made here.
    if (m_cursor > m_savedCursor)
        writeCursor();
    co_return;
}

QCoro::Task<void> PosRealtimeClient::attempt()
{
    // The client may be destroyed during the wait below, so self is tested before any member is
    // read.
    QPointer<PosRealtimeClient> self(this);
    if (m_stopped)
        co_return;
    const quint64 generation = ++m_generation;
    dropTransport();
    emit attemptStarted();
    if (shouldReplay()) {
        const std::optional<QList<Json>> page = co_await fetchReplay(m_cursor);
        if (!self || m_stopped || generation != m_generation)
            co_return;
        // Without an answer no connection is made, since live events would carry the cursor past
        // the missed ones. An empty page is an answer, and the attempt goes on.
        if (!page) {
            requestReconnect();
            emit connectionLost();
            co_return;
        }
        for (const Json &event : *page)
            ingest(event);
        // One write for the whole page instead of one per event.
        writeCursor();
    }
    connectTransport();
}

// Gives none when the server did not answer in time or sent no JSON, which makes the callers
// reconnect later. A refused or oversized page comes back as an empty list, so they carry on
// without those events.
QCoro::Task<std::optional<QList<Json>>> PosRealtimeClient::fetchReplay(qint64 afterId)
{
    QPointer<PosRealtimeClient> self(this);
    QUrl url = replayUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("after_id"), QString::number(afterId));
    query.addQueryItem(QStringLiteral("limit"), QString::number(replayLimit));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Ui-Lang", PosApiClient::uiLang().toUtf8());
    // A redirect to another origin is not followed, which keeps the bearer header at home.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = m_nam->get(request);
    // Lets dropTransport() abort the request; the QPointer clears itself once the reply is
    // deleted.
    m_replayReply = reply;
    // Deleted later, not at once, because the coroutine may be resumed from inside one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [reply, &timedOut] {
        // Set before the abort, which finishes the reply and can resume the code below straight
        // away.
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received bytes are checked too. The flag
        // keeps a further progress signal from aborting again.
        if ((received > maxReplayBytes || total > maxReplayBytes) && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    limit.start(m_options.replayTimeout);
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    limit.stop();
    if (!self)
        co_return std::nullopt;

    // A page too large is dropped like a refused one: the connection is made all the same.
    if (tooLarge) {
        qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix) + QStringLiteral("replay page above 8 MiB dropped");
        co_return QList<Json>();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Headers with status 200 may have arrived before the time ran out, so the status alone does
    // not prove a whole answer.
    if (timedOut || !status.isValid())
        co_return std::nullopt; // no answer: the attempt ends
    const int code = status.toInt();
    if (code < 200 || code > 299)
        co_return QList<Json>();
    co_return replayEvents(reply->readAll());
}

std::optional<qint64> PosRealtimeClient::eventId(const Json &event)
{
    const Json *id = event.is_object() && event.contains("id") ? &event.at("id") : nullptr;
    return id ? PosJson::wholeNumberOrIntegerText(*id) : std::nullopt;
}

// The ids and the flag are filled in before the alert is checked, so they reach the caller even
// when the alert is refused.
PosRealtimeClient::OrderEvent PosRealtimeClient::readOrderEvent(const Json &payloadValue, qint64 eventId)
{
    const Json empty = Json::object();
    const PosJsonReader payload = PosJsonReader::tolerant(payloadValue.is_object() ? payloadValue : empty).withNumericText();
    OrderEvent out;
    out.tableId = realtimeId(payload, "table_id");
    out.orderId = realtimeId(payload, "order_id");
    out.alertFlagged = payload.isTrue("web_table_alert");
    if (!out.alertFlagged || out.tableId <= 0 || out.orderId <= 0)
        return out;
    PosRealtimeHooks::WebTableAlert alert;
    // A figure that is sent but does not read is never put on the tile as 0, cut, or 400 digits
    // wide: such an alert is not raised at all.
    const Json *count = payload.value("items_count");
    // A missing or null count leaves the alert without one; a count of 2.5 does not read and stops
    // the alert.
    alert.itemsCount = count && !count->is_null() ? PosJson::countValue(*count) : std::nullopt;
    if (count && !count->is_null() && !alert.itemsCount)
        return out;
    const std::optional<double> total = payload.number("total");
    if (!payload.isMissingOrNull("total") && (!total || std::abs(*total) > PosJson::maxAmount))
        return out;
    alert.total = total;
    // Order 44 in event 120 gives "ws:44:120", so a later event for the same order has a key of
    // its own.
    alert.key = QStringLiteral("ws:%1:%2").arg(out.orderId).arg(eventId);
    alert.orderId = out.orderId;
    alert.tableId = out.tableId;
    alert.tableLabel = payload.text("table_label");
    out.alert = std::move(alert);
    return out;
}

std::optional<QList<Json>> PosRealtimeClient::replayEvents(QByteArrayView body)
{
    const Json page = PosJson::decode(body);
    if (page.is_discarded())
        return std::nullopt;
    QList<Json> out;
    // JSON without an events array is an empty page, not a failure, and elements that are not
    // objects are skipped: an array of one object and the number 7 yields one event.
    if (page.is_object() && page.contains("events") && page.at("events").is_array())
        for (const Json &element : page.at("events"))
            if (element.is_object())
                out.append(element);
    return out;
}

void PosRealtimeClient::connectTransport()
{
    // A blank address ends the attempt quietly, with no reconnect to follow.
    if (m_stopped || m_address.trimmed().isEmpty())
        return;
    // The handlers carry the number of the attempt that made them, so a late signal from a dropped
    // transport is ignored.
    const quint64 generation = m_generation;
    PosRealtimeTransport::Handlers handlers;
    handlers.event = [this, generation](Json event) { onTransportEvent(generation, std::move(event)); };
    handlers.subscribed = [this, generation] { onTransportSubscribed(generation); };
    handlers.disconnected = [this, generation] { onTransportDisconnected(generation); };
    PosRealtimeTransport::Timing timing{m_options.activityTimeout, m_options.pongWait};
    // Any name other than "reverb" selects the bridge, which is given no channel.
    if (m_transport == QLatin1String("reverb"))
        m_connection = new PosPusherReverbTransport(m_address, m_channel, handlers, timing, this);
    else
        m_connection = new PosBridgeTransport(m_address, handlers, timing, this);
    try {
        m_connection->connectSocket();
    } catch (const std::exception &e) {
        qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix) + QString::fromUtf8(e.what());
        dropTransport();
        requestReconnect();
    }
}

void PosRealtimeClient::dropTransport()
{
    m_live = false;
    m_buffering = false;
    // The held-back frames have not moved the cursor, so the next replay asks from a point before
    // them.
    m_buffer.clear();
    if (m_replayReply)
        m_replayReply->abort();
    if (!m_connection)
        return;
    // The member is cleared before the socket closes, so a nested call finds nothing left to drop.
    PosRealtimeTransport *old = m_connection;
    m_connection = nullptr;
    old->disconnectSocket();
    // This can run inside one of the transport's own callbacks, so the object must outlive the
    // call.
    old->deleteLater();
}

void PosRealtimeClient::requestReconnect()
{
    // A pending reconnect is left as it is: several failures in a row neither stack attempts nor
    // push the next one back.
    if (m_stopped || m_reconnect.isActive())
        return;
    m_reconnect.start(m_options.reconnectDelay);
}

void PosRealtimeClient::onTransportEvent(quint64 generation, Json event)
{
    if (generation != m_generation || m_stopped)
        return;
    if (m_buffering) {
        // Frames 1 to 1000 are held; the 1001st falls through to the drop below.
        if (m_buffer.size() < maxBufferedEvents) {
            m_buffer.append(std::move(event));
            return;
        }
        // More than a catch-up can hold: drop it all and let the next attempt replay the gap.
        qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix)
                + QStringLiteral("more than %1 live events during catch-up; replaying instead").arg(maxBufferedEvents);
        ++m_generation;
        dropTransport();
        requestReconnect();
        emit connectionLost();
        return;
    }
    ingest(event);
    noteCursorLive();
}

void PosRealtimeClient::onTransportSubscribed(quint64 generation)
{
    if (generation != m_generation || m_stopped)
        return;
    if (!shouldReplay()) {
        m_live = true;
        // From now on shouldReplay() holds even at cursor 0, so a later reconnect replays.
        m_everLive = true;
        emit live();
        return;
    }
    // What was published between the first replay and the subscription comes by a second replay;
    // live frames wait for it.
    m_buffering = true;
    posRunDetached(catchUp(generation), QString::fromLatin1(kRealtimeLogPrefix));
}

QCoro::Task<void> PosRealtimeClient::catchUp(quint64 generation)
{
    QPointer<PosRealtimeClient> self(this);
    const std::optional<QList<Json>> page = co_await fetchReplay(m_cursor);
    if (!self || m_stopped || generation != m_generation)
        co_return;
    if (!page) {
        // Live frames past a gap would move the cursor over it: drop them and start again.
        ++m_generation;
        dropTransport();
        requestReconnect();
        emit connectionLost();
        co_return;
    }
    // The page and the held-back frames may overlap. Replayed 101 and 103 with buffered 102 and
    // 103 sort to 101, 102, 103, 103, and ingest() drops the second 103.
    QList<Json> all = *page + m_buffer;
    m_buffer.clear();
    m_buffering = false;
    // Sorted so that the cursor climbs in id order. An event without a readable id sorts as 0 and
    // is dropped by ingest().
    std::stable_sort(all.begin(), all.end(), [](const Json &a, const Json &b) {
        return eventId(a).value_or(0) < eventId(b).value_or(0);
    });
    for (const Json &event : std::as_const(all))
        ingest(event);
    writeCursor();
    m_live = true;
    m_everLive = true;
    emit live();
}

bool PosRealtimeClient::shouldReplay() const
{
    // At cursor 0 a first connection has nothing to catch up on; once frames have flowed, events
    // lost with a dropped line before any was dispatched come back only by a replay after 0.
    return m_cursor > 0 || m_everLive;
}

void PosRealtimeClient::onTransportDisconnected(quint64 generation)
{
    if (generation != m_generation || m_stopped)
        return;
    // The old number is retired first, so a catch-up still waiting on its replay ends without a
    // second reconnect.
    ++m_generation;
    dropTransport();
    requestReconnect();
    emit connectionLost();
}

void PosRealtimeClient::ingest(const Json &event)
{
    const std::optional<qint64> id = eventId(event);
    if (!id && event.is_object() && event.contains("id") && !event.at("id").is_null())
        qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix)
                + QStringLiteral("event dropped: its id %1 is no event id").arg(PosJson::textOf(event.at("id")).value_or(QString()));
    if (!id || *id <= 0 || m_seen.contains(*id))
        return;
    m_seen.insert(*id);
    m_seenOrder.push_back(*id);
    // The set and the queue hold the same ids, the queue in order of arrival: the 5001st id pushes
    // out the first, which bounds the memory used.
    if (m_seenOrder.size() > size_t(seenLimit)) {
        m_seen.remove(m_seenOrder.front());
        m_seenOrder.pop_front();
    }
    // An id too far ahead is still dispatched but leaves the cursor alone, so the next replay does
    // not skip what lies between. An unseen id below the cursor is dispatched too.
    if (PosEventCursor::follows(m_cursor, *id))
        m_cursor = *id;
    else if (*id > m_cursor)
        qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix)
                + QStringLiteral("event id %1 is too far past the cursor %2; the cursor stays").arg(*id).arg(m_cursor);
    dispatch(*id, event);
}

void PosRealtimeClient::noteCursorLive()
{
    // A running timer is not restarted; otherwise a steady flow of events would put the write off
    // again and again.
    if (m_cursor <= m_savedCursor || m_cursorWrite.isActive())
        return;
    // Each write rewrites the shared preferences file: at most one a second while live.
    m_cursorWrite.start(m_options.cursorWriteSpacing);
}

void PosRealtimeClient::writeCursor()
{
    // This write covers the one the timer was waiting to make.
    m_cursorWrite.stop();
    if (m_cursor <= m_savedCursor)
        return;
    PosEventCursor::save(prefs(), m_cursor);
    m_savedCursor = m_cursor;
}

void PosRealtimeClient::dispatch(qint64 id, const Json &event)
{
    const PosJsonReader reader = PosJsonReader::tolerant(event);
    const QString name = reader.text("event", QString());
    const Json *payloadValue = reader.object("payload");
    const Json emptyPayload = Json::object();
    const PosJsonReader payload = PosJsonReader::tolerant(payloadValue ? *payloadValue : emptyPayload).withNumericText();
    PosSyncEvents &hub = events();

    if (name == QLatin1String("order.created") || name == QLatin1String("order.updated")
        || name == QLatin1String("order.cancelled")) {
        const OrderEvent order = readOrderEvent(payloadValue ? *payloadValue : emptyPayload, id);
        if (order.tableId > 0)
            hub.notifyReconciled(QString::number(order.tableId));
        hub.notifyReconcileAll();
        if (order.alertFlagged && !order.alert)
            qWarning().noquote() << QString::fromLatin1(kRealtimeLogPrefix)
                    + QStringLiteral("the web-table alert of event %1 names no table and order, or its figures do not read; not raised").arg(id);
        // An alert takes the place of the online-order poll. One that was flagged but did not read
        // is empty here, so an order.created event still polls.
        if (order.alert) {
            if (m_hooks.raiseWebTableAlert)
                m_hooks.raiseWebTableAlert(*order.alert);
        } else if (name == QLatin1String("order.created") && m_hooks.pollOnlineOrders) {
            m_hooks.pollOnlineOrders();
        }
        if (m_hooks.wakePrintStation)
            m_hooks.wakePrintStation();
    } else if (name == QLatin1String("table.updated")) {
        // A table key is the table's id in digits: "12.0" or "-3" would name no table.
        if (const qint64 table = realtimeId(payload, "table_id"); table > 0)
            hub.notifyReconciled(QString::number(table));
        hub.notifyReconcileAll();
    } else if (name == QLatin1String("payment.completed")) {
        hub.notifyQueueChanged();
    } else if (name == QLatin1String("print.acknowledged")) {
        hub.notifyFlushComplete();
    }
    // Sent for names not handled above as well; those have moved the cursor but set off nothing
    // else here.
    emit dispatched(id, name);
}

#include "moc_pos_realtime_client.cpp"
