#pragma once

#include "../services/services_fixture.h"
#include "data/repositories/pos_auth_repository_impl.h"
#include "data/repositories/pos_kitchen_repository_impl.h"
#include "data/repositories/pos_orders_repository_impl.h"
#include "data/repositories/pos_reports_repository_impl.h"
#include "data/repositories/pos_settings_repository_impl.h"
#include "data/repositories/pos_tables_repository_impl.h"
#include "services/pos_api.h"

#include <memory>
#include <optional>

// The six repositories over one real server facade, signed in to the seeded stand-in on loopback,
// with a real preferences file (the terminal binding) and database file.
class DataFixture : public ServicesFixture
{
public:
    DataFixture();
    ~DataFixture();

    // Binds the terminal to the stand-in's restaurant and, when given, to a register (0 included).
    void bind(std::optional<qint64> registerId);

    // The stand-in's owner, for state set up without a request.
    standin::Caller owner() const;
    // An order on the table with the items given (item id, qty), made on the stand-in directly.
    qint64 openOrder(qint64 tableId, const QList<std::pair<qint64, double>> &items);
    // Marks the API requests so far as seen: a case compares only what its own call sent.
    void forgetRequests() { server.clearRequests(); }

    std::shared_ptr<PosApi> api;
    std::shared_ptr<PosAuthRepositoryImpl> authRepo;
    std::shared_ptr<PosOrdersRepositoryImpl> ordersRepo;
    std::shared_ptr<PosTablesRepositoryImpl> tablesRepo;
    std::shared_ptr<PosKitchenRepositoryImpl> kitchenRepo;
    std::shared_ptr<PosReportsRepositoryImpl> reportsRepo;
    std::shared_ptr<PosSettingsRepositoryImpl> settingsRepo;
};
