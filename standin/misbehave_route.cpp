/*
 * Registers one POST route whose handler turns a JSON body into a fault on the server. The fault
 * is built completely before anything on the server changes, so a body refused with 422 leaves the
 * faults set earlier in force.
 */
#include "standin/misbehave_route.h"

#include "standin/standin_server.h"

namespace standin {

namespace {

Response misbehaveRefused(const QString &what)
{
    return Response::json(Json{{"message", what.toStdString()}}, 422);
}

// A missing key and a value of another type both read as empty text, so {"method": 5} is refused
// just as a body without a method is.
QString misbehaveText(const Json &body, const char *key)
{
    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
}

} // namespace

void installMisbehaveRoute(Server &server)
{
    server.route(QStringLiteral("POST"), misbehavePath, [&server](const Request &request) {
        const Json body = request.json();
        if (!body.is_object())
            return misbehaveRefused(QStringLiteral("The body must be a JSON object."));
        // This has to come before the field checks, which would refuse an empty object for its
        // missing method.
        if (body.empty()) {
            server.clearFaults();
            return Response::empty();
        }
        const QString method = misbehaveText(body, "method").toUpper();
        const QString path = misbehaveText(body, "path");
        const QString answer = misbehaveText(body, "answer");
        if (method.isEmpty() || !path.startsWith(QLatin1Char('/')))
            return misbehaveRefused(QStringLiteral("A method and a path beginning with / are needed."));
        Response fault;
        if (answer == QLatin1String("hang")) {
            fault = Response::hang();
        } else if (answer == QLatin1String("reset")) {
            fault = Response::reset();
        } else if (answer == QLatin1String("stall")) {
            fault = Response::statusLineThenStall();
        } else if (answer == QLatin1String("close-after") || answer == QLatin1String("reset-after")) {
            // Text or a fraction counts as absent and gives 0; only a negative integer is refused.
            const int bytes = body.contains("bytes") && body["bytes"].is_number_integer() ? body["bytes"].get<int>() : 0;
            if (bytes < 0)
                return misbehaveRefused(QStringLiteral("The bytes of the answer before the drop are 0 or more."));
            fault = answer == QLatin1String("close-after") ? Response::closeAfterRoute(bytes) : Response::resetAfterRoute(bytes);
        } else if (answer == QLatin1String("refuse")) {
            // A status of another type falls back to 422, while an integer outside the range, such
            // as 200, is refused.
            const int status = body.contains("status") && body["status"].is_number_integer() ? body["status"].get<int>() : 422;
            if (status < 400 || status > 599)
                return misbehaveRefused(QStringLiteral("A refusal's status lies from 400 to 599."));
            QString message = misbehaveText(body, "message");
            if (message.isEmpty())
                message = QStringLiteral("The server refused this change.");
            fault = Response::json(Json{{"message", message.toStdString()}}, status);
        } else {
            return misbehaveRefused(QStringLiteral("The answer is hang, reset, stall, close-after, reset-after or refuse."));
        }
        // Clearing first leaves the new fault as the only one, whatever method and path the former
        // had.
        server.clearFaults();
        server.setFault(method, path, fault);
        return Response::empty();
    });
}

} // namespace standin
