#include "offline/pos_unanswered_change.h"

#include "core/pos_json_reader.h"
#include "domain/entities/pos_table_order_entity.h"
#include "offline/pos_state_reconciler.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// The payload key of a change whose send went unanswered; its value is the change's basis.
constexpr const char *kMarkKey = "_sent_unanswered";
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

// The order's "state_version" ("revision" when that is missing), as the order state reads it.
std::optional<qint64> versionOf(const Json &order)
{
    const PosJsonReader read = PosJsonReader::tolerant(order).withNumericText();
    return read.wholeNumber(read.isMissingOrNull("state_version") ? "revision" : "state_version");
}

// A line the server holds: not one this terminal made up while the change was on its way.
bool isServerLine(const Json &line)
{
    const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
    return read.wholeNumber("id").value_or(0) > 0 && !read.isTrue("_optimistic");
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
    const std::optional<qint64> variant = read.wholeNumber("variant_id");
    return QString::number(read.wholeNumber("item_id").value_or(0)) + QLatin1Char('|')
        + (variant ? QString::number(*variant) : QString());
}

// What an addition adds, by item and variant.
QHash<QString, double> addedBy(const Json &payload)
{
    QHash<QString, double> added;
    for (const Json &item : PosJsonReader::tolerant(payload).objectList("items")) {
        const PosJsonReader read = PosJsonReader::tolerant(item).withNumericText();
        if (!read.wholeNumber("item_id"))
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
        if (read.wholeNumber("id") == lineId)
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
    const Json *raw = nullptr;

    explicit Basis(const Json &basis)
        : raw(&basis)
    {
        const PosJsonReader read = PosJsonReader::tolerant(basis);
        known = read.isTrue("known");
        order = read.isTrue("order");
        version = read.wholeNumber("state_version");
    }
    // The server's order now is the one this basis had, untouched.
    bool unchangedIn(const Json &order) const { return this->order && version && versionOf(order) == *version; }
    // The server's order now is one change further than this basis.
    bool oneChangeOnIn(const Json &order) const
    {
        const std::optional<qint64> now = versionOf(order);
        return this->order && version && now && *now == *version + 1;
    }
};

PosChangeOutcome judgeAddition(const Json &payload, const Basis &basis, const Json &readBack)
{
    const std::optional<Json> order = openOrderOf(readBack);
    if (!order)
        // An addition leaves an open order: none at a table that had none means it did not arrive.
        return basis.known && !basis.order ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    if (!basis.known)
        return PosChangeOutcome::undecided;
    if (basis.unchangedIn(*order))
        return PosChangeOutcome::notApplied;
    if (basis.order && !basis.oneChangeOnIn(*order))
        return PosChangeOutcome::undecided;
    // The one change since the basis (or the order it opened) holds exactly what was added.
    const QHash<QString, double> added = addedBy(payload);
    const Json *before = PosJsonReader::tolerant(*basis.raw).object("qty");
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        const double had = before ? PosJsonReader::tolerant(*before).quantity(it.key().toStdString(), 0.0) : 0.0;
        if (!sameQty(quantityOf(*order, it.key()), had + it.value()))
            return PosChangeOutcome::undecided;
    }
    return added.isEmpty() ? PosChangeOutcome::undecided : PosChangeOutcome::applied;
}

// Read back on the table the lines leave.
PosChangeOutcome judgeTransfer(const Json &payload, const Basis &basis, const Json &readBack)
{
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

PosChangeOutcome judgeDispatch(const Basis &basis, const Json &readBack)
{
    const std::optional<Json> order = openOrderOf(readBack);
    if (!order)
        return basis.known && !basis.order ? PosChangeOutcome::notApplied : PosChangeOutcome::undecided;
    // A send with nothing waiting changes nothing, and is harmless again.
    if (basis.unchangedIn(*order))
        return PosChangeOutcome::notApplied;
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
    const std::optional<qint64> to = PosJsonReader::tolerant(payload).withNumericText().wholeNumber("to_table");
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
        check.basisFromRead = [kind, payload](const std::optional<Json> &readBack) {
            return PosUnansweredChange::basis(kind, payload, readBack ? openOrderOf(*readBack) : std::nullopt, readBack.has_value());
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
        break;
    case PosMutationType::printJob:
        check.judge = [](const Json &basis, const Json &readBack) { return judgeDispatch(Basis(basis), readBack); };
        break;
    default:
        break;
    }
    return check;
}

PosChangeCheck PosUnansweredChange::checkFor(const PosMutationRecord &record, const std::optional<Json> &snapshotOrder, bool known)
{
    if (const std::optional<Json> kept = markOf(record.payload()))
        return check(record.type(), record.payload(), *kept, true);
    if (!known || !isServerOrder(snapshotOrder))
        return check(record.type(), record.payload(), Json());
    return check(record.type(), record.payload(), basis(record.type(), record.payload(), snapshotOrder));
}

Json PosUnansweredChange::marked(Json payload, const Json &basis)
{
    if (payload.is_object())
        payload[kMarkKey] = basis;
    return payload;
}

bool PosUnansweredChange::isSetAside(const PosMutationRecord &record)
{
    return isMarked(record.payload()) && record.status() == PosMutationStatus::synced && record.lastError() == setAsideNote;
}

bool PosUnansweredChange::isMarked(const Json &payload)
{
    return payload.is_object() && payload.contains(kMarkKey) && payload[kMarkKey].is_object();
}

std::optional<Json> PosUnansweredChange::markOf(const Json &payload)
{
    if (!isMarked(payload))
        return std::nullopt;
    return payload[kMarkKey];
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
