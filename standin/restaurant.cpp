// Construction, clock, sign-in, bearer tokens, rights and the log of applied changes.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <QRandomGenerator>

namespace standin {

using ju::s;

// The clock is in place before seed() runs, so now() can already be called while seeding.
Restaurant::Restaurant()
    : m_clock([] { return QDateTime::currentDateTime(); })
{
    seed();
}

Restaurant::~Restaurant() = default;

// The clock must be callable: with an empty function, now() would throw.
void Restaurant::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime Restaurant::now() const
{
    return m_clock();
}

// Eight 32-bit values from the system's generator fill the 32 bytes, which become 64 hex
// characters. The array may start uninitialized because every byte is overwritten.
QString Restaurant::newToken() const
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// The pointer leads into m_users, so do not keep it across a change to that list. An unknown id
// gives null, which callers have to check.
const Restaurant::User *Restaurant::user(qint64 id) const
{
    for (const auto &u : m_users)
        if (u.id == id)
            return &u;
    return nullptr;
}

QString Restaurant::userName(qint64 userId) const
{
    const User *u = user(userId);
    return u ? u->name : QString();
}

Json Restaurant::actorJson(const User &u) const
{
    return Json{{"id", u.id}, {"role", s(u.role)}, {"name", s(u.name)}, {"permissions", ju::strings(u.permissions)}};
}

Json Restaurant::restaurantJson() const
{
    return Json{{"id", m_id}, {"slug", s(m_slug)}, {"name", s(m_name)}, {"currency", "IQD"}, {"currency_symbol", "د.ع"}};
}

// The code is compared without regard to case or outer spaces. A wrong code and a wrong password
// get the same answer, so it does not tell which one failed. Only a success uses up a device id.
Json Restaurant::activateDevice(const QString &slug, const QString &password, const QString &deviceName)
{
    const bool ok = slug.trimmed().compare(m_slug, Qt::CaseInsensitive) == 0
        && secretMatches(m_activationSalt, m_activationHash, password);
    if (!ok)
        throw Refusal::invalid(QStringLiteral("activation_password"),
                               QStringLiteral("Invalid restaurant code or activation password."));
    return Json{{"message", "Device activated."},
                {"restaurant", Json{{"id", m_id}, {"slug", s(m_slug)}, {"name", s(m_name)}}},
                {"device", Json{{"id", m_nextDeviceId++}, {"name", s(deviceName)}, {"app", "pos"}}}};
}

// The restaurant id and slug are optional, but one that is given must match. The first user whose
// login or email fits decides: a wrong password refuses at once, without trying later users. Every
// refusal here is the same 401.
Json Restaurant::login(const QString &login, const QString &password, const QString &deviceName,
                       std::optional<qint64> restaurantId, const QString &restaurantSlug)
{
    const Refusal refused{401, Json{{"message", "These credentials do not match our records."}}};
    if (restaurantId && *restaurantId != m_id)
        throw refused;
    if (!restaurantSlug.trimmed().isEmpty() && restaurantSlug.trimmed().compare(m_slug, Qt::CaseInsensitive) != 0)
        throw refused;
    for (const auto &u : m_users) {
        const bool named = u.login.compare(login, Qt::CaseInsensitive) == 0
            || u.email.compare(login, Qt::CaseInsensitive) == 0;
        if (!named)
            continue;
        if (!secretMatches(u.salt, u.passwordHash, password))
            throw refused;
        // Each sign-in adds a token and leaves the user's earlier ones valid, so several terminals
        // can be signed in at once.
        const QString token = newToken();
        m_tokens.insert(token, u.id);
        Json answer{{"token", s(token)}, {"token_type", "Bearer"}, {"actor", actorJson(u)},
                    {"restaurant", restaurantJson()}};
        if (!deviceName.isEmpty())
            answer["device_name"] = s(deviceName);
        return answer;
    }
    throw refused;
}

std::optional<qint64> Restaurant::userForToken(const QString &token) const
{
    const auto it = m_tokens.constFind(token);
    if (token.isEmpty() || it == m_tokens.constEnd())
        return std::nullopt;
    return it.value();
}

// An unknown user has no rights. Without explicitOnly, any one of the listed table permissions
// implies "pos.tables", and "orders.manage" implies both "pos.tables" and "pos.orders". It does
// not work the other way: a user holding only "pos.tables.void" passes for "pos.tables" but not
// for "pos.tables.settle".
bool Restaurant::allows(qint64 userId, const QString &permission, bool explicitOnly) const
{
    const User *u = user(userId);
    if (!u)
        return false;
    if (u->role == QLatin1String("owner") || u->permissions.contains(permission))
        return true;
    if (explicitOnly)
        return false;
    static const QStringList tablePermissions{
        QStringLiteral("pos.tables.void"),     QStringLiteral("pos.tables.cancel"),
        QStringLiteral("pos.tables.reopen"),   QStringLiteral("pos.tables.settle"),
        QStringLiteral("pos.tables.discount"), QStringLiteral("pos.tables.hospitality"),
        QStringLiteral("pos.tables.transfer"), QStringLiteral("pos.tables.drawer")};
    if (permission == QLatin1String("pos.tables"))
        for (const auto &p : u->permissions)
            if (tablePermissions.contains(p))
                return true;
    return u->permissions.contains(QStringLiteral("orders.manage"))
        && (permission == QLatin1String("pos.tables") || permission == QLatin1String("pos.orders"));
}

// Asks for the explicit right, so the implications in allows() do not count here: "orders.manage"
// alone does not satisfy "pos.orders".
void Restaurant::requirePermission(const Caller &caller, const QString &permission) const
{
    if (!allows(caller.userId, permission, true))
        throw Refusal::forbidden();
}

// Table sessions claimed with this token go with it, so they do not hold their tables until they
// expire. erase() returns the next entry, so the loop advances by itself only when nothing was
// removed.
void Restaurant::logout(const QString &token)
{
    m_tokens.remove(token);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->second.bearer == token)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

// The password of any owner will do, whoever is signed in. Returning normally means it was
// accepted.
void Restaurant::verifyOwnerPassword(const QString &password) const
{
    for (const auto &u : m_users)
        if (u.role == QLatin1String("owner") && secretMatches(u.salt, u.passwordHash, password))
            return;
    throw Refusal::invalid(QStringLiteral("password"), QStringLiteral("The owner password is incorrect."));
}

Json Restaurant::bootstrap(const Caller &caller) const
{
    const User *u = user(caller.userId);
    // Without an event feed attached, terminals fall back to polling.
    const Json realtime = m_realtimeBlock ? m_realtimeBlock()
                                          : Json{{"enabled", false},
                                                 {"transport", "bridge"},
                                                 {"channel", "pos-events"},
                                                 {"latest_event_id", 0},
                                                 {"replay_url", "/api/v1/pos/events/replay"}};
    // The actor is null when the caller's id matches no user.
    return Json{{"actor", u ? actorJson(*u) : Json(nullptr)},
                {"restaurant", restaurantJson()},
                {"realtime", realtime},
                {"sync", Json{{"polling_fallback_only", true}}},
                {"server_time", ju::iso(now())}};
}

// The first change gets sequence 1. For a "settle" the order id is looked up in m_settlements, so
// the settlement must be entered there before this call, or the event carries a null order_id. Any
// other kind is announced as an update of the table. A table key that is not a number is logged as
// given but announced as table 0.
void Restaurant::recordChange(const QString &table, const QString &kind, const Caller &caller, const Json &body,
                              const QString &settlementId)
{
    m_changes.append(AppliedChange{++m_changeSequence, table, kind, caller.correlationId, settlementId, body});
    const qint64 tableId = table.toLongLong();
    if (kind == QLatin1String("settle")) {
        const auto it = m_settlements.constFind(settlementId);
        announce(QStringLiteral("payment.completed"),
                 Json{{"table_id", tableId}, {"order_id", it == m_settlements.constEnd() ? Json(nullptr) : Json(it.value())}});
    } else {
        announce(QStringLiteral("table.updated"), Json{{"table_id", tableId}});
    }
}

// Without a sink the event is dropped and not kept for later; the change log does not depend on
// it.
void Restaurant::announce(const QString &event, const Json &payload) const
{
    if (m_eventSink)
        m_eventSink(event, payload);
}

// Keys are compared as text, so "07" and "7" are different tables. The result keeps the order in
// which the changes were applied.
QList<AppliedChange> Restaurant::changesFor(const QString &table) const
{
    QList<AppliedChange> out;
    for (const auto &c : m_changes)
        if (c.table == table)
            out.append(c);
    return out;
}

} // namespace standin
