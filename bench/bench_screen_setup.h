#pragma once

#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// What the screen benchmarks set up before a QApplication's first window: preferences in the
// folder, a secure store in memory, English, and the application theme. Call after constructing
// the application.
inline void benchScreenSetup(QApplication &app, const QTemporaryDir &dir)
{
    PosPreferences::setInstance(std::make_shared<PosPreferences>(dir.filePath(QStringLiteral("bench.ini"))));
    PosSecureStore::setInstance(std::make_shared<BenchMemorySecureStore>());
    PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
    QCoro::waitFor(locale->setLocale(PosLocale::en));
    buildPosTheme(1.0).applyTo(app);
}

// The stand-in restaurant's routes on the rig's server, the owner signed in, and the repositories
// bundle over a facade of that client; none when the server could not listen.
inline std::shared_ptr<const PosRepositories> benchSignedInBundle(OfflineBenchRig &rig, standin::Restaurant &restaurant)
{
    standin::installRestaurantRoutes(rig.server, restaurant);
    if (!rig.ready())
        return nullptr;
    const Json login = QCoro::waitFor(rig.client->post(
        QStringLiteral("/api/v1/pos/auth/login"),
        Json{{"login", standin::Restaurant::kOwnerLogin.toStdString()}, {"password", standin::Restaurant::kOwnerPassword.toStdString()}},
        PosPostOptions{false, true}));
    QCoro::waitFor(rig.client->saveToken(QString::fromStdString(login.value("token", std::string()))));
    PosApi::Options apiOptions;
    apiOptions.offline = rig.offline;
    return PosRepositoriesFactory::load(PosApi::create(rig.client, apiOptions));
}
