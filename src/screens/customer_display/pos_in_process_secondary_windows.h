#pragma once

#include "devices/pos_secondary_windows.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

// The devices' view of this process's secondary windows, over the window channels that the
// program entry installs. Ids are handed out in the order windows are first seen, never reused.
class PosInProcessSecondaryWindows : public PosSecondaryWindows
{
public:
    QList<Listed> list() override;
    WindowId create(const QString &arguments) override;
    void show(WindowId window) override;
    void hide(WindowId window) override;
    void invoke(WindowId window, const QString &channel, const QString &method, const QString &argument) override;

private:
    WindowId idOf(QWidget *window);
    QWidget *windowOf(WindowId window) const;

    QHash<WindowId, QPointer<QWidget>> m_windows;
    WindowId m_next = 1;
};
