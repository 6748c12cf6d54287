#include "data_fixture.h"

#include "core/pos_device_binding.h"
#include "support/async_test.h"

DataFixture::DataFixture()
{
    PosApi::Options o;
    o.offline = offline;
    api = PosApi::create(client, o);
    authRepo = std::make_shared<PosAuthRepositoryImpl>(api);
    ordersRepo = std::make_shared<PosOrdersRepositoryImpl>(api);
    tablesRepo = std::make_shared<PosTablesRepositoryImpl>(api);
    kitchenRepo = std::make_shared<PosKitchenRepositoryImpl>(api);
    reportsRepo = std::make_shared<PosReportsRepositoryImpl>(api);
    settingsRepo = std::make_shared<PosSettingsRepositoryImpl>(api);
}

DataFixture::~DataFixture()
{
    // Work a call left running (the reconcile that a bootstrap starts) goes through the database
    // worker, which runs in order: two round trips behind it, it has ended before the reconciler
    // and the database go.
    runTask(reconciler->refreshPendingTables());
    runTask(reconciler->refreshPendingTables());
    authRepo.reset();
    ordersRepo.reset();
    tablesRepo.reset();
    kitchenRepo.reset();
    reportsRepo.reset();
    settingsRepo.reset();
    api.reset();
}

void DataFixture::bind(std::optional<qint64> registerId)
{
    runTask(PosDeviceBinding::save(restaurant.id(), restaurant.name(), restaurant.slug()));
    if (registerId)
        runTask(PosDeviceBinding::saveRegister(QString(), *registerId, QStringLiteral("R")));
}

standin::Caller DataFixture::owner() const
{
    standin::Caller caller;
    caller.userId = 1;
    return caller;
}

qint64 DataFixture::openOrder(qint64 tableId, const QList<std::pair<qint64, double>> &items)
{
    QList<standin::Restaurant::NewItem> lines;
    for (const auto &[itemId, qty] : items)
        lines.append({itemId, qty, std::nullopt});
    const Json answer = restaurant.addItems(tableId, lines, std::nullopt, owner());
    return answer["order"]["id"].get<qint64>();
}
