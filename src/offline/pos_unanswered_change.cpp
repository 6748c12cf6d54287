#include "offline/pos_unanswered_change.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/entities/pos_table_order_entity.h"
#include "offline/pos_state_reconciler.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The payload key of a change's mark; its value is the change's basis, with the flags below.
constexpr const char *kMarkKey = "_sent_unanswered";
// The mark was written with the claim of a send still out (no send of it went unanswered yet).
constexpr const char *kInFlightKey = "in_flight";
// The change was set aside for the cashier to check.
constexpr const char *kSetAsideKey = "set_aside";
// The claim held no server copy of the table: its sender reads the table before the change goes
// out, and keeps that basis first (nothing has gone out under this mark).
constexpr const char *kUnreadKey = "unread";
constexpr double kSameQty = 0.001;

bool sameQty(double a, double b)
{
    return std::abs(a - b) < kSameQty;
}

// The table's open order in an answer of the table read; none when it has none.
std::optional<Json> openOrderOf(const Json &readBack)
{
    const Json *order = PosJsonReader::tolerant(readBack).object("order");
    if (!order || PosStateReconciler::isFinishedOrder(*order))
        return std::nullopt;
    return *order;
}

// A table read back tells what the table holds only through its "order": an object, or null for
// an empty table. Without it (or with anything else there) the read says nothing, not "empty".
bool readsAsTable(const Json &readBack)
{
    const Json *order = PosJsonReader::tolerant(readBack).value("order");
    return order && (order->is_object() || order->is_null());
}

// The order's "state_version" ("revision" when that is missing), only when it is a whole number:
// 2.9 cut to 2 would pass for a version unchanged.
std::optional<qint64> versionOf(const Json &order)
{
    const PosJsonReader read = PosJsonReader::tolerant(order);
    const Json *version = read.value(read.isMissingOrNull("state_version") ? "revision" : "state_version");
    return version ? PosJson::wholeNumberOrIntegerText(*version) : std::nullopt;
}

// An id by the one rule of ids; none when there is none that reads.
std::optional<qint64> idOf(const Json &object, std::string_view key)
{
    try {
        return PosJsonReader::tolerant(object).id(key);
    } catch (const PosJsonTypeError &) {
        return std::nullopt;
    }
}

std::optional<qint64> orderIdOf(const Json &order)
{
    return idOf(order, "id");
}

// A line the server holds: not one this terminal made up while the change was on its way.
bool isServerLine(const Json &line)
{
    const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
    return read.id("id").value_or(0) > 0 && !read.isTrue("_optimistic");
}

// What the server holds of a line: less what an optimistic addition folded into it here.
double serverQtyOf(const PosJsonReader &read)
{
    return read.quantity("qty", 1.0) - std::max(0.0, read.quantity(PosTableOrderEntity::optimisticQtyKey, 0.0));
}

QList<Json> serverLinesOf(const Json &order)
{
    QList<Json> lines;
    for (const Json &line : PosJsonReader::tolerant(order).objectList("items"))
        if (isServerLine(line))
            lines.append(line);
    return lines;
}

// An item and its variant, as the server merges additions into lines.
QString itemKeyOf(const PosJsonReader &read)
{
    const std::optional<qint64> variant = read.id("variant_id");
    return QString::number(read.id("item_id").value_or(0)) + QLatin1Char('|')
        + (variant ? QString::number(*variant) : QString());
}

// What an addition adds, by item and variant.
QHash<QString, double> addedBy(const Json &payload)
{
    QHash<QString, double> added;
    for (const Json &item : PosJsonReader::tolerant(payload).objectList("items")) {
        const PosJsonReader read = PosJsonReader::tolerant(item).withNumericText();
        if (!read.id("item_id"))
            continue;
        added[itemKeyOf(read)] += read.quantity("qty", 1.0);
    }
    return added;
}

double quantityOf(const Json &order, const QString &key)
{
    double qty = 0;
    for (const Json &line : serverLinesOf(order)) {
        const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
        if (itemKeyOf(read) == key)
            qty += serverQtyOf(read);
    }
    return qty;
}

std::optional<double> lineQuantityOf(const Json &order, qint64 lineId)
{
    for (const Json &line : serverLinesOf(order)) {
        const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
        if (read.id("id") == lineId)
            return serverQtyOf(read);
    }
    return std::nullopt;
}

QList<qint64> lineIdsOf(const Json &payload)
{
    QList<qint64> ids;
    const PosJsonReader read = PosJsonReader::tolerant(payload).withNumericText();
    if (const Json *list = read.array("line_ids"))
        for (const Json &id : *list)
            if (const std::optional<qint64> whole = PosJson::wholeNumberOrIntegerText(id))
                ids.append(*whole);
    return ids;
}

struct Basis
{
    bool known = false;
    bool order = false;
    std::optional<qint64> version;
    std::optional<qint64> orderId;
    const Json *raw = nullptr;

    explicit Basis(const Json &basis)
        : raw(&basis)
    {
        const PosJsonReader read = PosJsonReader::tolerant(basis);
        known = read.isTrue("known");
        order = read.isTrue("order");
        // Kept by this terminal as whole numbers: one that is not (a hand, an older version) tells
        // nothing, and is never cut to one that is (PosJsonTypeError: undecided).
        version = read.id("state_version");
        orderId = read.id("order_id");
    }
    // The order read back is the one this basis had (a basis kept without its id tells nothing).
    bool sameOrderIn(const Json &order) const { return this->order && orderId && orderIdOf(order) == *orderId; }
    // The server's order now is the one this basis had, untouched.
    bool unchangedIn(const Json &order) const { return sameOrderIn(order) && version && versionOf(order) == *version; }
    // The server's order now is the one this basis had, one change further.
    bool oneChangeOnIn(const Json &order) const
    {
        const std::optional<qint64> now = versionOf(order);
        return sameOrderIn(order) && version && now && *now == *version + 1;
    }
};

// Whether the order holds the addition's items at the basis's quantities, `added` once or not at
// all. Without the basis's quantities nothing says the items are absent.
bool holdsAddition(const Json &payload, const Basis &basis, const Json &order, bool added)
{
    const QHash<QString, double> items = addedBy(payload);
    const Json *before = PosJsonReader::tolerant(*basis.raw).object("qty");
    if (items.isEmpty() || (!before && !added))
        return false;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const double had = before ? PosJsonReader::tolerant(*before).quantity(it.key().toStdString(), 0.0) : 0.0;
        if (!sameQty(quantityOf(order, it.key()), had + (added ? it.value() : 0.0)))
            return false;
    }
    return true;
}

PosChangeOutcome judgeAddition(const Json &payload, const Basis &basis, const Json &readBack)
{
    if (!readsAsTable(readBack))
        return PosChangeOutcome::undecided;
    const std::optional<Json> order = openOrderOf(readBack);
    if (!order)
        // An addition leaves an open order: none at a table that had none means it did not arrive.
        return basis.known && !basis.order ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    // Without the server's order to compare with, an order holding what was added may as well be
    // another terminal's.
    if (!basis.known || !basis.order)
        return PosChangeOutcome::undecided;
    // Not made takes two signs: a server that does not raise the version on every change (or two
    // changes within one second of "updated_at") leaves it unchanged with the items added.
    if (basis.unchangedIn(*order))
        return holdsAddition(payload, basis, *order, false) ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    // The one change since the basis holds exactly what was added.
    if (basis.oneChangeOnIn(*order) && holdsAddition(payload, basis, *order, true))
        return PosChangeOutcome::applied;
    return PosChangeOutcome::undecided;
}

// Read back on the table the lines leave. Applied only as a candidate: the lines must then be
// found on the target table (confirmedOnTarget).
PosChangeOutcome judgeTransfer(const Json &payload, const Basis &basis, const Json &readBack)
{
    if (!readsAsTable(readBack))
        return PosChangeOutcome::undecided;
    const QList<qint64> ids = lineIdsOf(payload);
    const std::optional<Json> order = openOrderOf(readBack);
    int still = 0;
    if (order)
        for (qint64 id : ids)
            still += lineQuantityOf(*order, id) ? 1 : 0;
    if (!ids.isEmpty() && still == ids.size())
        return PosChangeOutcome::notApplied; // every line is still where it was
    if (still > 0 || ids.isEmpty())
        return PosChangeOutcome::undecided;
    // None is left: the table's order went with them (a whole-table move), or it is one change on.
    if (!order || basis.oneChangeOnIn(*order))
        return PosChangeOutcome::applied;
    return PosChangeOutcome::undecided;
}

// Every line the transfer moves is on the target table's open order.
bool confirmedOnTarget(const Json &payload, const Json &targetRead)
{
    const QList<qint64> ids = lineIdsOf(payload);
    const std::optional<Json> order = openOrderOf(targetRead);
    if (ids.isEmpty() || !order)
        return false;
    for (qint64 id : ids)
        if (!lineQuantityOf(*order, id))
            return false;
    return true;
}

// The server's lines waiting for the kitchen.
QSet<qint64> waitingLinesOf(const Json &order)
{
    QSet<qint64> ids;
    for (const Json &line : serverLinesOf(order))
        if (PosTableOrderEntity::lineNeedsKitchenDispatch(line))
            ids.insert(PosJsonReader::tolerant(line).id("id").value_or(0));
    return ids;
}

// The lines the kitchen send found waiting wait still (a basis kept without them: some line waits).
bool stillWaiting(const Basis &basis, const Json &order)
{
    const QSet<qint64> now = waitingLinesOf(order);
    const Json *before = PosJsonReader::tolerant(*basis.raw).array("waiting");
    if (!before || before->empty())
        return !now.isEmpty();
    for (const Json &id : *before) {
        const std::optional<qint64> line = PosJson::wholeNumberOrIntegerText(id);
        if (!line || !now.contains(*line))
            return false;
    }
    return true;
}

// The basis names the lines waiting, and there were none (older bases do not name them).
bool foundNothingWaiting(const Basis &basis)
{
    const Json *before = PosJsonReader::tolerant(*basis.raw).array("waiting");
    return before && before->empty();
}

PosChangeOutcome judgeDispatch(const Basis &basis, const Json &readBack)
{
    if (!readsAsTable(readBack))
        return PosChangeOutcome::undecided;
    const std::optional<Json> order = openOrderOf(readBack);
    if (!order)
        return basis.known && !basis.order ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    // Not made takes two signs: the version unchanged and its lines still waiting.
    if (basis.unchangedIn(*order)) {
        // A send that found nothing waiting, with nothing waiting still, changed nothing whether
        // it came or not: sent again it could only take lines somebody added since.
        if (foundNothingWaiting(basis) && waitingLinesOf(*order).isEmpty())
            return PosChangeOutcome::applied;
        return stillWaiting(basis, *order) ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    }
    if (!basis.oneChangeOnIn(*order))
        return PosChangeOutcome::undecided;
    for (const Json &line : serverLinesOf(*order))
        if (PosTableOrderEntity::lineNeedsKitchenDispatch(line))
            return PosChangeOutcome::undecided;
    return PosChangeOutcome::applied;
}

PosChangeOutcome judgeVoid(const Basis &basis, qint64 lineId, double qty, const Json &readBack)
{
    const std::optional<Json> order = openOrderOf(readBack);
    const std::optional<double> had = PosJsonReader::tolerant(*basis.raw).number("line_qty");
    if (!order || !had)
        return PosChangeOutcome::undecided;
    const double now = lineQuantityOf(*order, lineId).value_or(0.0);
    if (basis.unchangedIn(*order) && sameQty(now, *had))
        return PosChangeOutcome::notApplied;
    if (basis.oneChangeOnIn(*order) && sameQty(now, std::max(0.0, *had - qty)))
        return PosChangeOutcome::applied;
    return PosChangeOutcome::undecided;
}

// A transfer read back on its source stands for the transfer's answer: the source's order (none
// when the move took them all) and the table the lines went to.
Json transferAnswerOf(const Json &payload, Json readBack)
{
    const std::optional<Json> order = openOrderOf(readBack);
    readBack["from_order"] = order ? *order : Json(nullptr);
    const std::optional<qint64> to = idOf(payload, "to_table");
    if (to)
        readBack["to_table_id"] = *to;
    return readBack;
}

Json orderBasis(const std::optional<Json> &order, bool known)
{
    Json basis = Json::object();
    basis["known"] = known;
    const bool open = known && order && order->is_object() && !PosStateReconciler::isFinishedOrder(*order);
    basis["order"] = open;
    if (open) {
        if (const std::optional<qint64> version = versionOf(*order))
            basis["state_version"] = *version;
        if (const std::optional<qint64> id = orderIdOf(*order))
            basis["order_id"] = *id;
    }
    return basis;
}

} // namespace

bool PosUnansweredChange::isJudged(PosMutationType kind)
{
    return kind == PosMutationType::createOrder || kind == PosMutationType::transferTable || kind == PosMutationType::printJob;
}

Json PosUnansweredChange::basis(PosMutationType kind, const Json &payload, const std::optional<Json> &snapshotOrder, bool known)
{
    Json basis = orderBasis(snapshotOrder, known);
    if (kind == PosMutationType::createOrder && basis["order"].get<bool>()) {
        Json qty = Json::object();
        const QHash<QString, double> added = addedBy(payload);
        for (auto it = added.cbegin(); it != added.cend(); ++it)
            qty[it.key().toStdString()] = quantityOf(*snapshotOrder, it.key());
        basis["qty"] = std::move(qty);
    }
    if (kind == PosMutationType::printJob && basis["order"].get<bool>()) {
        QList<qint64> ids = waitingLinesOf(*snapshotOrder).values();
        std::sort(ids.begin(), ids.end());
        Json waiting = Json::array();
        for (qint64 id : ids)
            waiting.push_back(id);
        basis["waiting"] = std::move(waiting);
    }
    return basis;
}

bool PosUnansweredChange::isServerOrder(const std::optional<Json> &snapshotOrder)
{
    return snapshotOrder && snapshotOrder->is_object() && versionOf(*snapshotOrder).has_value();
}

PosChangeCheck PosUnansweredChange::check(PosMutationType kind, const Json &payload, Json basis, bool judgeFirst)
{
    PosChangeCheck check;
    if (!isJudged(kind))
        return check;
    if (basis.is_null() && !judgeFirst)
        check.basisFromRead = [kind, payload](const Json &readBack) -> std::optional<Json> {
            if (!readsAsTable(readBack))
                return std::nullopt;
            return PosUnansweredChange::basis(kind, payload, openOrderOf(readBack));
        };
    check.basis = std::move(basis);
    check.judgeFirst = judgeFirst;
    switch (kind.value()) {
    case PosMutationType::createOrder:
        check.judge = [payload](const Json &basis, const Json &readBack) { return judgeAddition(payload, Basis(basis), readBack); };
        break;
    case PosMutationType::transferTable:
        check.judge = [payload](const Json &basis, const Json &readBack) { return judgeTransfer(payload, Basis(basis), readBack); };
        check.answerOf = [payload](Json readBack) { return transferAnswerOf(payload, std::move(readBack)); };
        check.confirms = [payload](const Json &targetRead) { return confirmedOnTarget(payload, targetRead); };
        // The target's order read stands for the answer's, so that the target's copy is kept too.
        check.confirmedAnswerOf = [](Json answer, const Json &targetRead) {
            if (const std::optional<Json> order = openOrderOf(targetRead))
                answer["to_order"] = *order;
            return answer;
        };
        break;
    case PosMutationType::printJob:
        check.judge = [](const Json &basis, const Json &readBack) { return judgeDispatch(Basis(basis), readBack); };
        break;
    default:
        break;
    }
    return check;
}

PosChangeCheck PosUnansweredChange::checkFor(const PosMutationRecord &record)
{
    const std::optional<Json> mark = markOf(record.payload());
    if (!mark || isUnread(record.payload()))
        // Without the server's order at hand the table is read before the change goes out.
        return check(record.type(), record.payload(), Json());
    if (isJudgedFirst(record.payload()))
        return check(record.type(), record.payload(), *mark, true);
    return check(record.type(), record.payload(), *mark);
}

Json PosUnansweredChange::setAside(Json payload)
{
    if (isMarked(payload))
        payload[kMarkKey][kSetAsideKey] = true;
    return payload;
}

bool PosUnansweredChange::isSetAside(const PosMutationRecord &record)
{
    if (!isMarked(record.payload()) || record.status() != PosMutationStatus::synced)
        return false;
    return PosJsonReader::tolerant(record.payload()[kMarkKey]).isTrue(kSetAsideKey) || record.lastError() == setAsideNote;
}

Json PosUnansweredChange::inFlight(Json payload, const Json &basis)
{
    payload = marked(std::move(payload), basis);
    if (isMarked(payload))
        payload[kMarkKey][kInFlightKey] = true;
    return payload;
}

Json PosUnansweredChange::marked(Json payload, const Json &basis)
{
    if (payload.is_object()) {
        Json mark = basis.is_object() ? basis : Json::object();
        mark.erase(kInFlightKey);
        mark.erase(kSetAsideKey);
        mark.erase(kUnreadKey);
        payload[kMarkKey] = std::move(mark);
    }
    return payload;
}

bool PosUnansweredChange::isMarked(const Json &payload)
{
    return payload.is_object() && payload.contains(kMarkKey) && payload[kMarkKey].is_object();
}

bool PosUnansweredChange::isInFlight(const Json &payload)
{
    return isMarked(payload) && PosJsonReader::tolerant(payload[kMarkKey]).isTrue(kInFlightKey);
}

bool PosUnansweredChange::isJudgedFirst(const Json &payload)
{
    return isMarked(payload) && !isInFlight(payload);
}

std::optional<Json> PosUnansweredChange::markOf(const Json &payload)
{
    if (!isMarked(payload))
        return std::nullopt;
    Json mark = payload[kMarkKey];
    mark.erase(kInFlightKey);
    mark.erase(kSetAsideKey);
    mark.erase(kUnreadKey);
    return mark;
}

Json PosUnansweredChange::unmarked(Json payload)
{
    if (payload.is_object())
        payload.erase(kMarkKey);
    return payload;
}

bool PosUnansweredChange::isUnread(const Json &payload)
{
    return isInFlight(payload) && PosJsonReader::tolerant(payload[kMarkKey]).isTrue(kUnreadKey);
}

std::optional<Json> PosUnansweredChange::claimedPayload(PosMutationType kind, Json payload, bool takenOver, bool readsFirst,
                                                        const std::function<Json()> &basis)
{
    if (!isJudged(kind) || !payload.is_object())
        return std::nullopt;
    const bool unsent = isUnread(payload);
    if (unsent)
        payload.erase(kMarkKey); // nothing went out under it
    else if (isInFlight(payload))
        return marked(payload, *markOf(payload)); // its earlier send may have gone out: judged first
    else if (isMarked(payload))
        return std::nullopt;
    else if (takenOver)
        // Taken over from a sender that ended, with nothing kept of the table as it was: judged
        // first as a change made on no server order (only an untouched table lets it go again).
        return marked(payload, orderBasis(std::nullopt, true));
    const Json made = basis();
    Json claimed = inFlight(std::move(payload), made);
    if (readsFirst && !PosJsonReader::tolerant(made).isTrue("order"))
        claimed[kMarkKey][kUnreadKey] = true;
    return claimed;
}

Json PosUnansweredChange::unconfirmed(Json answer)
{
    if (answer.is_object())
        answer["sync_status"] = "unconfirmed";
    return answer;
}

bool PosUnansweredChange::isUnconfirmed(const Json &answer)
{
    return PosJsonReader::tolerant(answer).string("sync_status") == QLatin1String("unconfirmed");
}

PosChangeCheck PosUnansweredChange::voidCheck(const Json &orderBefore, qint64 lineId, double qty)
{
    PosChangeCheck check;
    check.basis = orderBasis(orderBefore, true);
    if (const std::optional<double> had = lineQuantityOf(orderBefore, lineId))
        check.basis["line_qty"] = *had;
    check.judge = [lineId, qty](const Json &basis, const Json &readBack) { return judgeVoid(Basis(basis), lineId, qty, readBack); };
    return check;
}
