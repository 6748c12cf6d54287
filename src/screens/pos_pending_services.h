#pragma once

#include <QCoroTask>
#include <QString>

class PosWindowController;

// What the program entry uses of the customer display, which is not part of the program yet: the
// calls keep their contract and give way when the display is wired in here.
namespace PosPendingServices {

// True when a window's argument string marks the customer display (a case-sensitive prefix).
bool isCustomerDisplayArguments(const QString &arguments);
// Runs the customer display in the given window; fails while there is none.
QCoro::Task<void> runCustomerDisplayWindow(PosWindowController *controller);

} // namespace PosPendingServices
