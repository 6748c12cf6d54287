#pragma once

#include "core/json.h"
#include "core/pos_api_client.h"
#include "offline/pos_mutation_record.h"
#include "offline/pos_mutation_type.h"

#include <QString>

#include <functional>
#include <optional>

// A table change whose request went out whole and got no answer (a time-out, a reset, a server
// frozen right after it took it) may be on the server or not. It is never sent again blind: the
// table is read back and what the server holds is judged against what the table held before the
// change (its basis), by the order's state version (every change of the order raises it by one)
// and by what the change does: an addition raises its items' quantities, a transfer takes its
// lines off the table, a kitchen send leaves no line waiting for the kitchen, a void lowers its
// line. Only a plain answer counts, on the same order as the basis (its id is kept with it): the
// version unchanged and the change's effect absent is "not applied", the version one up with
// exactly the change's effect is "applied", and a transfer is applied only when its lines are found
// on the target table. A version counts only when it is a whole number, and the table only through
// an "order" that is an object or null. Anything else (another order, the version unchanged with
// the effect there, no server copy to compare with, a source left without an order) is undecided.
//
// Changes that set a value (a line or order edit) or carry their own id (a settlement) are safe
// to repeat and are not judged.
namespace PosUnansweredChange {

// Whether a change of this kind is judged (additions, transfers, kitchen sends).
bool isJudged(PosMutationType kind);

// What the change's table held before the change: `order`, the server's order as this terminal
// last had it (its id, state version and, for an addition, its items' quantities, for a kitchen
// send, its lines waiting; optimistic lines left out), or none when the table had no server order. `known` false: nothing is known,
// and nothing is judged.
Json basis(PosMutationType kind, const Json &payload, const std::optional<Json> &order, bool known = true);
// Whether a stored snapshot holds the server's order (it carries the server's state version), not
// one this terminal made up for a table whose order the server had not answered yet.
bool isServerOrder(const std::optional<Json> &snapshotOrder);

// The check sendChange makes for the change against `basis` (null: the table is read from the
// server before the change is sent, for its basis); `judgeFirst` when an earlier send went
// unanswered. A transfer found applied is confirmed on its target table (confirmRead, which the
// caller sets: without it a transfer is never judged applied).
PosChangeCheck check(PosMutationType kind, const Json &payload, Json basis, bool judgeFirst = false);
// For a claimed queued change: against the basis its claim wrote with it (inFlight), or, when an
// earlier send of it went unanswered or its sender ended while it was out, judged first against
// the basis kept then.
PosChangeCheck checkFor(const PosMutationRecord &record);

// A change set aside because the server's state could not tell whether it took it
// (MutationQueueStore::markUncertain); such a change is told to the cashier to check. Its mark
// says so; rows stored before the mark did are known by the note stored with them.
Json setAside(Json payload);
bool isSetAside(const PosMutationRecord &record);
inline const QString setAsideNote = QStringLiteral("Sent without an answer; the server's order does not tell whether it took it");

// The marks of a change in the stored payload (the key is the queue's own and never sent); each
// holds the basis, across restarts and processes.
// Written with the claim of a change about to be sent: what its send is judged against should it
// go unanswered, also when its sender ends while it waits for the answer.
Json inFlight(Json payload, const Json &basis);
// A change whose send went unanswered (or whose sender ended while it was out): judged against
// its basis before it is sent again.
Json marked(Json payload, const Json &basis);
bool isMarked(const Json &payload);
bool isJudgedFirst(const Json &payload);
bool isInFlight(const Json &payload);
// A mark in flight written without the server's order at hand: the change's sender reads the
// table before it goes out and keeps that basis first, so nothing has gone out under it.
bool isUnread(const Json &payload);
// The basis of either mark.
std::optional<Json> markOf(const Json &payload);
// The payload without its mark: the change as it was made.
Json unmarked(Json payload);
// What a claim leaves in the payload of a judged change: a claim that finds the mark of an
// earlier claim never settled (its sender ended while it was out) keeps it to be judged first,
// unless it was unread (made again as for a fresh claim); a
// row taken over from such a sender without a mark (written before claims carried one) is judged
// first as a change made on no server order; otherwise the change is marked in flight with
// `basis()`, called only then; unread when that holds no server order and the sender `readsFirst`.
// None when the payload stays as it is.
std::optional<Json> claimedPayload(PosMutationType kind, Json payload, bool takenOver, bool readsFirst,
                                   const std::function<Json()> &basis);

// The answer given for a change whose outcome stays unknown (the server's state read back, or the
// queued answer when it could not be read): "sync_status" "unconfirmed". The caller must not tell
// the cashier that the change was made.
Json unconfirmed(Json answer);
bool isUnconfirmed(const Json &answer);

// A void of `qty` from line `lineId` of the order `orderBefore` (the server's order it was made
// on): the same judgement for a void sent straight to the server.
PosChangeCheck voidCheck(const Json &orderBefore, qint64 lineId, double qty);

} // namespace PosUnansweredChange
