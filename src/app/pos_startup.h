#pragma once

#include "theme/pos_desktop_window.h"

#include <QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

class VelmoraPosApp;

struct PosStartOptions
{
    // The program's arguments (after the toolkit took its own options out).
    QStringList arguments = {};
    // The command line as given, copied before the toolkit saw it.
    QStringList runtimeArguments = {};
    // The work area the normal mode's window is sized for.
    std::function<QRectF()> workArea = posPrimaryWorkArea;
    // Ends the event loop with the code (queued, so that it also holds when asked before the loop
    // runs); tests record it instead.
    std::function<void(int code)> exit = {};
};

// What the start-up leaves: the window and its root view, or none when the process is ending
// (a print agent without a hand-off, a step that failed).
struct PosStarted
{
    QPointer<QWidget> window;
    QPointer<VelmoraPosApp> root;
    bool printAgent = false;
};

// The program's start, in order: the customer-display test of the window, the hardware-keyboard
// detector, the run mode, the local store, the saved language, the mode's own preparation and its
// window, the server facade, the print agent's handed-over token (none ends the agent quietly),
// the token set on the facade (the normal mode always starts signed out), then the root view. A
// failing step shows a plain message (the print agent only logs it) and ends with code 1.
QCoro::Task<PosStarted> posStart(PosStartOptions options);
