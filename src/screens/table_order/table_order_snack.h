#pragma once

#include <QString>

class QWidget;

// The table-order screen's one-line message, shown in the window of `host`.
void tableOrderSnack(QWidget *host, const QString &text);
// A notice the cashier must be able to read whole (the server out of reach, a settlement that
// waits or was refused): longer on screen, never cut.
void tableOrderNotice(QWidget *host, const QString &text);
