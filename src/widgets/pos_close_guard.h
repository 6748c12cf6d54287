#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Intercepts a window's close button: the window stays and the handler (if any) runs instead.
// The program itself can still close the window after remove().
class PosCloseGuard : public QObject
{
    Q_OBJECT

public:
    static void install(QWidget *window, std::function<void()> onCloseRequested = {});
    static void remove(QWidget *window);
    static bool isInstalled(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PosCloseGuard(QWidget *window, std::function<void()> onCloseRequested);

    QPointer<QWidget> m_window;
    std::function<void()> m_onCloseRequested;
};
