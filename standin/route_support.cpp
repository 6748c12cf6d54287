/*
 * Connects route handlers, which work in plain Json, to the HTTP server, and gives them the
 * readers that check their input. A request reaches the lambda registered by openRoute or
 * authedRoute, which runs the handler inside guarded. Path and query helpers throw a Refusal at
 * the first bad value, while Fields collects body errors until finish throws them together.
 * guarded then turns the returned Json or the thrown Refusal into the Response. Handlers must call
 * finish before they use required values or change state.
 */
#include "standin/route_support.h"

#include "standin/json_util.h"

#include <cmath>

namespace standin {

namespace {

Response answer(const Json &body, int status)
{
    return Response::json(body, status);
}

// The given status applies only when run returns; a thrown Refusal brings its own. The answer is
// built inside the try as well, so a Json::exception raised while building it also becomes the
// 500.
Response guarded(const std::function<Json()> &run, int status)
{
    try {
        return answer(run(), status);
    } catch (const Refusal &r) {
        return answer(r.body, r.status);
    } catch (const Json::exception &e) {
        // A fault of the stand-in itself; answered like a server error so the tests see it.
        return answer(Json{{"message", "Server Error"}, {"detail", e.what()}}, 500);
    }
}

// Expects a header that authedRoute has already checked, because mid(7) drops the seven characters
// of "Bearer " without looking at them. The token is trimmed just as it is there, so both hold the
// same string.
Caller callerOf(const Request &request, qint64 userId)
{
    Caller c;
    c.userId = userId;
    c.token = QString::fromLatin1(request.header("Authorization").mid(7)).trimmed();
    c.correlationId = QString::fromLatin1(request.header("X-Correlation-Id"));
    c.tableSession = QString::fromLatin1(request.header("X-Pos-Table-Session")).trimmed();
    c.lang = requestLang(request);
    return c;
}

} // namespace

void openRoute(Server &server, const QString &method, const QString &pattern, OpenHandler handler, int status)
{
    // The handler is moved into the closure because it has to live as long as the route. The inner
    // lambda can capture by reference, since guarded runs it before returning.
    server.route(method, pattern, [handler = std::move(handler), status](const Request &request) {
        return guarded([&] { return handler(request); }, status);
    });
}

void authedRoute(Server &server, Restaurant &restaurant, const QString &method, const QString &pattern, Need need,
                 AuthedHandler handler, int status)
{
    // The restaurant is captured by reference and must outlive the registered route. The checks
    // run in a fixed order: token first (401), then permission (403), then the handler, so a
    // caller without a session learns nothing about rights or input.
    server.route(method, pattern,
                 [&restaurant, need = std::move(need), handler = std::move(handler), status](const Request &request) {
                     return guarded(
                         [&]() -> Json {
                             const QByteArray authorization = request.header("Authorization");
                             // Just these two spellings pass, and both are seven characters long,
                             // which is what the mid(7) below relies on.
                             if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
                                 throw Refusal::unauthenticated();
                             const QString token = QString::fromLatin1(authorization.mid(7)).trimmed();
                             const std::optional<qint64> user = restaurant.userForToken(token);
                             if (!user)
                                 throw Refusal::unauthenticated();
                             // An empty permission, as Need::signedIn() gives, skips the rights
                             // check: a known token is then enough.
                             if (!need.permission.isEmpty()
                                 && !restaurant.allows(*user, need.permission, need.explicitOnly))
                                 throw Refusal::forbidden();
                             return handler(request, callerOf(request, *user));
                         },
                         status);
                 });
}

Fields::Fields(const Request &request)
    : m_errors(std::make_shared<Errors>())
{
    // A body of nothing but whitespace must be caught before json() is asked to parse it.
    if (request.body.trimmed().isEmpty()) {
        m_object = Json::object();
        return;
    }
    m_object = request.json();
    if (!m_object.is_object()) {
        // Falling back to {} keeps the readers usable after the error. For a body of [] the
        // message stays the one about the body, and required fields read later only add their own
        // entries.
        m_object = Json::object();
        fail(QStringLiteral("body"), QStringLiteral("The request body must be a JSON object."));
    }
}

Fields::Fields(const Json &object, const QString &prefix)
    : m_object(object.is_object() ? object : Json::object())
    , m_prefix(prefix)
    , m_errors(std::make_shared<Errors>())
{
    // chopped(1) removes the prefix's closing dot, so "items.0." is reported as "items.0".
    if (!object.is_object())
        fail(prefix.isEmpty() ? QStringLiteral("body") : prefix.chopped(1), QStringLiteral("The value must be an object."));
}

Fields Fields::nested(const Json &object, const QString &prefix) const
{
    // Built from an empty object so that the constructor has nothing to report: an error recorded
    // there would go into its own error set, which the next line replaces. Sharing m_errors means
    // that finish on the parent also reports the failures of its elements. The prefix must not be
    // empty, as chopped(1) needs a character to remove.
    Fields f(Json::object(), prefix);
    f.m_errors = m_errors;
    if (object.is_object())
        f.m_object = object;
    else
        f.fail(prefix.chopped(1), QStringLiteral("The %1 field must be an object.").arg(prefix.chopped(1)));
    return f;
}

QString Fields::name(const char *key) const
{
    return m_prefix + QString::fromLatin1(key);
}

// Only the first text becomes the overall message; later ones are just listed. Two failures on
// "qty" give {"qty": ["first", "second"]}, in the order they were found.
void Fields::fail(const QString &field, const QString &text)
{
    if (m_errors->first.isEmpty())
        m_errors->first = text;
    // Indexing creates a null entry for a field without errors yet, which is then made an array.
    Json &list = m_errors->byField[field.toStdString()];
    if (!list.is_array())
        list = Json::array();
    list.push_back(text.toStdString());
}

bool Fields::ok() const
{
    return m_errors->byField.empty();
}

// A required reader returns empty only after recording an error. Once finish has returned, the
// required values read so far can therefore be dereferenced without a check.
void Fields::finish() const
{
    if (!ok())
        throw Refusal{422, Json{{"message", m_errors->first.toStdString()}, {"errors", m_errors->byField}}};
}

// An explicit null counts as absent. contains must come first, because the const operator[] may
// not be used with a missing key.
bool Fields::present(const char *key) const
{
    return m_object.contains(key) && !m_object[key].is_null();
}

// Accepts 3 and also 3.0, but not 3.5 or the string "3". A value out of range gives an error and
// an empty result even when the field is optional, so empty alone doesn't mean that it was absent.
std::optional<qint64> Fields::integer(const char *key, bool required, qint64 min, qint64 max)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return std::nullopt;
    }
    const Json &v = m_object[key];
    qint64 value = 0;
    if (v.is_number_integer()) {
        value = v.get<qint64>();
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() == std::trunc(v.get<double>())) {
        value = qint64(v.get<double>());
    } else {
        fail(field, QStringLiteral("The %1 field must be an integer.").arg(field));
        return std::nullopt;
    }
    if (value < min) {
        fail(field, QStringLiteral("The %1 field must be at least %2.").arg(field).arg(min));
        return std::nullopt;
    }
    if (value > max) {
        fail(field, QStringLiteral("The %1 field must not be greater than %2.").arg(field).arg(max));
        return std::nullopt;
    }
    return value;
}

std::optional<double> Fields::number(const char *key, bool required, std::optional<double> above,
                                     std::optional<double> atLeast, std::optional<double> atMost)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return std::nullopt;
    }
    const Json &v = m_object[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        fail(field, QStringLiteral("The %1 field must be a number.").arg(field));
        return std::nullopt;
    }
    const double value = v.get<double>();
    // The bound itself is refused: with above = 0.0, 0 fails and 0.25 passes. The checks stop at
    // the first failure, so one call adds at most one error.
    if (above && !(value > *above)) {
        fail(field, QStringLiteral("The %1 field must be greater than %2.").arg(field).arg(*above));
        return std::nullopt;
    }
    if (atLeast && value < *atLeast) {
        fail(field, QStringLiteral("The %1 field must be at least %2.").arg(field).arg(*atLeast));
        return std::nullopt;
    }
    if (atMost && value > *atMost) {
        fail(field, QStringLiteral("The %1 field must not be greater than %2.").arg(field).arg(*atMost));
        return std::nullopt;
    }
    return value;
}

std::optional<QString> Fields::text(const char *key, bool required, int maxLength)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return std::nullopt;
    }
    const Json &v = m_object[key];
    if (!v.is_string()) {
        fail(field, QStringLiteral("The %1 field must be a string.").arg(field));
        return std::nullopt;
    }
    const QString value = QString::fromStdString(v.get<std::string>());
    // A blank string counts as missing only for a required field; an optional one is returned as
    // it is, so callers must handle "" themselves.
    if (required && value.trimmed().isEmpty()) {
        fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return std::nullopt;
    }
    // A maxLength of 0 means no limit. Outer blanks don't count towards the length, yet they stay
    // in the returned value, so callers trim where it matters.
    if (maxLength > 0 && value.trimmed().size() > maxLength) {
        fail(field, QStringLiteral("The %1 field must not be greater than %2 characters.").arg(field).arg(maxLength));
        return std::nullopt;
    }
    return value;
}

std::optional<bool> Fields::boolean(const char *key, bool required)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return std::nullopt;
    }
    if (!m_object[key].is_boolean()) {
        fail(field, QStringLiteral("The %1 field must be true or false.").arg(field));
        return std::nullopt;
    }
    return m_object[key].get<bool>();
}

// The pointer leads into m_object and is valid only while this Fields lives unchanged. The
// elements aren't checked here; nested() reads them under their own prefix.
const Json *Fields::list(const char *key, bool required)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return nullptr;
    }
    if (!m_object[key].is_array()) {
        fail(field, QStringLiteral("The %1 field must be an array.").arg(field));
        return nullptr;
    }
    return &m_object[key];
}

const Json *Fields::object(const char *key, bool required)
{
    const QString field = name(key);
    if (!present(key)) {
        if (required)
            fail(field, QStringLiteral("The %1 field is required.").arg(field));
        return nullptr;
    }
    // The non-const operator[] would insert a missing key, which the present() check above rules
    // out.
    if (!m_object[key].is_object()) {
        fail(field, QStringLiteral("The %1 field must be an object.").arg(field));
        return nullptr;
    }
    return &m_object[key];
}

// Case and outer blanks are ignored, so " EN" gives "en". A missing or unlisted language falls
// back to "ar" and is never refused.
QString requestLang(const Request &request)
{
    const QString lang = request.queryValue(QStringLiteral("lang")).trimmed().toLower();
    static const QStringList known{QStringLiteral("ar"), QStringLiteral("ku"), QStringLiteral("fa"),
                                   QStringLiteral("en"), QStringLiteral("tr")};
    return known.contains(lang) ? lang : QStringLiteral("ar");
}

std::optional<qint64> queryInteger(const Request &request, const char *name, qint64 min)
{
    const QString key = QString::fromLatin1(name);
    if (!request.hasQuery(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = request.queryValue(key).trimmed().toLongLong(&ok);
    // A parameter that is there but blank fails the conversion and is refused, as is a number too
    // large for 64 bits. queryDate differs: it takes a blank value as absent.
    if (!ok || value < min)
        throw Refusal::invalid(key, QStringLiteral("The %1 parameter must be an integer of at least %2.").arg(key).arg(min));
    return value;
}

std::optional<QDate> queryDate(const Request &request, const char *name)
{
    const QString key = QString::fromLatin1(name);
    if (!request.hasQuery(key) || request.queryValue(key).trimmed().isEmpty())
        return std::nullopt;
    const QDate date = QDate::fromString(request.queryValue(key).trimmed(), QStringLiteral("yyyy-MM-dd"));
    // A well-formed text for a day that doesn't exist, such as 30 February, is also invalid.
    if (!date.isValid())
        throw Refusal::invalid(key, QStringLiteral("The %1 parameter must be a date (yyyy-MM-dd).").arg(key));
    return date;
}

qint64 pathId(const Request &request, const char *name, const QString &what)
{
    const QString text = request.params.value(QString::fromLatin1(name));
    bool digits = !text.isEmpty();
    // toLongLong alone would let signs and outer blanks through, and isDigit accepts the digits of
    // other scripts, hence the ASCII limit. "12" passes; "+12" and "-1" don't.
    for (const QChar c : text)
        digits = digits && c.isDigit() && c.unicode() < 128;
    // The flag is reused for the conversion, so a run of digits beyond the 64-bit range clears it
    // and ends in the same 404 as "0".
    const qint64 value = digits ? text.toLongLong(&digits) : 0;
    if (!digits || value <= 0)
        throw Refusal::notFound(QStringLiteral("%1 not found.").arg(what));
    return value;
}

// A malformed id and an unknown table give the same 404 text, so a client can't tell them apart.
qint64 tableKey(const Request &request, const Restaurant &restaurant)
{
    const qint64 id = pathId(request, "table", QStringLiteral("Table"));
    if (!restaurant.hasTable(id))
        throw Refusal::notFound(QStringLiteral("Table not found."));
    return id;
}

QString posPath(const char *rest)
{
    return QStringLiteral("/api/v1/pos") + QString::fromLatin1(rest);
}

} // namespace standin
