#pragma once

#include <QCoroTask>
#include <QString>

// Starts work that nobody awaits. The task runs to its end on its own; a failure is caught and
// logged with the caller's prefix ("POLL_ERROR: ", …) instead of escaping.
void posRunDetached(QCoro::Task<void> task, QString logPrefix);
