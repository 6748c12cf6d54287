/*
 * Feeds the banner from two sources, the registry of unread refusals and the tables whose changes
 * are held back, and shows a passing message when a change got no answer. A change in either
 * source runs update(), which takes a snapshot, learns the table names and then hands the banner
 * its notices. The banner's OK runs markShownRead() on the records last shown. The work runs in
 * detached coroutines that can outlast this object, so they check a QPointer after an await before
 * touching members. The name cache m_names is shared by the banner and the message.
 */
#include "screens/shell/pos_shell_refused_changes.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_held_tables.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_refused_changes.h"
#include "offline/pos_sync_events.h"
#include "screens/shell/pos_refused_changes_banner.h"
#include "services/pos_api.h"
#include "widgets/pos_snack_bar.h"

#include <QWidget>

namespace {

const QString kRefusedLog = QStringLiteral("PosShellScreen: ");

} // namespace

PosShellRefusedChanges::PosShellRefusedChanges(std::shared_ptr<const PosRepositories> repositories, PosRefusedChangesBanner *banner,
                                               QWidget *messageHost, QObject *parent)
    : QObject(parent)
    , m_repositories(std::move(repositories))
    , m_banner(banner)
    , m_messageHost(messageHost)
{
    if (m_banner)
        connect(m_banner, &PosRefusedChangesBanner::readTapped, this, [this] { posRunDetached(markShownRead(), kRefusedLog); });
    // Without an offline engine there is nothing to follow, so no source is connected.
    PosRefusedChanges *registry = refusals();
    if (!registry)
        return;
    connect(registry, &PosRefusedChanges::changed, this, [this] { posRunDetached(update(), kRefusedLog); });
    // heldTables() tests the same pointers as refusals(), so it is not null once the registry was
    // found.
    connect(heldTables(), &PosHeldTables::changed, this, [this] { posRunDetached(update(), kRefusedLog); });
    m_repositories->api->engine->context()->events.onChangeUnanswered(
        this, [this](const QString &tableKey) { posRunDetached(tellUnanswered(tableKey), kRefusedLog); });
    // Refusals left unread by an earlier session or run are on the sign at once.
    posRunDetached(
        [](QPointer<PosShellRefusedChanges> self, QPointer<PosRefusedChanges> registry) -> QCoro::Task<void> {
            // The pointers are passed as parameters, which the coroutine's frame keeps; captures
            // would die with the temporary lambda at the first suspension. The refresh comes first
            // so that update() reads the refusals it loaded.
            if (registry)
                co_await registry->refresh();
            if (self)
                co_await self->update();
        }(this, registry),
        kRefusedLog);
}

PosHeldTables *PosShellRefusedChanges::heldTables() const
{
    if (!m_repositories || !m_repositories->api || !m_repositories->api->engine)
        return nullptr;
    return &PosHeldTables::of(m_repositories->api->engine->context());
}

PosRefusedChanges *PosShellRefusedChanges::refusals() const
{
    if (!m_repositories || !m_repositories->api || !m_repositories->api->engine)
        return nullptr;
    return &PosRefusedChanges::of(m_repositories->api->engine->context());
}

QCoro::Task<void> PosShellRefusedChanges::update()
{
    QPointer<PosShellRefusedChanges> self(this);
    PosRefusedChanges *registry = refusals();
    PosHeldTables *held = heldTables();
    if (!registry || !held)
        co_return;
    // Each run takes a number before it waits. If run 2 starts while run 1 is learning names, run
    // 1 finds 2 instead of its own 1 afterwards and leaves the banner alone.
    const quint64 generation = ++m_generation;
    // The refusals first (an OK marks them read), then the tables whose changes wait: those leave
    // the sign only when they go.
    const QList<PosMutationRecord> shown = registry->unread().mid(0, PosRefusedChangesBanner::listedRefusals);
    // Held tables get only the places the refusals leave: 2 refusals and 4 held tables list 2 and
    // 1, with a total of 6. Three refusals leave no place, and the list is empty.
    const QList<PosHeldTables::Held> waiting = held->held().mid(0, PosRefusedChangesBanner::listedRefusals - shown.size());
    const int total = int(registry->unread().size() + held->held().size());
    QStringList keys;
    for (const PosMutationRecord &r : shown)
        keys << r.table();
    for (const PosHeldTables::Held &h : waiting)
        keys << h.table;
    co_await learnNames(std::move(keys));
    if (!self)
        co_return;
    // A later update shows what is newer.
    if (generation != m_generation || !m_banner)
        co_return;
    QList<PosRefusedChangeNotice> notices;
    for (const PosMutationRecord &r : shown) {
        PosRefusedChangeNotice notice;
        notice.type = r.type();
        notice.kind = PosRefusedChanges::kindOf(r);
        // A table without a learned name is shown by its key.
        notice.table = m_names.value(r.table(), r.table());
        notice.words = r.lastError().value_or(QString());
        notice.kindKnown = r.kindKnown();
        notices.append(notice);
    }
    for (const PosHeldTables::Held &h : waiting) {
        PosRefusedChangeNotice notice;
        // The type keeps its default here and tells nothing; the kinds that wait are in the
        // waiting list.
        notice.kind = PosChangeNoticeKind::waitsForTable;
        notice.table = m_names.value(h.table, h.table);
        notice.waiting = h.waiting;
        notices.append(notice);
    }
    // Kept together with what the banner shows, so an OK marks only the refusals the cashier could
    // see: of 5 unread, the first 3.
    m_shownRecords = shown;
    m_banner->showState(notices, total, !registry->unread().isEmpty());
    // The local list has the same name as the signal and hides it, hence the explicit this.
    emit this->shown();
}

QCoro::Task<void> PosShellRefusedChanges::learnNames(QStringList keys)
{
    QPointer<PosShellRefusedChanges> self(this);
    bool unnamed = false;
    // One unknown key is enough to load the plan; when all are known, or there are none, nothing
    // is loaded. A key the plan does not name stays unknown and causes a load next time too.
    for (const QString &key : std::as_const(keys))
        unnamed = unnamed || !m_names.contains(key);
    if (!unnamed)
        co_return;
    // The tables by the names the cashier knows them by; the cached plan serves.
    const std::shared_ptr<const PosRepositories> repositories = m_repositories;
    try {
        const PosFloorPlanEntity plan = co_await repositories->cachedQueries.getFloorPlan();
        if (!self)
            co_return;
        // Every named table of the plan is stored, not just those asked for, and a new label
        // replaces the old one. Tables without an id or with a blank label are skipped, so they
        // keep going by their key.
        for (const PosFloorView &floor : FloorPlanMapper::floorsFromEntity(plan))
            for (const PosFloorTableView &table : floor.tables())
                if (table.id() && !table.label().trimmed().isEmpty())
                    m_names.insert(QString::number(*table.id()), table.label());
    } catch (...) {
        // Without the plan a table goes by its key.
    }
}

// The key is taken by value because the caller's reference may be gone once this coroutine has
// suspended.
QCoro::Task<void> PosShellRefusedChanges::tellUnanswered(QString tableKey)
{
    QPointer<PosShellRefusedChanges> self(this);
    // Made before the await: GCC 12 mishandles a braced list inside a co_await.
    QStringList keys{tableKey};
    co_await learnNames(std::move(keys));
    // The names may have taken a while, so the page that hosts the message is checked again along
    // with this object.
    if (!self || !m_messageHost)
        co_return;
    const PosL10n &l10n = posL10n();
    // The table's name may be of either script: it keeps its own order.
    const QString table = PosBidi::isolate(posTableDisplay(l10n, m_names.value(tableKey, tableKey)));
    PosSnackBar::showFailure(m_messageHost, table + QStringLiteral(" — ") + l10n.t(QStringLiteral("sync.changeUnanswered")), unansweredMs);
}

QCoro::Task<void> PosShellRefusedChanges::markShownRead()
{
    QPointer<PosShellRefusedChanges> self(this);
    PosRefusedChanges *registry = refusals();
    // Nothing is written when the banner has listed no refusal, for example when it shows held
    // tables alone.
    if (!registry || m_shownRecords.isEmpty())
        co_return;
    bool written = true;
    try {
        co_await registry->markRead(m_shownRecords);
    } catch (...) {
        // The failure is only noted here, so that the check of this object below comes before any
        // member is used, on both outcomes.
        written = false;
    }
    if (!self)
        co_return;
    // The sign stays as it is; the cashier can tap again.
    if (!written && m_messageHost)
        PosSnackBar::showFailure(m_messageHost, posL10n().t(QStringLiteral("error.storageBusy")));
}

#include "moc_pos_shell_refused_changes.cpp"
