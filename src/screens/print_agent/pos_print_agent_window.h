#pragma once

#include <QCoroTask>

class QWidget;

// Makes the print agent's window exist unseen: titled "Velmora Print Agent", without a taskbar
// entry, its close button intercepted, 1 x 1 at (-32000, -32000), fully transparent.
QCoro::Task<void> configurePosPrintAgentWindow(QWidget *window);
