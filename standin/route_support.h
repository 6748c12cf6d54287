#pragma once

#include "standin/restaurant.h"
#include "standin/standin_server.h"

#include <QDate>
#include <QString>

#include <climits>
#include <functional>
#include <memory>
#include <optional>

namespace standin {

// What a route asks of the signed-in user: nothing more, a right with the broad implications, or
// a right held explicitly.
struct Need
{
    QString permission;
    bool explicitOnly = false;

    static Need signedIn() { return {}; }
    static Need has(const char *permission) { return {QString::fromLatin1(permission), false}; }
    static Need exactly(const char *permission) { return {QString::fromLatin1(permission), true}; }
};

using OpenHandler = std::function<Json(const Request &)>;
using AuthedHandler = std::function<Json(const Request &, const Caller &)>;

// A route without a bearer token (activation, login, update check).
void openRoute(Server &server, const QString &method, const QString &pattern, OpenHandler handler, int status = 200);
// A route that answers 401 without a valid bearer token and 403 without the right.
void authedRoute(Server &server, Restaurant &restaurant, const QString &method, const QString &pattern, Need need,
                 AuthedHandler handler, int status = 200);

// Reads a JSON object field by field; every problem becomes a field error, and finish() answers
// them all at once as 422 {"message", "errors"}.
class Fields
{
public:
    // The request body: an empty body counts as {}, anything but an object is refused.
    explicit Fields(const Request &request);
    Fields(const Json &object, const QString &prefix);

    // The same errors under a prefix, for an element such as "items.0.".
    Fields nested(const Json &object, const QString &prefix) const;

    bool present(const char *key) const;
    std::optional<qint64> integer(const char *key, bool required = false, qint64 min = LLONG_MIN,
                                  qint64 max = LLONG_MAX);
    // `above`: the value must be greater than it; `atLeast` / `atMost`: inclusive bounds.
    std::optional<double> number(const char *key, bool required = false, std::optional<double> above = {},
                                 std::optional<double> atLeast = {}, std::optional<double> atMost = {});
    std::optional<QString> text(const char *key, bool required = false, int maxLength = 0);
    std::optional<bool> boolean(const char *key, bool required = false);
    const Json *list(const char *key, bool required = false);
    const Json *object(const char *key, bool required = false);

    void fail(const QString &field, const QString &text);
    bool ok() const;
    void finish() const;
    const Json &json() const { return m_object; }

private:
    struct Errors
    {
        Json byField = Json::object();
        QString first;
    };
    QString name(const char *key) const;

    Json m_object;
    QString m_prefix;
    std::shared_ptr<Errors> m_errors;
};

QString requestLang(const Request &request);
// A query value that must be a whole number when present; 422 otherwise.
std::optional<qint64> queryInteger(const Request &request, const char *name, qint64 min = LLONG_MIN);
// A query date "yyyy-MM-dd"; 422 when present and not a date.
std::optional<QDate> queryDate(const Request &request, const char *name);
// "/api/v1/pos" followed by `rest`: the path of a terminal route.
QString posPath(const char *rest);

// A numeric path segment above 0; 404 with `what` otherwise.
qint64 pathId(const Request &request, const char *name, const QString &what);
// The "{table}" segment: a known table's id, else 404.
qint64 tableKey(const Request &request, const Restaurant &restaurant);

} // namespace standin
