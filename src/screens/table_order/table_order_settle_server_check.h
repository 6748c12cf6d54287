#pragma once

#include <QCoroTask>

#include <chrono>
#include <memory>

class TableOrderFlowBundle;

// Just before sending a settlement: the server's order against what the cashier confirmed.
namespace TableOrderSettleServerCheck {

// "unknown": the server answered, but not with the table (an error, a page that is not its JSON).
enum class Outcome { same, changed, unreachable, unknown };

// "changed": the server's order differs. A server that gives no answer within `answerWithin`
// counts as out of reach, and the settlement goes on to be queued without waiting for the
// request's retry; a fetch the server answers with an error lets it go on too (to meet the
// server's own answer to it).
QCoro::Task<Outcome> stillMatches(std::shared_ptr<TableOrderFlowBundle> flow, std::chrono::milliseconds answerWithin);

} // namespace TableOrderSettleServerCheck
