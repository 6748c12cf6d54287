/*
 * Turns raw input from the callers into command objects that are ready to be persisted. Each
 * prepare method cleans or checks its arguments through the helpers below and builds the command
 * last, so a failed check leaves no half-filled command behind. Failures carry a stable code such
 * as "debt.id_invalid" and a text. The fields of the commands are const, which is why cleaned
 * values are gathered in locals first.
 */
#include "domain/engines/pos_app_order_engine.h"

#include "core/pos_json_reader.h"
#include "domain/errors/pos_domain_exception.h"

#include <QSet>
#include <QStringList>

namespace {

// Ids start at 1, so the commands' default of 0 is refused like a negative id.
void appOrderEngineOrderId(qint64 orderId)
{
    if (orderId < 1)
        throw PosDomainException(QStringLiteral("app_order.id_invalid"), QStringLiteral("Invalid order id"));
}

// Blank counts as not given: "  " becomes none, " a " becomes "a".
std::optional<QString> appOrderEngineOptionalText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString appOrderEngineDebtName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw PosDomainException(QStringLiteral("debt.name_required"), QStringLiteral("Debt account name is required"));
    return trimmed;
}

// A blank type is no error but falls back to "person". On an update this means that a type given
// blank sets "person", while none leaves the type alone.
QString appOrderEngineDebtType(const QString &type)
{
    const QString trimmed = type.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("person") : trimmed;
}

// Used for new accounts only, where blank notes are the same as no notes. An update must keep the
// two apart and trims for itself.
std::optional<QString> appOrderEngineNotes(const std::optional<QString> &notes)
{
    return notes ? appOrderEngineOptionalText(*notes) : std::nullopt;
}

// Checks one floor for repeated table labels. Entries that do not have the expected shape are
// skipped, not refused.
void appOrderEngineFloorLabels(const Json &floor)
{
    if (!floor.is_object())
        return;
    const auto tables = floor.find("tables");
    if (tables == floor.end() || !tables->is_array())
        return;
    // Lives for one floor only, so two floors may each have a table "T1".
    QSet<QString> seen;
    for (const Json &table : *tables) {
        if (!table.is_object())
            continue;
        const auto label = table.find("label");
        const QString text = label == table.end() ? QString() : PosJson::textOf(*label).value_or(QString()).trimmed();
        // Tables without a label are left out of the comparison, so a floor may hold several of
        // them.
        if (text.isEmpty())
            continue;
        // Compared trimmed and in lower case: "T1" followed by " t1 " gives "t1" twice and raises.
        // The exception's text is the second label, trimmed but in its own case.
        const QString folded = text.toLower();
        if (seen.contains(folded))
            throw PosDomainException(QStringLiteral("floor_plan.duplicate_label"), text);
        seen.insert(folded);
    }
}

} // namespace

PollAppOrdersCommand PosAppOrderEngine::preparePollAppOrders(const QString &kitchenSig, qint64 knownCount, qint64 sinceId)
{
    // A since id of −5 becomes 0 and a known count of −7 becomes −1, but a known count of 0 stays,
    // because it is a real count. The initialisers must follow the declaration order of the
    // command, which is not that of the parameters.
    return PollAppOrdersCommand{
        .sinceId = sinceId < 0 ? 0 : sinceId, .knownCount = knownCount < 0 ? -1 : knownCount, .kitchenSig = kitchenSig.trimmed()};
}

AcceptOrderCommand PosAppOrderEngine::prepareAcceptOrder(qint64 orderId)
{
    appOrderEngineOrderId(orderId);
    return AcceptOrderCommand{.orderId = orderId};
}

RejectOrderCommand PosAppOrderEngine::prepareRejectOrder(qint64 orderId, const std::optional<QString> &reason)
{
    appOrderEngineOrderId(orderId);
    // optionalRejectReason: none rejects without a reason; a given one must say something.
    std::optional<QString> trimmed;
    // None passes through as none; "" and "   " both raise. The id was checked first, so a call
    // with both wrong reports the id.
    if (reason) {
        trimmed = reason->trimmed();
        if (trimmed->isEmpty())
            throw PosDomainException(QStringLiteral("app_order.reject_reason_empty"),
                                     QStringLiteral("Reject reason cannot be empty when provided"));
    }
    return RejectOrderCommand{.orderId = orderId, .reason = trimmed};
}

ReopenPosOrderCommand PosAppOrderEngine::prepareReopenPosOrder(qint64 orderId)
{
    appOrderEngineOrderId(orderId);
    return ReopenPosOrderCommand{.orderId = orderId};
}

AppOrdersHistoryQuery PosAppOrderEngine::prepareAppOrdersHistoryQuery(const QString &from, const QString &status,
                                                                      const QString &to)
{
    // Spelled in lower case, because the status is folded to lower case before the lookup. A new
    // status has to be added here or the query is refused.
    static const QStringList known{QStringLiteral("all"),       QStringLiteral("pending"),   QStringLiteral("accepted"),
                                   QStringLiteral("rejected"),  QStringLiteral("completed"), QStringLiteral("cancelled"),
                                   QStringLiteral("out_for_delivery")};
    const std::optional<QString> fromDate = appOrderEngineOptionalText(from);
    const std::optional<QString> toDate = appOrderEngineOptionalText(to);
    // " Pending " is accepted and goes out as "pending". A blank status is not in the list and
    // raises, unlike a blank date, which becomes none. The error text shows the status as the
    // caller wrote it.
    const QString normalized = status.trimmed().toLower();
    if (!known.contains(normalized))
        throw PosDomainException(QStringLiteral("app_order.status_invalid"),
                                 QStringLiteral("Invalid order history status: ") + status);
    return AppOrdersHistoryQuery(fromDate, toDate, normalized);
}

CreateDebtAccountCommand PosAppOrderEngine::prepareCreateDebtAccount(const QString &name,
                                                                     const std::optional<QString> &notes,
                                                                     const QString &type)
{
    // The name is the only input that can fail here; type and notes have fallbacks.
    const QString checkedName = appOrderEngineDebtName(name);
    return CreateDebtAccountCommand{
        .name = checkedName, .type = appOrderEngineDebtType(type), .notes = appOrderEngineNotes(notes)};
}

UpdateDebtAccountCommand PosAppOrderEngine::prepareUpdateDebtAccount(qint64 id, std::optional<bool> isActive,
                                                                     const std::optional<QString> &name,
                                                                     const std::optional<QString> &notes,
                                                                     const std::optional<QString> &type)
{
    if (id < 1)
        throw PosDomainException(QStringLiteral("debt.id_invalid"), QStringLiteral("Invalid debt account id"));
    std::optional<QString> checkedName;
    // A name may be left out, but one that is given must not be blank. With notes "  " and nothing
    // else given, the command carries the id and empty notes, and its other fields are none.
    if (name)
        checkedName = appOrderEngineDebtName(*name);
    std::optional<QString> checkedType;
    if (type)
        checkedType = appOrderEngineDebtType(*type);
    // Given notes are sent trimmed, also when empty: an empty note is how the server clears one.
    std::optional<QString> checkedNotes;
    if (notes)
        checkedNotes = notes->trimmed();
    return UpdateDebtAccountCommand{
        .id = id, .name = checkedName, .type = checkedType, .notes = checkedNotes, .isActive = isActive};
}

SaveFloorPlanCommand PosAppOrderEngine::prepareSaveFloorPlan(const Json &floors)
{
    // Also refuses a value that is no array, with the same code as an empty one.
    if (!floors.is_array() || floors.empty())
        throw PosDomainException(QStringLiteral("floor_plan.empty"), QStringLiteral("At least one floor is required"));
    for (const Json &floor : floors)
        appOrderEngineFloorLabels(floor);
    // The floors go out exactly as received: trimming and lower case served the comparison only,
    // so a label " T1 " keeps its spaces.
    return SaveFloorPlanCommand{.floors = floors};
}
