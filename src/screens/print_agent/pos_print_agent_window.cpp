/*
 * Turns a given widget into a window nobody sees; nothing is awaited, so each setting is applied
 * before the call returns.
 */
#include "screens/print_agent/pos_print_agent_window.h"

#include "widgets/pos_close_guard.h"

#include <QWidget>

QCoro::Task<void> configurePosPrintAgentWindow(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Velmora Print Agent"));
    // A tool window has no taskbar entry.
    window->setWindowFlag(Qt::Tool, true);
    PosCloseGuard::install(window);
    // Lowered first, since resize cannot go below the minimum size.
    window->setMinimumSize(1, 1);
    window->resize(1, 1);
    window->move(-32000, -32000);
    window->setWindowOpacity(0.0);
    co_return;
}
