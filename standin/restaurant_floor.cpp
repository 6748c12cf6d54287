// Menu, floor plan, registers with their counter tables, and table sessions.
#include "standin/restaurant.h"

#include "standin/json_util.h"

#include <QSet>

#include <cmath>

namespace standin {

using ju::s;

// Builds the menu, floor plan and register answers as JSON and keeps the record of which terminal
// holds which table. Floors and tables live in two flat lists joined by floor id; a floor with
// register id 0 is shared, any other belongs to that register's counter. The lookups return
// pointers into these lists, good only until the list changes. Plan edits check first, change the
// lists after, and answer with a freshly built plan. Table sessions sit in a map by table id and
// expire by age when read, while open and pending orders decide whether a table may be removed.
const Restaurant::Table *Restaurant::table(qint64 id) const
{
    for (const auto &t : m_tables)
        if (t.id == id)
            return &t;
    return nullptr;
}

const Restaurant::Floor *Restaurant::floor(qint64 id) const
{
    for (const auto &f : m_floors)
        if (f.id == id)
            return &f;
    return nullptr;
}

bool Restaurant::hasTable(qint64 tableId) const
{
    return table(tableId) != nullptr;
}

QString Restaurant::tableLabel(qint64 tableId) const
{
    const Table *t = table(tableId);
    return t ? t->label : QString();
}

// Falls back to dine_in when the table is unknown or its floor id matches no floor, so callers get
// a section in every case.
QString Restaurant::sectionOf(qint64 tableId) const
{
    const Table *t = table(tableId);
    const Floor *f = t ? floor(t->floorId) : nullptr;
    return f ? f->section : QStringLiteral("dine_in");
}

const Restaurant::MenuItem *Restaurant::menuItem(qint64 id) const
{
    for (const auto &i : m_items)
        if (i.id == id)
            return &i;
    return nullptr;
}

const Restaurant::Category *Restaurant::category(qint64 id) const
{
    for (const auto &c : m_categories)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool Restaurant::hasCategory(qint64 id) const
{
    return category(id) != nullptr;
}

bool Restaurant::hasMenuItem(qint64 id) const
{
    return menuItem(id) != nullptr;
}

// Appends without checking the id. menuItem() stops at the first match, so a second item with the
// same id would be listed in the menu but not found by lookup.
void Restaurant::addMenuItem(qint64 id, qint64 categoryId, const QString &nameAr, const QString &nameEn, double price)
{
    MenuItem item;
    item.id = id;
    item.categoryId = categoryId;
    item.nameAr = nameAr;
    item.nameEn = nameEn;
    item.price = price;
    m_items.append(item);
}

// The item's own station wins over its category's; an item whose category id matches nothing goes
// to the kitchen.
QString Restaurant::stationOf(const MenuItem &item) const
{
    if (item.printStation)
        return *item.printStation;
    const Category *c = category(item.categoryId);
    return c ? c->printStation : QStringLiteral("kitchen");
}

Json Restaurant::menu(const QString &lang) const
{
    // Turkish shares the English names; any other language code, including an empty one, gets the
    // Arabic ones.
    const bool english = lang == QLatin1String("en") || lang == QLatin1String("tr");
    Json categories = Json::array();
    for (const auto &c : m_categories)
        categories.push_back(Json{{"id", c.id}, {"name", s(english ? c.nameEn : c.nameAr)}, {"image", ju::textOrNull(c.image)}});
    Json items = Json::array();
    for (const auto &i : m_items) {
        Json variants = Json::array();
        for (const auto &v : i.variants)
            variants.push_back(Json{{"id", v.id},
                                    {"label", s(english ? v.labelEn : v.labelAr)},
                                    {"final_price", v.price},
                                    {"color", ju::textOrNull(v.color)},
                                    {"size", ju::textOrNull(v.size)}});
        // An explicit has_variants flag wins over the list, so it can disagree with the variants
        // sent; without the flag, a non-empty list means true.
        items.push_back(Json{{"id", i.id},
                             {"category_id", i.categoryId},
                             {"name", s(english ? i.nameEn : i.nameAr)},
                             {"price", i.price},
                             {"image", ju::textOrNull(i.image)},
                             {"barcode", ju::textOrNull(i.barcode)},
                             {"sold_by_weight", i.soldByWeight},
                             {"has_variants", i.hasVariants.value_or(!i.variants.isEmpty())},
                             {"variants", variants},
                             {"print_station", s(stationOf(i))}});
    }
    Json answer{{"categories", categories},
                {"items", items},
                {"currency", "IQD"},
                {"currency_symbol", "د.ع"},
                {"barcode_scanning_enabled", m_menuFlags.barcodeScanning},
                {"weight_selling_enabled", m_menuFlags.weightSelling},
                {"item_note_presets", ju::strings(m_notePresets)}};
    // These two flags are optional: when unset the key is left out altogether, so a client can
    // tell "not configured" from false.
    if (m_menuFlags.restaurantPos)
        answer["restaurant_pos"] = *m_menuFlags.restaurantPos;
    if (m_menuFlags.requiresKitchenBeforeSettle)
        answer["requires_kitchen_before_settle"] = *m_menuFlags.requiresKitchenBeforeSettle;
    return answer;
}

// Combines the stored layout of a table with its live state, worked out on each call from the open
// order, the session and the pending guest orders, so nothing here can go stale.
Json Restaurant::tableJson(const Table &t) const
{
    Json j{{"id", m_floorPlanIdsAsText ? Json(std::to_string(t.id)) : Json(t.id)}, {"label", s(t.label)}};
    if (!t.display.trimmed().isEmpty())
        j["display"] = s(t.display);
    j["pos_x"] = t.posX;
    j["pos_y"] = t.posY;
    j["width"] = t.width;
    j["height"] = t.height;
    if (t.cornerRadius)
        j["corner_radius"] = *t.cornerRadius;
    const Order *o = openOrder(t.id);
    double qty = 0.0;
    int unprinted = 0;
    if (o) {
        for (const auto &l : o->lines) {
            qty += l.qty;
            // The threshold keeps floating-point remainders of weighed or split quantities from
            // counting as unprinted. The count is of lines, not of units.
            if (l.pendingQty() >= 0.001)
                ++unprinted;
        }
    }
    // An open order without lines shows the table as not open, yet openOrder() still finds it and
    // it still blocks the table's removal.
    j["is_open"] = o && !o->lines.isEmpty();
    j["occupied_by"] = s(sessionHolder(t.id));
    j["total"] = o ? totalsOf(*o).total : 0.0;
    j["unprinted_count"] = unprinted;
    // Quantities are summed before rounding, so lines of 1.5 and 0.4 give 1.9 and show as 2, while
    // a single line of 0.4 shows as 0.
    j["items_count"] = qint64(std::llround(qty));
    // Scans all orders without stopping, so if several guest orders wait on one table the last in
    // map order is reported. Null means none waits.
    Json pending = nullptr;
    for (const auto &[id, order] : m_orders)
        if (order.status == QLatin1String("pending") && order.guestTableId == t.id)
            pending = id;
    j["awaiting_accept"] = !pending.is_null();
    j["pending_order_id"] = pending;
    return j;
}

Json Restaurant::floorJson(const Floor &f) const
{
    Json tables = Json::array();
    for (const auto &t : m_tables)
        if (t.floorId == f.id)
            tables.push_back(tableJson(t));
    Json j{{"id", m_floorPlanIdsAsText ? Json(std::to_string(f.id)) : Json(f.id)},
           {"name", s(f.name)},
           {"section", s(f.section)},
           {"show_grid", f.showGrid},
           {"snap_to_grid", f.snapToGrid},
           {"grid_size", f.gridSize},
           {"plan_color", s(f.planColor)}};
    // The key appears only on counter floors; its absence marks a shared floor.
    if (f.registerId > 0)
        j["pos_register_id"] = f.registerId;
    j["tables"] = tables;
    return j;
}

// Without a register only the shared floors are returned.
Json Restaurant::floorPlan(std::optional<qint64> registerId) const
{
    // A register's counter tables come first, then the shared floors; other registers' counters
    // are not part of the plan.
    Json floors = Json::array();
    if (registerId)
        for (const auto &f : m_floors)
            if (f.registerId == *registerId)
                floors.push_back(floorJson(f));
    for (const auto &f : m_floors)
        if (f.registerId == 0)
            floors.push_back(floorJson(f));
    return Json{{"floors", floors}, {"pos_register_id", ju::optional(registerId)}, {"updated_at", ju::iso(now())}};
}

// Replaces part of the plan with the payload in three stages: build the new floors and tables
// aside, refuse if a busy table would vanish, then swap the lists in. A refusal leaves floors,
// tables, sessions and id counters as they were. An empty payload touches no floor and changes
// nothing.
Json Restaurant::saveFloorPlan(const Json &floors)
{
    QSet<QString> sections;
    QSet<qint64> payloadFloorIds;
    // The saving terminal's register, known by the counter floor it sends back: the answer is the
    // plan as that terminal's own fetch gives it.
    std::optional<qint64> savingRegister;
    for (const auto &f : floors) {
        const QString section = f.contains("section") ? ju::text(f["section"]) : QStringLiteral("dine_in");
        sections.insert(section.trimmed().isEmpty() ? QStringLiteral("dine_in") : section);
        if (f.contains("id") && f["id"].is_number_integer())
            if (const Floor *named = floor(f["id"].get<qint64>())) {
                payloadFloorIds.insert(named->id);
                if (named->registerId > 0 && !savingRegister)
                    savingRegister = named->registerId;
            }
    }
    // A floor is replaced if the payload names its id, or if it is shared and its section occurs
    // in the payload. Leaving a shared floor out of a section that is sent therefore deletes it,
    // while a register's counter floor goes untouched unless named.
    auto affected = [&](const Floor &f) {
        return payloadFloorIds.contains(f.id) || (f.registerId == 0 && sections.contains(f.section));
    };

    QList<Floor> newFloors;
    QList<Table> newTables;
    QSet<qint64> keptTables;
    // Ids are drawn from local copies of the counters, written back only once the save can no
    // longer be refused.
    qint64 nextFloor = m_nextFloorId;
    qint64 nextTable = m_nextTableId;
    for (const auto &f : floors) {
        Floor nf;
        const Floor *old = f.contains("id") && f["id"].is_number_integer() ? floor(f["id"].get<qint64>()) : nullptr;
        nf.id = old ? old->id : nextFloor++;
        // The register link comes from the stored floor, not the payload: a save can neither move
        // a counter to another register nor create one, and new floors are shared.
        nf.registerId = old ? old->registerId : 0;
        nf.name = ju::text(f.value("name", Json()));
        nf.section = f.contains("section") ? ju::text(f["section"]) : QStringLiteral("dine_in");
        nf.showGrid = f.value("show_grid", true) != Json(false);
        nf.snapToGrid = f.value("snap_to_grid", true) != Json(false);
        // A missing or non-numeric grid size becomes 48; a fraction is cut off, so 47.9 gives 47.
        nf.gridSize = f.contains("grid_size") && f["grid_size"].is_number() ? int(f["grid_size"].get<double>()) : 48;
        nf.planColor = f.contains("plan_color") ? ju::text(f["plan_color"]) : QStringLiteral("gray");
        newFloors.append(nf);
        for (const auto &t : f.value("tables", Json::array())) {
            Table nt;
            const Table *oldTable =
                t.contains("id") && t["id"].is_number_integer() ? table(t["id"].get<qint64>()) : nullptr;
            // A known id is kept once only. If the payload lists table 7 twice, the first keeps 7
            // with its orders and session, and the second gets a fresh id. The lookup covers all
            // floors, so a table keeps its id when it moves to another one.
            nt.id = oldTable && !keptTables.contains(oldTable->id) ? oldTable->id : nextTable++;
            keptTables.insert(nt.id);
            nt.floorId = nf.id;
            nt.label = ju::text(t["label"]).trimmed();
            nt.display = t.contains("display") ? ju::text(t["display"]) : QString();
            auto num = [&t](const char *key, double fallback) {
                return t.contains(key) && t[key].is_number() ? t[key].get<double>() : fallback;
            };
            nt.posX = num("pos_x", 0);
            nt.posY = num("pos_y", 0);
            nt.width = num("width", 100);
            nt.height = num("height", 100);
            if (t.contains("corner_radius") && t["corner_radius"].is_number())
                nt.cornerRadius = t["corner_radius"].get<double>();
            newTables.append(nt);
        }
    }

    QSet<qint64> affectedFloors;
    for (const auto &f : m_floors)
        if (affected(f))
            affectedFloors.insert(f.id);
    for (const auto &t : m_tables) {
        // Only tables that would disappear are checked: those on a replaced floor whose id the
        // payload didn't keep. Busy tables may still be moved, renamed or resized.
        if (!affectedFloors.contains(t.floorId) || keptTables.contains(t.id))
            continue;
        // A guest order awaiting acceptance blocks removal just like an open one, since it refers
        // to the table by id.
        bool busy = openOrder(t.id) != nullptr;
        for (const auto &[id, order] : m_orders)
            busy = busy || (order.status == QLatin1String("pending") && order.guestTableId == t.id);
        if (busy)
            throw Refusal::invalid(QStringLiteral("floors"),
                                   QStringLiteral("Table %1 has an open order and cannot be removed.").arg(t.label));
    }

    // The new floors go in where the first replaced floor stood, keeping the display order. With
    // floors A, B, C, where A and C are replaced by X and Y, the result is X, Y, B. If none was
    // replaced they go at the end.
    QList<Floor> floorsAfter;
    bool inserted = false;
    for (const auto &f : m_floors) {
        if (!affectedFloors.contains(f.id)) {
            floorsAfter.append(f);
        } else if (!inserted) {
            floorsAfter.append(newFloors);
            inserted = true;
        }
    }
    if (!inserted)
        floorsAfter.append(newFloors);
    QList<Table> tablesAfter;
    // The second condition matters for a table moved here from an untouched floor: its old entry
    // must go, or the id would be in the list twice.
    for (const auto &t : m_tables)
        if (!affectedFloors.contains(t.floorId) && !keptTables.contains(t.id))
            tablesAfter.append(t);
    tablesAfter.append(newTables);

    // Drops sessions whose table is gone. Erasing returns the next iterator, so the loop header
    // must not advance it.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        bool exists = false;
        for (const auto &t : tablesAfter)
            exists = exists || t.id == it->first;
        it = exists ? std::next(it) : m_sessions.erase(it);
    }
    // From here the new plan is in force. The pointers into the old lists taken above must not be
    // used past this point.
    m_floors = floorsAfter;
    m_tables = tablesAfter;
    m_nextFloorId = nextFloor;
    m_nextTableId = nextTable;
    return floorPlan(savingRegister);
}

// Tables are listed in floor order, then table order; counter_table_label is the first non-empty
// label met, or null if there is none.
Json Restaurant::registers() const
{
    Json list = Json::array();
    for (const auto &r : m_registers) {
        Json counters = Json::array();
        QString firstLabel;
        for (const auto &f : m_floors) {
            if (f.registerId != r.id)
                continue;
            for (const auto &t : m_tables) {
                if (t.floorId != f.id)
                    continue;
                if (firstLabel.isEmpty())
                    firstLabel = t.label;
                counters.push_back(Json{{"id", t.id}, {"label", s(t.label)}});
            }
        }
        list.push_back(Json{{"id", r.id},
                            {"name", s(r.name)},
                            {"code", s(r.code)},
                            {"counter_table_label", ju::textOrNull(firstLabel)},
                            {"sort_order", r.sortOrder},
                            {"counter_tables", counters}});
    }
    return Json{{"registers", list}};
}

// Swaps the whole list but leaves floors and tables alone; counter floors stay tied to their
// register by id.
void Restaurant::setRegisters(const QList<RegisterEntry> &registers)
{
    m_registers.clear();
    for (const RegisterEntry &r : registers)
        m_registers.append(Register{r.id, r.name, r.code, r.sortOrder});
}

Json Restaurant::addCounterTable(qint64 registerId)
{
    const Register *reg = nullptr;
    for (const auto &r : m_registers)
        if (r.id == registerId)
            reg = &r;
    if (!reg)
        throw Refusal::notFound(QStringLiteral("Register not found."));
    qint64 floorId = 0;
    for (const auto &f : m_floors)
        if (f.registerId == registerId)
            floorId = f.id;
    // A register gets its counter floor with its first table. Zero stands for "none found", which
    // relies on real floor ids never being zero.
    if (floorId == 0) {
        Floor f;
        f.id = m_nextFloorId++;
        f.name = reg->code;
        f.registerId = registerId;
        m_floors.append(f);
        floorId = f.id;
    }
    QSet<QString> used;
    int count = 0;
    for (const auto &t : m_tables) {
        if (t.floorId == floorId) {
            used.insert(t.label);
            ++count;
        }
    }
    // Takes the lowest free number, so gaps are refilled: with labels ending in 1 and 3 in use,
    // the new one ends in 2.
    int n = 1;
    while (used.contains(QStringLiteral("%1-%2").arg(reg->code).arg(n)))
        ++n;
    Table t;
    t.id = m_nextTableId++;
    t.floorId = floorId;
    t.label = QStringLiteral("%1-%2").arg(reg->code).arg(n);
    // Lays tables out in rows of three, 144 apart. With four tables present, the fifth gets column
    // 1 and row 1, so both coordinates are 48 + 144 = 192.
    t.posX = 48 + (count % 3) * 144;
    t.posY = 48 + (count / 3) * 144;
    t.width = 96;
    t.height = 96;
    t.cornerRadius = 12;
    m_tables.append(t);
    return floorPlan(registerId);
}

Json Restaurant::removeCounterTable(qint64 registerId, qint64 tableId)
{
    bool known = false;
    for (const auto &r : m_registers)
        known = known || r.id == registerId;
    if (!known)
        throw Refusal::notFound(QStringLiteral("Register not found."));
    const Table *t = table(tableId);
    const Floor *f = t ? floor(t->floorId) : nullptr;
    // The table must sit on a floor of this very register; tables on shared floors or other
    // counters are reported as not found.
    if (!f || f->registerId != registerId)
        throw Refusal::notFound(QStringLiteral("Table not found on this register."));
    if (openOrder(tableId))
        throw Refusal::conflict(QStringLiteral("The table has an open order."));
    m_sessions.erase(tableId);
    m_tables.removeIf([tableId](const Table &x) { return x.id == tableId; });
    return floorPlan(registerId);
}

// A session whose age equals the limit is already expired. Expired entries aren't swept out; they
// stay in the map until replaced, released or dropped with their table, so readers must ask here
// first.
bool Restaurant::sessionLive(const TableSession &s) const
{
    return s.lastSeen.secsTo(now()) < kSessionTtlSeconds;
}

QString Restaurant::sessionHolder(qint64 tableId) const
{
    const auto it = m_sessions.find(tableId);
    if (it == m_sessions.end() || !sessionLive(it->second))
        return QString();
    return userName(it->second.userId);
}

namespace {

// Either proof is enough, so a caller whose bearer has changed keeps its session by sending the
// table token. The empty check stops a caller without a table token from matching a session with
// an empty one.
bool heldBy(const QString &bearer, const QString &sessionToken, const Caller &caller)
{
    return bearer == caller.token || (!caller.tableSession.isEmpty() && sessionToken == caller.tableSession);
}

} // namespace

Json Restaurant::claimTable(qint64 tableId, std::optional<qint64> registerId, const Caller &caller)
{
    // The register is only validated here; it isn't stored in the session.
    if (registerId) {
        bool known = false;
        for (const auto &r : m_registers)
            known = known || r.id == *registerId;
        if (!known)
            throw Refusal::invalid(QStringLiteral("pos_register_id"), QStringLiteral("Unknown register."));
    }
    // Several terminals may open the same table: the last claim holds the session, and the
    // terminal that held it learns the new holder's name from its next heartbeat (409).
    auto it = m_sessions.find(tableId);
    TableSession session;
    // The same holder claiming again keeps its token, so one already in use stays valid. Any other
    // caller gets a new token, after which the previous holder's token no longer matches.
    if (it != m_sessions.end() && heldBy(it->second.bearer, it->second.sessionToken, caller))
        session.sessionToken = it->second.sessionToken;
    else
        session.sessionToken = newToken();
    session.bearer = caller.token;
    session.userId = caller.userId;
    session.lastSeen = now();
    m_sessions[tableId] = session;

    // Built after the session is stored, so the answer is made with the caller already as holder.
    Json answer = tableAnswer(tableId);
    answer["session_token"] = s(session.sessionToken);
    answer["expires_in"] = kSessionTtlSeconds;
    return answer;
}

// Three outcomes: a live session of someone else gives 409, the caller's own session is refreshed
// even if it had expired, and a missing or expired foreign one is taken over. So a terminal that
// lost its table to another claim gets 409 until that holder releases it or goes quiet, and then
// its next beat wins the table back.
Json Restaurant::heartbeatTableSession(qint64 tableId, const Caller &caller)
{
    auto it = m_sessions.find(tableId);
    if (it != m_sessions.end() && sessionLive(it->second)
        && !heldBy(it->second.bearer, it->second.sessionToken, caller))
        throw Refusal{409, Json{{"occupied_by", s(userName(it->second.userId))}, {"table_id", tableId}}};
    if (it == m_sessions.end() || !heldBy(it->second.bearer, it->second.sessionToken, caller)) {
        // Nobody holds the table (or the holder went quiet): the beating terminal takes it.
        TableSession session;
        // Reuses the token the terminal already sends, if any, so it needn't switch tokens after
        // taking over.
        session.sessionToken = caller.tableSession.isEmpty() ? newToken() : caller.tableSession;
        it = m_sessions.insert_or_assign(tableId, session).first;
    }
    // Runs for refresh and takeover alike; a session just inserted has no bearer, user or time
    // until these lines fill them in.
    it->second.bearer = caller.token;
    it->second.userId = caller.userId;
    it->second.lastSeen = now();
    return Json{{"ok", true},
                {"table_id", tableId},
                {"session_token", s(it->second.sessionToken)},
                {"expires_in", kSessionTtlSeconds}};
}

// Removes only the caller's own session. If another terminal has claimed the table meanwhile, or
// nothing is held, the answer is released: false rather than an error, so a late or repeated
// release does no harm.
Json Restaurant::releaseTableSession(qint64 tableId, const Caller &caller)
{
    auto it = m_sessions.find(tableId);
    const bool ours = it != m_sessions.end() && heldBy(it->second.bearer, it->second.sessionToken, caller);
    if (ours)
        m_sessions.erase(it);
    return Json{{"released", ours}, {"table_id", tableId}};
}

} // namespace standin
