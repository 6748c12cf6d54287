#pragma once

#include "devices/pos_secondary_windows.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

// Secondary windows as a test sees them: a real top-level QWidget per window, hidden until shown,
// keeping every "update" it was sent. "window_close" destroys the window unless told to refuse it.
class TestSecondaryWindows : public PosSecondaryWindows
{
public:
    ~TestSecondaryWindows() override;

    QList<Listed> list() override;
    WindowId create(const QString &arguments) override;
    void show(WindowId window) override;
    void hide(WindowId window) override;
    void invoke(WindowId window, const QString &channel, const QString &method, const QString &argument) override;

    QWidget *widget(WindowId window) const;
    QStringList updates(WindowId window) const;
    int created() const { return m_created; }
    int lists() const { return m_lists; }
    // What the user does: the window closed and gone.
    void destroyByUser(WindowId window);
    // "window_close" fails (a window that cannot be destroyed), so the caller hides it instead.
    bool refuseClose = false;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        QString arguments;
        QStringList updates;
    };
    Entry &live(WindowId window);

    std::map<WindowId, Entry> m_windows;
    WindowId m_next = 1;
    int m_created = 0;
    int m_lists = 0;
};
