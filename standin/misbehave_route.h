#pragma once

#include <QString>

namespace standin {

class Server;

// The switch a person uses in the demo to make the stand-in misbehave (the tests set faults on the
// server directly): a POST to misbehavePath with {"method": "POST", "path": a route pattern such as
// "/api/v1/pos/tables/{table}/items", "answer": "hang", "reset" (before the route runs), "stall"
// (the route runs, and its answer stops after the status line), "close-after" or "reset-after"
// (the route runs, then the connection is closed or reset after "bytes" bytes of its answer, none
// when absent) or "refuse", "status" and "message" for a refusal (422 and a stock sentence when
// absent)} makes every matching request
// misbehave so from then on, in place of whatever was set before; an empty object makes every
// request answered by its route again. Answers 204, or 422 naming what it could not take.
inline const QString misbehavePath = QStringLiteral("/standin/misbehave");
void installMisbehaveRoute(Server &server);

} // namespace standin
