#pragma once

#include "../../data/cache_fixture.h"
#include "background/pos_activity_tracker.h"
#include "data/pos_repositories.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_editor.h"
#include "screens/tables/tables_overview_actions.h"
#include "screens/tables/tables_overview_screen.h"
#include "services/permissions/pos_permissions.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ManualPollTimer;
class PosPageStack;

// The tables overview over a real bundle, signed in to the seeded stand-in on loopback, with real
// preference and database files, as the first page of a window's page stack. Its timer is fired by
// hand, its waits are recorded (and end at once), its idleness follows a clock of the rig; the
// table-order screen is the placeholder page, the recall dialog answers the rig's number.
class TablesScreenRig
{
public:
    static inline const QString floorPlanPath = QStringLiteral("/api/v1/pos/floor-plan");

    TablesScreenRig();
    ~TablesScreenRig();

    static PosPermissions owner();
    static PosPermissions staff(const QStringList &rights);

    // The stand-in's owner signs out and the given staff user signs in on the same client.
    void signInAs(const QString &login, const QString &password);
    // A settled order on the table (sent to the kitchen and paid in cash), made on the stand-in.
    qint64 settledOrder(qint64 tableId);
    // The ids of the tables of the section's floors as the screen shows them, floor by floor.
    QList<qint64> tableIds(int floor = 0) const;
    // Binds the terminal's register (none: no register).
    void bindRegister(std::optional<qint64> registerId);

    // Opens the screen in a shown window of the size and, when asked, waits for its first load.
    TablesOverviewScreen *open(TablesOverviewScreen::Inputs inputs, QSize size = QSize(1366, 768),
                               bool waitForLoad = true);
    TablesOverviewScreen::Inputs inputs(const PosPermissions &perms = owner()) const;
    void close();

    // Fires the 5-second timer; false when it was not running.
    bool fireTimer();
    // The terminal becomes idle (60 seconds without interaction, no table screen open).
    void goIdle();
    // Waits for the next end of a load of the screen.
    bool waitLoad();
    // Waits until the screen's changes have been drawn.
    void settle();

    int floorPlanGets() const { return f.gets(floorPlanPath); }
    // No floor-plan load holds the lock and no read of the plan is on its way: every read sent
    // has been answered and taken (a read still being taken serves the next load that asks).
    bool floorPlanQuiet() const;
    // The table-order screen pushed now (the placeholder), or none.
    QWidget *tableOrderPage() const;
    // Closes the table-order page on top.
    void closeTableOrder();
    // The text of the snack bar shown now; empty when none.
    QString snackText() const;
    // Taps a card of the canvas by its index (mouse press and release at its centre).
    void tapChip(int index);

    CacheFixture f;
    std::shared_ptr<const PosRepositories> bundle;
    qint64 nowMs = 1'000'000;
    PosActivityTracker tracker;
    ManualPollTimer *timer = nullptr;
    // The waits asked for, in milliseconds.
    QList<qint64> waits;
    // The table-order screens opened, with their inputs.
    QList<TableOrderScreenArgs> opened;
    // The recall dialog's answer and how often it was asked.
    std::optional<qint64> recallNumber;
    int recallAsked = 0;
    int consumed = 0;
    std::unique_ptr<QWidget> window;
    PosPageStack *stack = nullptr;
    QPointer<TablesOverviewScreen> screen;
};
