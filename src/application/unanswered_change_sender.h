#pragma once

#include "core/pos_api_client.h"
#include "domain/entities/pos_table_order_entity.h"

#include <QCoroTask>

#include <functional>

// A change sent straight to the server (not through the queue) that adds or takes away an amount
// (a void) is never sent again blind when its request went out whole and got no answer: the
// table is read back and `check` judges what the server holds (PosUnansweredChange). Applied:
// that state is the change's answer (as it is when the server's answer began and its body never
// came). Plainly not applied: it is sent once more (once in all).
// Undecided: the cashier is shown the table as the server has it (`show`) and the failure says
// that the change may not have reached the server (PosNetworkException::outcomeUnknown).
namespace UnansweredChangeSender {

using Send = std::function<QCoro::Task<PosTableOrderEntity>()>;
using Show = std::function<void(const PosTableOrderEntity &)>;

QCoro::Task<PosTableOrderEntity> send(Send change, Send readBack, PosChangeCheck check, Show show);

} // namespace UnansweredChangeSender
