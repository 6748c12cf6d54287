#pragma once

#include "../../application/application_fixture.h"
#include "background/pos_activity_tracker.h"
#include "l10n/pos_locale.h"
#include "offline/pos_sync_events.h"
#include "screens/table_order/table_order_screen.h"
#include "services/permissions/pos_permissions.h"
#include "standin/restaurant.h"
#include "support/manual_poll_timer.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class CartLineList;
class PosPageStack;

// The table-order screen against the seeded stand-in on loopback: a real PosApi and
// PosRepositories signed in, a database file in a temporary folder, the screen pushed onto a page
// stack (over a page standing for the tables overview) in a shown window of the given size and
// language. The refresh timer is fired by hand; sync events and the activity tracker are the
// rig's own; the release dialog answers what the test scripted. The test class keeps a
// WidgetTestEnv (theme and locale controller) alive around the rig.
class TableOrderScreenRig
{
public:
    static constexpr qint64 tableId = 3;
    static inline const QString tableLabel = QStringLiteral("3");

    TableOrderScreenRig();
    ~TableOrderScreenRig();

    static PosPermissions owner();
    // A cashier holding exactly these rights.
    static PosPermissions staff(const QStringList &rights);

    struct Open
    {
        QSize size = QSize(1366, 768);
        PosLocale locale = PosLocale::en;
        std::optional<PosPermissions> perms; // none: the owner
        QString label = TableOrderScreenRig::tableLabel;
        qint64 table = TableOrderScreenRig::tableId;
        bool marketCounter = false;
        bool taxesByDefault = true;
        // Waits until the first load has ended.
        bool waitForLoad = true;
        std::chrono::milliseconds heartbeatPeriod = std::chrono::hours(1);
    };
    TableOrderScreen *open(const Open &how);
    TableOrderScreen *open() { return open(Open()); }
    // Destroys window, stack and screen.
    void close();

    // The menu's mode flags on the stand-in.
    void setMenuFlags(const standin::Restaurant::MenuFlags &flags) { f.restaurant.setMenuFlags(flags); }
    // An order of `lines` lines at the table on the stand-in.
    qint64 seedOrder(int lines, bool sentToKitchen = true, int guests = 1, qint64 table = tableId);
    // Six sent lines (or `lines`), a fixed discount, the taxes and a long table note: the cart's
    // footer at its tallest.
    void seedTallestFooter(double discount = 14625, int lines = 6);
    // The cart's lines whole in sight in their list as it stands.
    static int wholeLinesInSight(const CartLineList *lines);
    // Another terminal, signed in as the cashier, claims the table.
    void claimElsewhere(qint64 table = tableId);
    // The server goes out of reach, then a kebab (12,000) and a falafel (1,500) are added on the
    // open screen; true once the cart has queued them.
    bool addKebabAndFalafelOffline();

    // Fires the refresh timer once; true when it ran.
    bool tick();
    // Fires it and waits until the refresh it started has ended.
    bool tickAndWait();
    bool waitLoaded();
    // Waits until the controller's pending announcement has reached the regions.
    bool waitShown() const;

    // API requests so far to the method and path.
    QList<standin::Request> requestsTo(const QString &method, const QString &path) const;
    static QString tablePath(const QString &rest, qint64 table = tableId);
    // The receipts fetched for printing at the table so far.
    QList<standin::Request> receiptFetches() const;
    void forgetRequests() { f.forgetRequests(); }

    template<typename T = QWidget>
    T *find(const QString &name) const
    {
        return window ? window->findChild<T *>(name) : nullptr;
    }
    // The snack bar's text over the window; empty when none.
    QString snackText() const;

    ApplicationFixture f;
    PosSyncEvents events;
    PosActivityTracker activity;
    QList<QString> announced; // table keys announced as reconciled on the rig's events
    // The release dialog: what it answers, and what it was asked.
    std::optional<QString> releaseReason;
    int releaseDialogs = 0;
    QString releaseDialogText;
    bool releaseDialogCounterWording = false;

    // The screen's clock when set; the weight prompt when set (else the weight dialog).
    std::optional<QDateTime> now;
    TableOrderScreen::WeightPrompt weightPrompt;

    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
    QPointer<TableOrderScreen> screen;
    QPointer<ManualPollTimer> refreshTimer;
};
