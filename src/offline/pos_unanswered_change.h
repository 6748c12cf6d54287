#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_mutation_type.h"

#include <QString>

#include <optional>

// A table change whose request went out whole and got no answer (a time-out, a reset, a server
// frozen right after it took it) may be on the server or not. It is never sent again blind: the
// table is read back and what the server holds is judged against what the table held before the
// change (its basis), by the order's state version (every change of the order raises it by one)
// and by what the change does: an addition raises its items' quantities, a transfer takes its
// lines off the table, a kitchen send leaves no line waiting for the kitchen, a void lowers its
// line. Only a plain answer counts: the version unchanged is "not applied", the version one up
// with exactly the change's effect is "applied", anything else is undecided.
//
// Changes that set a value (a line or order edit) or carry their own id (a settlement) are safe
// to repeat and are not judged.
namespace PosUnansweredChange {

// Whether a change of this kind is judged (additions, transfers, kitchen sends).
bool isJudged(PosMutationType kind);

// What the change's table held before the change: `order`, the server's order as this terminal
// last had it (its optimistic lines are left out), or none when the table had no order. `known`
// false: nothing is known, and nothing is judged but a table without an order.
Json basis(PosMutationType kind, const Json &payload, const std::optional<Json> &order, bool known = true);
// Whether a stored snapshot holds the server's order (it carries the server's state version), not
// one this terminal made up for a table whose order the server had not answered yet.
bool isServerOrder(const std::optional<Json> &snapshotOrder);

// The check sendChange makes for the change against `basis` (null: the table is read from the
// server before the change is sent, for its basis); `judgeFirst` when an earlier send of it went
// unanswered.
PosChangeCheck check(PosMutationType kind, const Json &payload, Json basis, bool judgeFirst = false);
// For a queued change: against the basis kept with it when an earlier send went unanswered
// (judged before it is sent), otherwise against the table's snapshot read just before the send
// when it holds the server's order, else against the table read from the server first.
PosChangeCheck checkFor(const PosMutationRecord &record, const std::optional<Json> &snapshotOrder, bool known = true);

// The note stored with a change set aside because the server's state could not tell whether it
// took it (MutationQueueStore::markUncertain); such a change is told to the cashier to check.
inline const QString setAsideNote = QStringLiteral("Sent without an answer; the server's order does not tell whether it took it");
bool isSetAside(const PosMutationRecord &record);

// The stored payload of a change whose send went unanswered and is still to be judged: the basis
// is kept with it (the key is the queue's own and never sent), across restarts and processes.
Json marked(Json payload, const Json &basis);
bool isMarked(const Json &payload);
std::optional<Json> markOf(const Json &payload);

// The answer given for a change whose outcome stays unknown (the server's state read back, or the
// queued answer when it could not be read): "sync_status" "unconfirmed". The caller must not tell
// the cashier that the change was made.
Json unconfirmed(Json answer);
bool isUnconfirmed(const Json &answer);

// A void of `qty` from line `lineId` of the order `orderBefore` (the server's order it was made
// on): the same judgement for a void sent straight to the server.
PosChangeCheck voidCheck(const Json &orderBefore, qint64 lineId, double qty);

} // namespace PosUnansweredChange
