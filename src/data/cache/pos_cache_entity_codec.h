#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"
#include "domain/entities/pos_debt_accounts_entity.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/entities/pos_settings_entity.h"
#include "domain/entities/pos_snapshot_entity.h"

// The JSON objects of the cache copies, and back. Pure; any thread. The readers take the parsed
// copy by value and wrap its parts as they are; an element of a list that should be an object and
// is not raises PosJsonTypeError (the copy then counts as undecodable).
class PosCacheEntityCodec
{
public:
    // Settings and floor plan: the snapshot map as the server sent it.
    static const Json &settingsToJson(const PosSnapshotEntity &entity) { return entity.snapshot().snapshot(); }
    static PosSettingsEntity settingsFromJson(Json map);
    static PosFloorPlanEntity floorPlanFromJson(Json map);

    static const Json &printConfigToJson(const JsonSnapshot &config) { return config.snapshot(); }
    static JsonSnapshot printConfigFromJson(Json map);

    // {"categories": [...], "items": [...], "snapshot": the whole answer}.
    static Json menuToJson(const PosMenuCatalogEntity &menu);
    static PosMenuCatalogEntity menuFromJson(Json map);

    // {"accounts": [{"id", "name", "type", "is_active", then the account's other keys}, ...],
    //  "snapshot": the whole answer}.
    static Json debtAccountsMetaToJson(const PosDebtAccountsEntity &meta);
    static PosDebtAccountsEntity debtAccountsMetaFromJson(Json map);
};
