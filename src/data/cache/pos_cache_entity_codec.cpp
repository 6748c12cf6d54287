/*
 * Converts cached entities to JSON objects and back. Menus and debt accounts are taken apart into
 * lists plus a snapshot, while settings, floor plan and print config wrap the whole object as it
 * is. Reading takes its map by value and moves the parts out, so large copies are not duplicated.
 * A missing list or snapshot reads as empty, but a list element that is not an object throws and
 * refuses the whole copy.
 */
#include "data/cache/pos_cache_entity_codec.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/mappers/pos_mapper_support.h"

#include <array>
#include <string_view>

namespace {

// These fields have typed places in the account entity; other fields travel in its raw part.
// Writing and reading share this list, so a field added here must also be handled in both account
// functions.
constexpr std::array<std::string_view, 4> kCodecAccountFields{"id", "name", "type", "is_active"};

bool isCodecAccountField(std::string_view key)
{
    for (std::string_view field : kCodecAccountFields)
        if (key == field)
            return true;
    return false;
}

Json codecSnapshotList(const QList<JsonSnapshot> &list)
{
    Json out = Json::array();
    for (const JsonSnapshot &s : list)
        out.push_back(s.snapshot());
    return out;
}

// The elements of the list under the key, each of which must be an object; no list: none.
QList<JsonSnapshot> codecTakeObjectList(Json &map, const char *key)
{
    QList<JsonSnapshot> out;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_array())
        return out;
    out.reserve(qsizetype(it->size()));
    for (Json &element : *it) {
        // One bad element refuses the list as a whole, so a damaged copy does not pass for a
        // shorter menu.
        if (!element.is_object())
            throw PosJsonTypeError(std::string(key) + " element", "an object", PosJson::kindName(element));
        out.append(JsonSnapshot(std::move(element)));
    }
    return out;
}

JsonSnapshot codecTakeSnapshot(Json &map)
{
    // A snapshot that is missing or not an object gives a default one and does not refuse the
    // copy.
    const auto it = map.find("snapshot");
    if (it == map.end() || !it->is_object())
        return JsonSnapshot();
    return JsonSnapshot(std::move(*it));
}

} // namespace

PosSettingsEntity PosCacheEntityCodec::settingsFromJson(Json map)
{
    return PosSettingsEntity(JsonSnapshot(std::move(map)));
}

PosFloorPlanEntity PosCacheEntityCodec::floorPlanFromJson(Json map)
{
    // A copy kept before ids were read this way is refused (and so fetched again), as the answer is.
    PosMapperSupport::checkHoldableFloorPlan(map);
    return PosFloorPlanEntity(JsonSnapshot(std::move(map)));
}

JsonSnapshot PosCacheEntityCodec::printConfigFromJson(Json map)
{
    return JsonSnapshot(std::move(map));
}

Json PosCacheEntityCodec::menuToJson(const PosMenuCatalogEntity &menu)
{
    Json out = Json::object();
    out["categories"] = codecSnapshotList(menu.categories());
    out["items"] = codecSnapshotList(menu.items());
    out["snapshot"] = menu.snapshot().snapshot();
    return out;
}

PosMenuCatalogEntity PosCacheEntityCodec::menuFromJson(Json map)
{
    QList<JsonSnapshot> categories = codecTakeObjectList(map, "categories");
    QList<JsonSnapshot> items = codecTakeObjectList(map, "items");
    return PosMenuCatalogEntity(std::move(categories), std::move(items), codecTakeSnapshot(map));
}

Json PosCacheEntityCodec::debtAccountsMetaToJson(const PosDebtAccountsEntity &meta)
{
    Json accounts = Json::array();
    for (const PosDebtAccountEntity &a : meta.accounts()) {
        Json account = Json::object();
        // An account without an id is written with null, which keeps the field present.
        account["id"] = a.id() ? Json(*a.id()) : Json(nullptr);
        account["name"] = a.name().toStdString();
        account["type"] = a.type().toStdString();
        account["is_active"] = a.isActive();
        const Json &raw = a.raw();
        if (raw.is_object())
            for (auto it = raw.begin(); it != raw.end(); ++it)
                if (!isCodecAccountField(it.key()))
                    account[it.key()] = it.value();
        accounts.push_back(std::move(account));
    }
    Json out = Json::object();
    out["accounts"] = std::move(accounts);
    out["snapshot"] = meta.snapshot().snapshot();
    return out;
}

PosDebtAccountsEntity PosCacheEntityCodec::debtAccountsMetaFromJson(Json map)
{
    QList<PosDebtAccountEntity> accounts;
    const auto list = map.find("accounts");
    if (list != map.end() && list->is_array()) {
        for (Json &element : *list) {
            if (!element.is_object())
                throw PosJsonTypeError("accounts element", "an object", PosJson::kindName(element));
            const PosJsonReader r = PosJsonReader::tolerant(element);
            // Written from accounts whose ids read: one that does not (5.5 would be account 5)
            // refuses the copy, which is then read from the server again.
            const std::optional<qint64> id = r.id("id");
            const QString name = r.text("name", QString());
            const QString type = r.string("type", QString());
            // Only an explicit false makes the account inactive; a missing or null field counts as
            // active.
            const bool active = !(element.contains("is_active") && element["is_active"] == false);
            Json raw = Json::object();
            for (auto it = element.begin(); it != element.end(); ++it)
                if (!isCodecAccountField(it.key()))
                    raw[it.key()] = std::move(it.value());
            accounts.append(PosDebtAccountEntity(id, name, type, active, JsonSnapshot(std::move(raw))));
        }
    }
    return PosDebtAccountsEntity(std::move(accounts), codecTakeSnapshot(map));
}
