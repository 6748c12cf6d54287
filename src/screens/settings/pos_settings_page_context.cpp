/*
 * Lets the settings pages ask for a refresh, start a task without awaiting it and show messages
 * over the screen.
 */
#include "screens/settings/pos_settings_page_context.h"

#include "core/pos_detached.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_snack_bar.h"

#include <QWidget>

void PosSettingsPageContext::notify() const
{
    controller->notifyReports();
}

void PosSettingsPageContext::run(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), QStringLiteral("PosSettingsReportsScreen: "));
}

void PosSettingsPageContext::snack(const QString &text) const
{
    // A task can end after the user has gone elsewhere, so with a null or hidden host the text is
    // dropped.
    if (host && host->isVisible())
        PosSnackBar::showMessage(host, text);
}

void PosSettingsPageContext::failureSnack(const std::exception_ptr &error) const
{
    if (host && host->isVisible())
        PosSnackBar::showFailure(host, PosNetworkErrors::friendlyMessage(error));
}
