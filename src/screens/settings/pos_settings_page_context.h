#pragma once

#include "screens/settings/pos_report_printer_port.h"
#include "screens/settings/pos_settings_nav.h"
#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class PosRepositories;
class PosSettingsReportsController;
class QWidget;

// What the settings screen's pages share: the data, the user's rights, the printing service, the
// live values, the screen itself (for snack bars and dialogs) and its navigation.
struct PosSettingsPageContext
{
    std::shared_ptr<const PosRepositories> repos;
    PosPermissions perms;
    std::function<QDate()> today;
    PosReportPrinterPort printer;
    PosSettingsReportsController *controller = nullptr;
    QWidget *host = nullptr;
    std::function<std::optional<PosSettingsNav>()> nav;
    std::function<bool()> marketPos;
    std::function<void(PosSettingsNav)> selectNav;
    // The shift-and-tax save or a daily print ended: the shared busy state is set again.
    std::function<void()> savingChanged;

    // Page state changed: the page is brought up to date once per turn.
    void notify() const;
    // Started, not awaited; failures are logged.
    static void run(QCoro::Task<void> task);
    // Shown only while the screen is.
    void snack(const QString &text) const;
    void failureSnack(const std::exception_ptr &error) const;
};
