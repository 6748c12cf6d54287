#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

// A secondary window is gone, or refused a call.
class PosSecondaryWindowException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the devices need of the program's secondary windows (top-level windows of this process that
// run their own view and were opened with an argument string). The program hands its own facility
// to the services that use it; every call is made on the UI thread and raises
// PosSecondaryWindowException when the window is gone or the call fails.
class PosSecondaryWindows
{
public:
    // Identifies one window for the lifetime of the process; never reused.
    using WindowId = quint64;

    struct Listed
    {
        WindowId id = 0;
        QString arguments;
    };

    virtual ~PosSecondaryWindows() = default;

    // The secondary windows that exist, oldest first, with the argument strings they were opened with.
    virtual QList<Listed> list() = 0;
    // A new window opened with the argument string, hidden until show().
    virtual WindowId create(const QString &arguments) = 0;
    virtual void show(WindowId window) = 0;
    virtual void hide(WindowId window) = 0;
    // Calls a method of the window: on its own control channel when `channel` is empty
    // ("window_close"), else on the named channel it listens on ("pos_customer_display",
    // "update"). The argument is text (JSON text for "update"). Raises when the window is gone or
    // refuses the method.
    virtual void invoke(WindowId window, const QString &channel, const QString &method, const QString &argument) = 0;
};
