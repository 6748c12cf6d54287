#include "standin_harness.h"

#include <QUrlQuery>
#include <QUuid>

using standin::Json;

// Starts at a fixed date and time, so results do not depend on the day the tests run.
StandinHarness::StandinHarness()
    : clock(QDate(2025, 3, 1), QTime(13, 0))
{
    // The clock is read at each use, so changing the member moves the restaurant's time. The
    // lambda points at this harness, which must stay in place while the restaurant uses it.
    restaurant.setClock([this] { return clock; });
    standin::installRestaurantRoutes(server, restaurant);
}

QString StandinHarness::signIn(const QString &login, const QString &password)
{
    const Reply r = call(QStringLiteral("POST"), QStringLiteral("/api/v1/pos/auth/login"),
                         Json{{"login", login.toStdString()}, {"email", login.toStdString()},
                              {"password", password.toStdString()}});
    // Anything but 200 gives an empty string, which call() treats as not signed in.
    return r.status == 200 ? QString::fromStdString(r.body.value("token", std::string())) : QString();
}

QString StandinHarness::ownerToken()
{
    // Signs in once. A failed login leaves the member empty, so the next call tries again.
    if (m_owner.isEmpty())
        m_owner = signIn(standin::Restaurant::kOwnerLogin, standin::Restaurant::kOwnerPassword);
    return m_owner;
}

QString StandinHarness::cashierToken()
{
    if (m_cashier.isEmpty())
        m_cashier = signIn(standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword);
    return m_cashier;
}

StandinHarness::Reply StandinHarness::call(const QString &method, const QString &target, const Json &body,
                                           const QString &token, const QString &tableSession)
{
    standin::Request request;
    request.method = method;
    // "/a?x=1" becomes the path "/a" and the query item x = 1, as routes match on the path alone.
    const int q = target.indexOf(QLatin1Char('?'));
    request.path = q < 0 ? target : target.left(q);
    if (q >= 0)
        request.query = QUrlQuery(target.mid(q + 1)).queryItems(QUrl::FullyDecoded);
    request.headers.append({QByteArray("Accept"), QByteArray("application/json")});
    lastCorrelationId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    request.headers.append({"X-Correlation-Id", lastCorrelationId});
    // A null body sends neither content nor Content-Type.
    if (!body.is_null()) {
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        request.body = QByteArray::fromStdString(body.dump());
    }
    if (!token.isEmpty())
        request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    if (!tableSession.isEmpty())
        request.headers.append({"X-Pos-Table-Session", tableSession.toLatin1()});
    const standin::Response response = server.dispatch(request);
    Reply reply;
    reply.status = response.status;
    // Parsing without exceptions: an empty or non-JSON body gives a discarded value, and the
    // status can still be checked.
    reply.body = Json::parse(response.body.toStdString(), nullptr, false);
    return reply;
}

StandinHarness::Reply StandinHarness::callRaw(const QString &method, const QString &target, const QByteArray &body,
                                              const QString &token)
{
    standin::Request request;
    request.method = method;
    request.path = target;
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    // Sent byte for byte, so a test can send malformed JSON. The target is not split at '?' here.
    request.body = body;
    const standin::Response response = server.dispatch(request);
    return Reply{response.status, Json::parse(response.body.toStdString(), nullptr, false)};
}

Json at(const Json &json, const char *pointer)
{
    const Json::json_pointer p{std::string(pointer)};
    // A missing value comes back as discarded, not as an exception, and stays distinct from a null
    // that is present.
    if (!json.is_object() && !json.is_array())
        return Json(Json::value_t::discarded);
    if (!json.contains(p))
        return Json(Json::value_t::discarded);
    return json.at(p);
}
