#pragma once

#include "../../data/cache_fixture.h"
#include "data/pos_repositories.h"
#include "screens/settings/pos_report_printer_port.h"
#include "screens/settings/pos_settings_reports_screen.h"
#include "services/permissions/pos_permissions.h"

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// The report prints as the screen hands them over, answered at once (or with a failure).
struct RecordingPrinter
{
    struct Call
    {
        QString name;
        Json payload;
        QString symbol;
        QString periodLabel;
        QString restaurantName;
        std::optional<PosReceiptLayout> layout;
    };
    QList<Call> calls;
    std::optional<QString> failWith;
    // The print dialog is answered with its cancel button.
    bool cancelled = false;

    PosReportPrinterPort port();
};

// The settings and reports screen over a real bundle, signed in to the seeded stand-in on
// loopback, with real preference and database files; the terminal bound to the stand-in's
// restaurant. The stand-in can be changed before the screen opens.
class SettingsScreenRig
{
public:
    static inline const QDate today = QDate(2025, 6, 15);
    static inline const QString reportsPrefix = QStringLiteral("/api/v1/pos/reports");
    static inline const QString settingsPath = QStringLiteral("/api/v1/pos/settings");
    static inline const QString menuPath = QStringLiteral("/api/v1/pos/menu");

    SettingsScreenRig();
    ~SettingsScreenRig();

    static PosPermissions owner();
    static PosPermissions staff(const QStringList &rights);

    // The menu's answer says market mode (a counter shop) or not.
    void setMarketMode(bool market);
    // Binds the terminal's register (none: no register).
    void bindRegister(std::optional<qint64> registerId);
    // The debt accounts' answer no longer offers the type, though accounts may still have it.
    void dropDebtAccountType(const QString &type);

    // Where the screen stands: alone in the window, pushed as a page over another one, or as the
    // whole content of a page pushed over another one (as in the shell).
    enum class Placement { window, page, insidePage };

    // Opens the screen in a shown window of the size and waits until its first settings load has
    // ended.
    PosSettingsReportsScreen *open(const PosPermissions &perms, QSize size = QSize(1366, 768), bool onStack = false,
                                   bool waitForLoad = true);
    PosSettingsReportsScreen *openAt(Placement placement, const PosPermissions &perms, QSize size = QSize(1366, 768),
                                     bool waitForLoad = true);
    void close();
    // Waits until every busy flag of the screen is down.
    bool waitIdle();

    // Requests to the reports endpoints so far, as "path?query" texts with the query in order.
    QStringList reportRequests() const;
    QList<standin::Request> requestsTo(const QString &method, const QString &path) const;
    void forgetRequests() { f.server.clearRequests(); }

    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    RecordingPrinter printer;
    // The terminal's own printing service instead of the recording one.
    bool useSystemPrinter = false;
    std::unique_ptr<QWidget> window;
    class PosPageStack *stack = nullptr;
    QPointer<PosSettingsReportsScreen> screen;
};

// The text of the snack bar shown over the widget's window; empty when none.
QString settingsSnackText(const QWidget *anyWidgetOfWindow);

// "path?a=1&b=2".
QString settingsRequestText(const standin::Request &request);
