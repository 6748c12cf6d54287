/*
 * Prepares a process for screen benchmarks, then signs a rig's client in and builds repositories
 * over it. Coroutines are run to completion with QCoro::waitFor, so callers stay plain synchronous
 * code. Sign-in and the repositories share rig.client, which is how the saved token reaches later
 * requests.
 */
#include "bench_screen_env.h"

#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QStandardPaths>

#include <QCoroTask>

BenchScreenEnvironment::BenchScreenEnvironment(QApplication &app)
{
    // Sends QStandardPaths' writable locations to Qt's test directories, so lookups made from here
    // on miss the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    PosPreferences::setInstance(std::make_shared<PosPreferences>(m_dir.filePath(QStringLiteral("bench.ini"))));
    PosSecureStore::setInstance(std::make_shared<BenchMemorySecureStore>());
    // The preferences and store instances are already replaced by the time the locale loads.
    PosLocaleController *locale = QCoro::waitFor(PosLocaleController::load());
    QCoro::waitFor(locale->setLocale(PosLocale::en));
    buildPosTheme(1.0).applyTo(app);
}

BenchScreenEnvironment::~BenchScreenEnvironment()
{
    PosSecureStore::setInstance(nullptr);
}

QString benchSignInOwner(OfflineBenchRig &rig)
{
    const Json login = QCoro::waitFor(rig.client->post(
        QStringLiteral("/api/v1/pos/auth/login"),
        Json{{"login", standin::Restaurant::kOwnerLogin.toStdString()},
             {"password", standin::Restaurant::kOwnerPassword.toStdString()}},
        PosPostOptions{false, true}));
    // An answer with no "token" key yields an empty string, which is still saved and returned.
    const QString token = QString::fromStdString(login.value("token", std::string()));
    QCoro::waitFor(rig.client->saveToken(token));
    return token;
}

std::shared_ptr<const PosRepositories> benchRepositories(OfflineBenchRig &rig)
{
    PosApi::Options apiOptions;
    apiOptions.offline = rig.offline;
    return PosRepositoriesFactory::load(PosApi::create(rig.client, apiOptions));
}
