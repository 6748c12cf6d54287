/*
 * Keeps the handlers that windows register and runs calls to them directly, on the caller's stack.
 * A window's handlers live in a host object that is its child, while one registry for the process
 * holds the opener, the secondary windows and the listening windows through guarded pointers.
 * Calls to one window go straight to its host; a call to a channel alone walks the registry's
 * listeners and asks their hosts. Handlers are copied before they run, since running one may
 * destroy the host that stores it.
 */
#include "theme/pos_window_channels.h"

#include <QHash>
#include <QObject>

namespace {

// What a window answers, kept as its child so that it goes with the window.
class WindowChannelHost : public QObject
{
public:
    static inline const QString name = QStringLiteral("posWindowChannels");

    explicit WindowChannelHost(QWidget *window)
        : QObject(window)
    {
        setObjectName(name);
    }

    // With create false a lookup adds nothing to the window. The class has no Q_OBJECT, so its
    // meta-object is QObject's, and the name is what tells the host from the window's other direct
    // children.
    static WindowChannelHost *of(const QWidget *window, bool create)
    {
        if (!window)
            return nullptr;
        auto *host = window->findChild<WindowChannelHost *>(name, Qt::FindDirectChildrenOnly);
        if (!host && create)
            host = new WindowChannelHost(const_cast<QWidget *>(window));
        return host;
    }

    PosWindowChannels::Handler control;
    QHash<QString, PosWindowChannels::Handler> channels;
};

struct WindowChannelRegistry
{
    PosWindowChannels::Opener opener;
    QList<PosWindowChannels::SecondaryWindow> secondaries;
    // Every window that ever listened on a channel, oldest first.
    QList<QPointer<QWidget>> listeners;
};

WindowChannelRegistry &windowChannelRegistry()
{
    static WindowChannelRegistry registry;
    return registry;
}

// A QPointer turns null when its window is destroyed, but its entry stays in the list until it is
// removed here.
void pruneWindowChannelRegistry()
{
    WindowChannelRegistry &r = windowChannelRegistry();
    r.secondaries.removeIf([](const PosWindowChannels::SecondaryWindow &w) { return w.window.isNull(); });
    r.listeners.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

} // namespace

void PosWindowChannels::setOpener(Opener opener)
{
    windowChannelRegistry().opener = std::move(opener);
}

QWidget *PosWindowChannels::openSecondary(const QString &arguments)
{
    const Opener &opener = windowChannelRegistry().opener;
    // An opener that was not set and one that returns null end in the same exception, before
    // anything is registered.
    QWidget *window = opener ? opener(arguments) : nullptr;
    if (!window)
        throw PosWindowChannelException("no secondary window can be opened");
    registerSecondary(window, arguments);
    return window;
}

void PosWindowChannels::registerSecondary(QWidget *window, const QString &arguments)
{
    if (!window)
        return;
    pruneWindowChannelRegistry();
    // A window already listed keeps its place and its first argument string; the new string is
    // dropped.
    for (const SecondaryWindow &known : std::as_const(windowChannelRegistry().secondaries))
        if (known.window == window)
            return;
    windowChannelRegistry().secondaries.append({window, arguments});
}

QList<PosWindowChannels::SecondaryWindow> PosWindowChannels::secondaryWindows()
{
    pruneWindowChannelRegistry();
    // The caller gets a copy of the list, so it may open or close windows while walking it.
    return windowChannelRegistry().secondaries;
}

void PosWindowChannels::setWindowHandler(QWidget *window, Handler handler)
{
    // An empty handler is stored as it is, and invokeWindow then treats the window as one that
    // does not answer.
    if (WindowChannelHost *host = WindowChannelHost::of(window, true))
        host->control = std::move(handler);
}

void PosWindowChannels::setChannelHandler(QWidget *window, const QString &channel, Handler handler)
{
    WindowChannelHost *host = WindowChannelHost::of(window, true);
    if (!host)
        return;
    if (handler)
        host->channels.insert(channel, std::move(handler));
    else
        host->channels.remove(channel);
    pruneWindowChannelRegistry();
    QList<QPointer<QWidget>> &listeners = windowChannelRegistry().listeners;
    // A window is listed once, at the place of its first registration, whatever number of channels
    // it has. Clearing a channel does not take it off the list, so invokeChannel asks the host
    // again.
    if (!listeners.contains(window))
        listeners.append(window);
}

QVariant PosWindowChannels::invokeWindow(QWidget *window, const QString &method, const QVariant &argument)
{
    WindowChannelHost *host = WindowChannelHost::of(window, false);
    if (!host || !host->control)
        throw PosWindowChannelException("the window does not answer");
    // A copy: the handler may end its own window.
    const Handler handler = host->control;
    return handler(method, argument);
}

QVariant PosWindowChannels::invokeWindowChannel(QWidget *window, const QString &channel, const QString &method,
                                                const QVariant &argument)
{
    WindowChannelHost *host = WindowChannelHost::of(window, false);
    if (!host || !host->channels.contains(channel))
        throw PosWindowChannelException(("the window does not listen on " + channel).toStdString());
    // A copy: the handler may end its own window.
    const Handler handler = host->channels.value(channel);
    return handler(method, argument);
}

QVariant PosWindowChannels::invokeChannel(const QString &channel, const QString &method, const QVariant &argument)
{
    pruneWindowChannelRegistry();
    // The handlers are collected before the first one runs: a handler may register or open
    // windows, which would change the listener list during the walk.
    QList<Handler> handlers;
    for (const QPointer<QWidget> &window : std::as_const(windowChannelRegistry().listeners)) {
        WindowChannelHost *host = WindowChannelHost::of(window, false);
        if (host && host->channels.contains(channel))
            handlers.append(host->channels.value(channel));
    }
    if (handlers.isEmpty())
        throw PosWindowChannelException(("no window listens on " + channel).toStdString());
    QVariant answer;
    // Each answer replaces the one before. An exception leaves the loop, so later handlers are not
    // run, while the earlier ones have already taken effect.
    for (const Handler &handler : std::as_const(handlers))
        answer = handler(method, argument);
    return answer;
}

void PosWindowChannels::refuse(const QString &method)
{
    throw PosWindowChannelException(("Not implemented: " + method).toStdString());
}
