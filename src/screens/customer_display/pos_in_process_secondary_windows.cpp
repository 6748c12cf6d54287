/*
 * Translates between numeric window ids and the widgets that PosWindowChannels opens and lists. A
 * widget gets its id in idOf the first time list or create meets it, and windowOf turns the id
 * back into the widget for show, hide and invoke. The map holds guarded pointers, so a window
 * destroyed elsewhere reads as null and its id fails from then on.
 */
#include "screens/customer_display/pos_in_process_secondary_windows.h"

#include "theme/pos_window_channels.h"

QList<PosSecondaryWindows::Listed> PosInProcessSecondaryWindows::list()
{
    QList<Listed> out;
    for (const PosWindowChannels::SecondaryWindow &w : PosWindowChannels::secondaryWindows())
        if (w.window)
            out.append({idOf(w.window), w.arguments});
    return out;
}

PosSecondaryWindows::WindowId PosInProcessSecondaryWindows::create(const QString &arguments)
{
    try {
        return idOf(PosWindowChannels::openSecondary(arguments));
    } catch (const PosWindowChannelException &e) {
        throw PosSecondaryWindowException(e.what());
    }
}

void PosInProcessSecondaryWindows::show(WindowId window)
{
    windowOf(window)->show();
}

void PosInProcessSecondaryWindows::hide(WindowId window)
{
    windowOf(window)->hide();
}

void PosInProcessSecondaryWindows::invoke(WindowId window, const QString &channel, const QString &method,
                                          const QString &argument)
{
    // Outside the try: windowOf already throws the exception type that callers of this class
    // expect.
    QWidget *target = windowOf(window);
    try {
        // An empty channel name sends the method to the window itself, not to a named channel.
        if (channel.isEmpty())
            PosWindowChannels::invokeWindow(target, method, argument);
        else
            PosWindowChannels::invokeWindowChannel(target, channel, method, argument);
    } catch (const PosWindowChannelException &e) {
        throw PosSecondaryWindowException(e.what());
    }
}

PosSecondaryWindows::WindowId PosInProcessSecondaryWindows::idOf(QWidget *window)
{
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        if (it.value() == window)
            return it.key();
    // Gone windows are forgotten; their ids are not handed out again.
    m_windows.removeIf([](const auto &entry) { return entry.value().isNull(); });
    const WindowId id = m_next++;
    m_windows.insert(id, window);
    return id;
}

QWidget *PosInProcessSecondaryWindows::windowOf(WindowId window) const
{
    // An id that was never handed out also gives a null pointer here, so it fails just like a
    // destroyed window.
    QWidget *w = m_windows.value(window);
    if (!w)
        throw PosSecondaryWindowException("the secondary window is gone");
    return w;
}
