/*
 * Serves HTTP from a table of registered routes and can spoil the exchange on demand. Http copies
 * each incoming request and hands it to dispatch(), which records it, tries the fixed faults, then
 * the random ones, and otherwise runs the route. The Response that comes back carries a kind, and
 * that kind tells Http whether to write, cut, delay, park or drop the answer on the socket. Parked
 * requests skip dispatch() on release and go straight to their route, so they are neither recorded
 * nor faulted twice.
 */
#include "standin/standin_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace standin {

namespace {

// Empty parts are dropped, so "/a//b/" and "/a/b" give the same two segments and match the same
// patterns.
QStringList segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Compares segment by segment, and a {name} stands for exactly one segment.
// "/api/v1/tables/{key}/order" matches "/api/v1/tables/7/order" with key = 7, but not
// "/api/v1/tables/order", which has four segments instead of five.
bool matchPattern(const QString &pattern, const QString &path, QHash<QString, QString> *params)
{
    const QStringList p = segments(pattern);
    const QStringList s = segments(path);
    if (p.size() != s.size())
        return false;
    QHash<QString, QString> found;
    for (int i = 0; i < p.size(); ++i) {
        if (p[i].startsWith(QLatin1Char('{')) && p[i].endsWith(QLatin1Char('}')))
            found.insert(p[i].mid(1, p[i].size() - 2), s[i]);
        else if (p[i] != s[i])
            return false;
    }
    // Written only after the last segment fitted, so a failed match leaves the caller's hash as it
    // was. Callers that need just a yes or no pass null.
    if (params)
        *params = found;
    return true;
}

// Routes, faults and decorations are compared with these strings exactly, so they must be
// registered in upper case.
QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect: return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace: return QStringLiteral("TRACE");
    default: return QStringLiteral("UNKNOWN");
    }
}

// An answer as it goes on the wire, written by hand (the stand-in's faults send parts of it).
QByteArray wireAnswer(const Response &answer, const QByteArray &reason)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[k, v] : answer.headers)
        out += k + ": " + v + "\r\n";
    // The length is that of the full body. A caller that cuts the returned bytes short therefore
    // sends less than it announced, which is how the client can tell that the answer broke off.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
    return out;
}

} // namespace

void resetConnection(QTcpSocket *socket)
{
#ifdef Q_OS_UNIX
    // Linger zero makes the close send a reset instead of an orderly shutdown.
    struct linger lg{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
#endif
    // abort() discards unsent data and closes the descriptor, so the linger option has to be set
    // before it. Outside Unix the abort is all that happens.
    socket->abort();
}

// With a repeated header the first one wins. A header that is present but empty looks the same as
// an absent one here; hasHeader() tells them apart.
QByteArray Request::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Unlike header names, query names are compared with their case. The first of several equal names
// wins.
QString Request::queryValue(const QString &name) const
{
    for (const auto &[k, v] : query)
        if (k == name)
            return v;
    return {};
}

bool Request::hasQuery(const QString &name) const
{
    for (const auto &[k, v] : query)
        if (k == name)
            return true;
    return false;
}

Json Request::json() const
{
    // The last argument turns exceptions off, so a malformed or empty body comes back as a
    // discarded value and then as null. A body that is literally "null" gives the same result.
    Json j = Json::parse(body.toStdString(), nullptr, false);
    return j.is_discarded() ? Json() : j;
}

Response Response::json(const Json &body, int status)
{
    Response r;
    r.status = status;
    // dump() throws when a string in the JSON is not valid UTF-8.
    r.body = QByteArray::fromStdString(body.dump());
    return r;
}

Response Response::raw(int status, QByteArray body, QByteArray contentType)
{
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Response Response::html(int status)
{
    return raw(status, "<!DOCTYPE html><html><body><h1>Access denied</h1></body></html>", "text/html");
}

Response Response::empty(int status)
{
    return raw(status, {}, "application/json");
}

Response Response::redirect(const QString &location, int status)
{
    Response r = raw(status, {}, "text/plain");
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

Response Response::hang()
{
    Response r;
    r.kind = Kind::Hang;
    return r;
}

Response Response::reset()
{
    Response r;
    r.kind = Kind::Reset;
    return r;
}

Response Response::held()
{
    Response r;
    r.kind = Kind::Held;
    return r;
}

Response Response::garbage()
{
    Response r;
    r.kind = Kind::Garbage;
    return r;
}

// As a fault this carries only the kind; dispatch() takes the status, headers and body from the
// route's own answer.
Response Response::headersThenStall()
{
    Response r;
    r.kind = Kind::StallAfterHeaders;
    return r;
}

Response Response::statusLineThenStall()
{
    Response r;
    r.kind = Kind::StallAfterStatusLine;
    return r;
}

Response Response::silentAfterRoute()
{
    Response r;
    r.kind = Kind::SilentAfterRoute;
    return r;
}

Response Response::closeAfterRoute(int answerBytes)
{
    Response r;
    r.kind = Kind::CloseAfterRoute;
    r.answerBytes = answerBytes;
    return r;
}

Response Response::resetAfterRoute(int answerBytes)
{
    Response r;
    r.kind = Kind::ResetAfterRoute;
    r.answerBytes = answerBytes;
    return r;
}

// Routes are tried in list order and the first match answers, so a specific pattern has to be
// registered before a {name} pattern that would also fit.
struct Server::Route
{
    QString method;
    QString pattern;
    Handler handler;
};

struct Server::Decoration
{
    QString method;
    QString pattern;
    std::function<Response(Response)> change;
};

struct Server::Fault
{
    QString method; // empty: every request
    QString pattern;
    Response response;
    // Negative means no limit. A positive count drops by one per matching request, and the fault
    // leaves the list when it reaches zero.
    int remaining;
};

class Server::Http : public QAbstractHttpServer
{
public:
    explicit Http(Server *owner)
        : m_owner(owner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &req, QTcpSocket *socket) override
    {
        // Http's own copy of the request: a held one is answered long after this call has
        // returned.
        Request r;
        r.method = methodName(req.method());
        r.path = req.url().path();
        r.query = QUrlQuery(req.url()).queryItems(QUrl::FullyDecoded);
        r.headers = req.headers();
        r.body = req.body();
        // The route has already run when the switch begins, unless a fault took its place, so
        // cutting or delaying the answer below does not undo what the handler changed.
        const Response answer = m_owner->dispatch(r);
        switch (answer.kind) {
        case Response::Kind::Hang:
        case Response::Kind::SilentAfterRoute:
            // Nothing is written. Returning true tells the base class that the request is taken,
            // so it sends no answer of its own and the connection stays open.
            m_hanging.append(socket);
            return true;
        case Response::Kind::Reset:
            resetConnection(socket);
            return true;
        case Response::Kind::Held:
            // The route has not run yet. The guarded pointer turns null if the socket is deleted
            // while the request waits.
            m_held.append({QPointer<QTcpSocket>(socket), r});
            emit m_owner->requestHeld();
            return true;
        case Response::Kind::Garbage:
            // A client's parser fails on the first line, which is no HTTP status line.
            // disconnectFromHost() still sends the pending bytes before it closes.
            socket->write("SSH-2.0-not-http\r\n\r\n");
            socket->disconnectFromHost();
            return true;
        case Response::Kind::StallAfterHeaders:
        case Response::Kind::StallAfterStatusLine: {
            QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Stalled\r\n";
            // Without this block the client has a status line but no end of headers, and keeps
            // waiting for them.
            if (answer.kind == Response::Kind::StallAfterHeaders) {
                out += "Content-Type: " + answer.contentType + "\r\n";
                for (const auto &[k, v] : answer.headers)
                    out += k + ": " + v + "\r\n";
                // Announces the whole body but sends none of it: with a 120-byte body the client
                // waits for 120 bytes that do not come.
                out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
            }
            socket->write(out);
            m_hanging.append(socket);
            return true;
        }
        case Response::Kind::CloseAfterRoute:
        case Response::Kind::ResetAfterRoute:
            if (answer.answerBytes > 0) {
                // The count starts at the status line, not at the body. For status 200, 20 bytes
                // are just "HTTP/1.1 200 Dropped" without its line end. A count beyond the
                // answer's length sends all of it.
                socket->write(wireAnswer(answer, "Dropped").left(answer.answerBytes));
                // Pushes the bytes to the system now; the abort in resetConnection() would
                // otherwise throw them away with the write buffer.
                socket->flush();
            }
            if (answer.kind == Response::Kind::ResetAfterRoute)
                resetConnection(socket);
            else
                socket->disconnectFromHost();
            return true;
        case Response::Kind::Answer:
            break;
        }
        if (m_owner->m_answerDelay.count() > 0) {
            // The answer is captured by value because this call is over when the timer fires. The
            // guarded pointer covers a socket deleted meanwhile, and the server as context cancels
            // the timer if the server goes first.
            QTimer::singleShot(m_owner->m_answerDelay, m_owner, [socket = QPointer<QTcpSocket>(socket), answer] {
                if (socket)
                    socket->write(wireAnswer(answer, "OK"));
            });
            return true;
        }
        QHttpServerResponder responder = makeResponder(req, socket);
        HeaderList headers = answer.headers;
        headers.prepend({"Content-Type", answer.contentType});
        // The body is written as raw bytes, so its length has to be announced by hand before it.
        headers.append({"Content-Length", QByteArray::number(answer.body.size())});
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
        for (const auto &[k, v] : headers)
            responder.writeHeader(k, v);
        responder.writeBody(answer.body);
        return true;
    }

    // Not needed for unknown paths: handleRequest() takes every request, and answerByRoute() gives
    // those their 404.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

public:
    int heldCount() const { return int(m_held.size()); }

    void releaseHeld()
    {
        // The list is emptied before any handler runs, so a request parked meanwhile waits for the
        // next release instead of changing the list being walked.
        const QList<QPair<QPointer<QTcpSocket>, Request>> held = std::exchange(m_held, {});
        for (auto [socket, request] : held) {
            // The route runs even when the client has gone; its changes to the state take effect
            // and only the answer is dropped.
            const Response answer = m_owner->answerByRoute(request);
            if (socket)
                socket->write(wireAnswer(answer, "Released"));
        }
    }

private:
    Server *m_owner;
    QList<QPointer<QTcpSocket>> m_hanging;
    QList<QPair<QPointer<QTcpSocket>, Request>> m_held;
};

Server::Server(QObject *parent)
    : QObject(parent)
    , m_http(std::make_unique<Http>(this))
{
}

Server::~Server() = default;

bool Server::listen(quint16 port, const QHostAddress &address)
{
    // The base class returns the port it got, or 0 on failure. With port 0 asked for, this is
    // where the chosen one becomes known, so port() and origin() are useful only after a
    // successful call.
    m_port = m_http->listen(address, port);
    return m_port != 0;
}

quint16 Server::port() const
{
    return m_port;
}

QString Server::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void Server::route(const QString &method, const QString &pattern, Handler handler)
{
    // A later registration of the same route replaces the earlier one.
    for (auto &r : m_routes) {
        // Patterns are compared as text: "/a/{x}" and "/a/{y}" count as two routes, and the
        // earlier one answers. A replaced handler keeps its place in the order.
        if (r.method == method && r.pattern == pattern) {
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.append(Route{method, pattern, std::move(handler)});
}

void Server::setFault(const QString &method, const QString &pattern, Response fault, int times)
{
    // Faults queue up in the order they were set. Two faults for one route with times = 1 hit the
    // first and the second request in turn, while an unlimited one hides later faults for the same
    // requests.
    m_faults.append(Fault{method, pattern, std::move(fault), times});
}

void Server::setFaultForAll(Response fault, int times)
{
    // The empty method is what marks a fault for all requests; its pattern is then not looked at.
    m_faults.append(Fault{QString(), QString(), std::move(fault), times});
}

void Server::clearFaults()
{
    m_faults.clear();
}

void Server::decorate(const QString &method, const QString &pattern, std::function<Response(Response)> change)
{
    // Decorations add up and do not replace each other, and clearFaults() leaves them in place.
    m_decorations.append(Decoration{method, pattern, std::move(change)});
}

int Server::heldCount() const
{
    return m_http->heldCount();
}

void Server::releaseHeld()
{
    m_http->releaseHeld();
}

void Server::setRandomFaults(const RandomFaults &faults)
{
    m_random = faults;
    // Starts the generator afresh, so the same seed with the same sequence of requests picks the
    // same faults again.
    m_randomGenerator.emplace(faults.seed);
    m_randomFaultCount = 0;
}

void Server::clearRandomFaults()
{
    // The count of random faults stays readable after this; setRandomFaults() resets it.
    m_random.reset();
    m_randomGenerator.reset();
}

QList<Request> Server::requestsTo(const QString &method, const QString &path) const
{
    QList<Request> out;
    // The path is compared literally, not as a pattern, so a {name} finds nothing here. The query
    // is not part of it.
    for (const auto &r : m_requests)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

Response Server::dispatch(Request &request)
{
    // Recorded before any fault or route is chosen, so the stored copy has no params. A slot
    // connected directly to the signal can still set a fault that hits this same request.
    m_requests.append(request);
    emit requestReceived(m_requests.size() - 1);

    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        const bool matches = f.method.isEmpty()
            || (f.method == request.method && matchPattern(f.pattern, request.path, nullptr));
        if (!matches || f.remaining == 0)
            continue;
        // Copied first, because f points into the list and is no longer valid once the entry is
        // removed below.
        Response answer = f.response;
        // With times = 2 the first match leaves 1 and the second reaches 0 and removes the entry.
        // Negative counts are never touched.
        if (f.remaining > 0 && --f.remaining == 0)
            m_faults.removeAt(i);
        if (answer.kind == Response::Kind::StallAfterHeaders || answer.kind == Response::Kind::StallAfterStatusLine
            || answer.kind == Response::Kind::SilentAfterRoute || answer.kind == Response::Kind::CloseAfterRoute
            || answer.kind == Response::Kind::ResetAfterRoute) {
            // The request is handled; only its answer stalls or is cut.
            const Response::Kind stall = answer.kind;
            // The route's answer overwrites the fault's, so the kind and the byte count are saved
            // here and put back afterwards.
            const int answerBytes = answer.answerBytes;
            answer = answerByRoute(request);
            answer.kind = stall;
            answer.answerBytes = answerBytes;
        }
        return answer;
    }

    if (m_random && request.path.startsWith(m_random->pathPrefix)) {
        // One draw decides whether, a second one how.
        if (m_randomGenerator->generateDouble() < m_random->share) {
            // Negative weights count as 0. If all are 0, no fault happens and the request goes on
            // to its route.
            const int total = std::max(0, m_random->resetWeight) + std::max(0, m_random->hangWeight)
                + std::max(0, m_random->serverErrorWeight) + std::max(0, m_random->proxyPageWeight);
            if (total > 0) {
                ++m_randomFaultCount;
                // The weights lie end to end as ranges. With reset 1, hang 1, server error 1 and
                // proxy page 2 the total is 5: 0 resets, 1 hangs, 2 is a server error, and 3 and 4
                // give the proxy page.
                const int pick = int(m_randomGenerator->bounded(total));
                if (pick < std::max(0, m_random->resetWeight))
                    return Response::reset();
                if (pick < std::max(0, m_random->resetWeight) + std::max(0, m_random->hangWeight))
                    return Response::hang();
                static const int statuses[] = {500, 502, 503, 504};
                // The index runs from 1 to 3, which leaves out 500; the JSON error below draws
                // from all four.
                if (pick >= total - std::max(0, m_random->proxyPageWeight))
                    return Response::html(statuses[1 + m_randomGenerator->bounded(3)]);
                return Response::json(Json{{"message", "Server Error"}}, statuses[m_randomGenerator->bounded(4)]);
            }
        }
    }

    return answerByRoute(request);
}

Response Server::answerByRoute(Request &request)
{
    for (const auto &route : std::as_const(m_routes)) {
        QHash<QString, QString> params;
        if (route.method == request.method && matchPattern(route.pattern, request.path, &params)) {
            // Set before the handler is called, since handlers read the {name} values from the
            // request.
            request.params = params;
            Response answer = route.handler(request);
            // Each matching decoration gets the result of the one before, in the order of
            // registration. They match the request's path themselves, so their pattern need not be
            // written like the route's.
            for (const Decoration &d : std::as_const(m_decorations))
                if (d.method == request.method && matchPattern(d.pattern, request.path, nullptr))
                    answer = d.change(std::move(answer));
            return answer;
        }
    }
    // A known path with another method also ends here, as 404 and not 405. Decorations do not
    // apply to it.
    return Response::json(Json{{"message", "Not found"}}, 404);
}

} // namespace standin

#include "moc_standin_server.cpp"
