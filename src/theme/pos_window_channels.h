#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <stdexcept>

// A method call a window refused (no such method, no window listening).
class PosWindowChannelException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The program's secondary windows and the method calls between windows, all in this process and
// on the UI thread: a secondary window is opened from an argument string and found again by it; a
// window answers calls on its own control channel and on named channels ("pos_customer_display").
// A call runs the receiver's handler at once and gives its answer or its failure.
class PosWindowChannels
{
public:
    // The method's name and its argument (a JSON text, an already decoded map, or nothing); the
    // answer, or a failure (PosWindowChannelException "Not implemented: " and the name, say).
    using Handler = std::function<QVariant(const QString &method, const QVariant &argument)>;
    // Makes a new secondary window with the argument string, not shown yet; null when it cannot.
    using Opener = std::function<QWidget *(const QString &arguments)>;

    struct SecondaryWindow
    {
        QPointer<QWidget> window;
        QString arguments;
    };

    // Set by the program entry.
    static void setOpener(Opener opener);
    // A new secondary window, hidden at launch; fails when none can be opened.
    static QWidget *openSecondary(const QString &arguments);
    // Records a window as a secondary one of this process, with its argument string.
    static void registerSecondary(QWidget *window, const QString &arguments);
    // The live secondary windows, oldest first.
    static QList<SecondaryWindow> secondaryWindows();

    // The window's control channel (null clears it); handlers die with their window.
    static void setWindowHandler(QWidget *window, Handler handler);
    static void setChannelHandler(QWidget *window, const QString &channel, Handler handler);
    // Calls the window's control channel; fails when the window is gone or has no handler.
    static QVariant invokeWindow(QWidget *window, const QString &method, const QVariant &argument = {});
    // Calls one window's named channel; fails when the window is gone or does not listen on it.
    static QVariant invokeWindowChannel(QWidget *window, const QString &channel, const QString &method,
                                        const QVariant &argument = {});
    // Calls the named channel of every window that listens on it, oldest first; the last answer.
    // Fails when no window listens, or with the first failure of a handler.
    static QVariant invokeChannel(const QString &channel, const QString &method, const QVariant &argument = {});

    // The refusal of an unknown method: "Not implemented: " and the method's name.
    [[noreturn]] static void refuse(const QString &method);
};
