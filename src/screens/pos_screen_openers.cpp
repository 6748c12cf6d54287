/*
 * Keeps one process-wide set of page openers and forwards each request to the matching one. An
 * opener that is not set leaves the caller with a null page, an empty result or a task that ends
 * at once, so callers must check what they get.
 */
#include "screens/pos_screen_openers.h"

#include <QDebug>

namespace {

PosScreenOpeners::Openers &installed()
{
    // Built on first use, so install works however early in the program it is called.
    static PosScreenOpeners::Openers openers;
    return openers;
}

void logMissing(const char *page)
{
    qWarning().noquote() << QStringLiteral("PosScreenOpeners: no opener installed for the %1 page").arg(QLatin1String(page));
}

} // namespace

void PosScreenOpeners::install(Openers openers)
{
    // Replaces the whole set: an opener left empty in the new one is not kept from the old one.
    installed() = std::move(openers);
}

QWidget *PosScreenOpeners::signIn()
{
    if (!installed().signIn) {
        logMissing("sign-in");
        return nullptr;
    }
    return installed().signIn();
}

QWidget *PosScreenOpeners::shell(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                                 PosPermissions permissions)
{
    if (!installed().shell) {
        logMissing("shell");
        return nullptr;
    }
    return installed().shell(std::move(repositories), std::move(restaurantName), std::move(permissions));
}

QWidget *PosScreenOpeners::settingsReports(std::shared_ptr<const PosRepositories> repositories,
                                           PosPermissions permissions, QWidget *parent)
{
    if (!installed().settingsReports) {
        logMissing("settings and reports");
        return nullptr;
    }
    return installed().settingsReports(std::move(repositories), std::move(permissions), parent);
}

QCoro::Task<void> PosScreenOpeners::tableOrder(QWidget *from, TableOrderScreenArgs args)
{
    // A copy: installing other openers meanwhile leaves this page's opener alive.
    const auto open = installed().tableOrder;
    if (!open) {
        logMissing("table-order");
        co_return;
    }
    co_await open(from, std::move(args));
}

QCoro::Task<std::optional<qint64>> PosScreenOpeners::recallInvoice(QWidget *from)
{
    // Copied for the same reason as in tableOrder: the dialog's coroutine may still use the
    // function's captures while it waits.
    const auto ask = installed().recallInvoice;
    if (!ask) {
        logMissing("invoice-recall");
        // The same answer as a cancelled dialog, so only the log tells the two apart.
        co_return std::nullopt;
    }
    co_return co_await ask(from);
}

PosHomeTabBody *PosScreenOpeners::homeTabBody(TablesOverviewInputs inputs, QWidget *parent)
{
    if (!installed().homeTabBody) {
        logMissing("tables overview");
        return nullptr;
    }
    return installed().homeTabBody(std::move(inputs), parent);
}
