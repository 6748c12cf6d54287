#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRandomGenerator>
#include <QString>

class QTcpSocket;

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace standin {

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived: method, path, query in order, headers in order, body.
struct Request
{
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;
    HeaderList headers;
    QByteArray body;
    QHash<QString, QString> params; // the {name} segments of the matched route

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QString queryValue(const QString &name) const;
    bool hasQuery(const QString &name) const;
    // The body as JSON; null when it is not JSON.
    Json json() const;
};

// What a route answers; besides a real answer it can hang (never answer), reset the connection,
// be held until the test releases it, break the HTTP exchange itself, or stall its answer midway.
struct Response
{
    enum class Kind { Answer, Hang, Reset, Held, Garbage, StallAfterHeaders, StallAfterStatusLine, SilentAfterRoute,
                      CloseAfterRoute, ResetAfterRoute };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    HeaderList headers;
    // CloseAfterRoute and ResetAfterRoute: how much of the answer goes out before the drop.
    int answerBytes = 0;

    static Response json(const Json &body, int status = 200);
    static Response raw(int status, QByteArray body, QByteArray contentType = "text/plain");
    static Response html(int status = 200);
    static Response empty(int status = 204);
    static Response redirect(const QString &location, int status = 302);
    static Response hang();
    static Response reset();
    // Parked, not yet handled: releaseHeld() runs its route then and sends the answer.
    static Response held();
    // Bytes that are not an HTTP answer, then the connection closes: a protocol failure.
    static Response garbage();
    // As faults: the route runs (the server's state changes), then its answer stops midway and the
    // connection stays open: after the status line and headers, or after the status line alone.
    static Response headersThenStall();
    static Response statusLineThenStall();
    // As a fault: the route runs, then nothing at all is answered and the connection stays open,
    // as from a server that froze right after it took the request.
    static Response silentAfterRoute();
    // As faults: the route runs, then the connection is dropped after the first `answerBytes`
    // bytes of its answer (none: before any byte of it), closed in order or reset.
    static Response closeAfterRoute(int answerBytes = 0);
    static Response resetAfterRoute(int answerBytes = 0);
};

using Handler = std::function<Response(const Request &)>;

// Drops a connection with a reset instead of an orderly close.
void resetConnection(QTcpSocket *socket);

class Server : public QObject
{
    Q_OBJECT

public:
    explicit Server(QObject *parent = nullptr);
    ~Server() override;

    // Listens on loopback; port 0 picks a free one. False when the port is taken.
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    // "http://127.0.0.1:<port>".
    QString origin() const;

    // A route for one method and a path pattern such as "/api/v1/tables/{key}/order".
    void route(const QString &method, const QString &pattern, Handler handler);

    // The next `times` requests that match (all when negative) get `fault` instead of their
    // route's answer. Matching requests are still recorded.
    void setFault(const QString &method, const QString &pattern, Response fault, int times = -1);
    // A fault for every request, whatever its path.
    void setFaultForAll(Response fault, int times = -1);
    void clearFaults();
    // Every answer of a route leaves this long after its request came (the route runs at once), as
    // over a network with that round trip; zero (the default) answers at once.
    void setAnswerDelay(std::chrono::milliseconds delay) { m_answerDelay = delay; }

    // Changes the answers of a route after it ran (a notice printed before the JSON, say).
    void decorate(const QString &method, const QString &pattern, std::function<Response(Response)> change);
    // Requests parked by a held() fault, in the order they came.
    int heldCount() const;
    // Handles the parked requests now, by their routes, and sends their answers.
    void releaseHeld();

    // Random faults: a share of the requests, picked by a generator started from `seed`, is
    // dropped (connection reset), left hanging, answered 5xx or with a proxy's error page, before
    // any route runs, so that a
    // faulted request never changes the server's state. Only paths that begin with `pathPrefix`
    // are picked. The fixed faults above are checked first.
    struct RandomFaults
    {
        double share = 0.0; // 0 to 1
        quint32 seed = 1;
        int resetWeight = 1;
        int hangWeight = 1;
        int serverErrorWeight = 1;
        int proxyPageWeight = 0; // a proxy's HTML error page (502, 503 or 504), as while the server restarts
        QString pathPrefix = QStringLiteral("/api/");
    };
    void setRandomFaults(const RandomFaults &faults);
    // Switches them off.
    void clearRandomFaults();
    // Requests faulted at random since the last setRandomFaults.
    int randomFaultCount() const { return m_randomFaultCount; }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &method, const QString &path) const;
    int requestCount() const { return m_requests.size(); }
    void clearRequests() { m_requests.clear(); }

    // Handles one request as the HTTP layer would; public so that route tests can call it.
    Response dispatch(Request &request);
    // The answer of the request's route (decorations included), without recording or faults.
    Response answerByRoute(Request &request);

signals:
    void requestReceived(int index);
    void requestHeld();

private:
    struct Route;
    struct Fault;
    struct Decoration;
    class Http;

    std::unique_ptr<Http> m_http;
    QList<Route> m_routes;
    QList<Fault> m_faults;
    QList<Decoration> m_decorations;
    std::optional<RandomFaults> m_random;
    std::optional<QRandomGenerator> m_randomGenerator;
    int m_randomFaultCount = 0;
    QList<Request> m_requests;
    quint16 m_port = 0;
    std::chrono::milliseconds m_answerDelay{0};
};

} // namespace standin
