/*
 * Keeps a numbered table of real widgets behind the secondary windows interface and remembers what
 * was sent to them. create adds an entry, and show, hide, invoke and destroyByUser reach it
 * through live, which throws once the widget is gone. Deleting a widget clears its QPointer but
 * leaves the entry, so updates still answers for a closed window, while list skips it and widget
 * returns null.
 */
#include "devices/test_windows.h"

TestSecondaryWindows::~TestSecondaryWindows()
{
    for (auto &[id, e] : m_windows)
        delete e.widget;
}

QList<PosSecondaryWindows::Listed> TestSecondaryWindows::list()
{
    ++m_lists;
    QList<Listed> out;
    for (auto &[id, e] : m_windows)
        if (e.widget)
            out.append({id, e.arguments});
    return out;
}

PosSecondaryWindows::WindowId TestSecondaryWindows::create(const QString &arguments)
{
    // Ids start at 1 and are not reused, even after a window closes.
    const WindowId id = m_next++;
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("secondary%1").arg(id));
    m_windows[id] = Entry{w, arguments, {}};
    ++m_created;
    return id;
}

TestSecondaryWindows::Entry &TestSecondaryWindows::live(WindowId window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end() || !it->second.widget)
        throw PosSecondaryWindowException("the window is gone");
    return it->second;
}

void TestSecondaryWindows::show(WindowId window)
{
    live(window).widget->show();
}

void TestSecondaryWindows::hide(WindowId window)
{
    live(window).widget->hide();
}

void TestSecondaryWindows::invoke(WindowId window, const QString &channel, const QString &method, const QString &argument)
{
    Entry &e = live(window);
    if (channel == QLatin1String("pos_customer_display") && method == QLatin1String("update")) {
        e.updates << argument;
        return;
    }
    if (channel.isEmpty() && method == QLatin1String("window_close") && !refuseClose) {
        delete e.widget;
        return;
    }
    // A close turned down by refuseClose ends here too, like a call with another channel or
    // method.
    throw PosSecondaryWindowException(("Not implemented: " + method).toStdString());
}

QWidget *TestSecondaryWindows::widget(WindowId window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.widget.data();
}

QStringList TestSecondaryWindows::updates(WindowId window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? QStringList() : it->second.updates;
}

void TestSecondaryWindows::destroyByUser(WindowId window)
{
    delete live(window).widget;
}
