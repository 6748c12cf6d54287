/*
 * Ties an argument string to a top-level window through a controller child, and opens secondary
 * windows that run one process-wide entry. setSecondaryEntry() has to come first: until then
 * openSecondary() returns null without creating a window.
 */
#include "widgets/pos_window_controller.h"

#include "core/pos_detached.h"
#include "theme/pos_window_channels.h"

namespace {

PosWindowController::Entry &secondaryWindowEntry()
{
    static PosWindowController::Entry entry;
    return entry;
}

} // namespace

PosWindowController::PosWindowController(QWidget *window, QString arguments)
    : QObject(window)
    , m_window(window)
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("windowController"));
}

PosWindowController *PosWindowController::of(const QWidget *window)
{
    if (!window)
        return nullptr;
    // Any inner widget will do, as the search starts from its top-level window. It relies on the
    // object name set in the constructor and on the controller being a direct child.
    return window->window()->findChild<PosWindowController *>(QStringLiteral("windowController"),
                                                              Qt::FindDirectChildrenOnly);
}

void PosWindowController::setSecondaryEntry(Entry entry)
{
    secondaryWindowEntry() = std::move(entry);
    // The window channels open their secondary windows through the installed entry.
    PosWindowChannels::setOpener([](const QString &arguments) -> QWidget * {
        PosWindowController *controller = openSecondary(arguments);
        return controller ? controller->window() : nullptr;
    });
}

PosWindowController *PosWindowController::openSecondary(QString arguments)
{
    const Entry &entry = secondaryWindowEntry();
    if (!entry)
        return nullptr;
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *controller = new PosWindowController(window, arguments);
    PosWindowChannels::registerSecondary(window, arguments);
    // The window is registered before the entry starts, so the entry's code can count on that.
    // Nothing here shows the window.
    posRunDetached(entry(controller), QStringLiteral("PosWindowController: "));
    return controller;
}

#include "moc_pos_window_controller.cpp"
