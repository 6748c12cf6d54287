// Cold start and idle memory of the real executable against a bare Qt Widgets hello window,
// alternating in one run: the time from starting the process to its first page painted (the
// sign-in page of a bound terminal; "first page shown" on stderr), and the resident memory after
// 3 s idle on that page. Medians of N runs (default 7, first argument), with the ratios.
// Budgets: at most 0.5 s and 150 MB. Run it offscreen (the default) or under xvfb-run with
// QT_QPA_PLATFORM=xcb.
#include "bench_support.h"
#include "core/pos_api_settings.h"
#include "core/pos_device_binding.h"
#include "offline/connectivity_probe.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

struct StartupSample
{
    double startSeconds = 0;
    double idleMegabytes = 0;
};

double startupMedian(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run: start, wait for the first page, idle 3 s, read the memory, stop.
std::optional<StartupSample> startupRun(const QString &program, const QStringList &arguments,
                                        const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QByteArray err;
    QEventLoop loop;
    QElapsedTimer clock;
    double shownAt = -1;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        err += process.readAllStandardError();
        if (shownAt < 0 && err.contains("first page shown")) {
            shownAt = clock.nsecsElapsed() / 1e9;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(program, arguments);
    loop.exec();
    if (shownAt < 0) {
        QTextStream(stderr) << program << " showed no page:\n" << err << Qt::endl;
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // The stand-in answers from this loop meanwhile.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    StartupSample sample{shownAt, benchRssMegabytes(process.processId())};
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    return sample;
}

void startupSetPreference(const QString &iniPath, const QString &key, const QVariant &value)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    standin::Restaurant restaurant;
    standin::Server server;
    standin::installRestaurantRoutes(server, restaurant);
    if (!server.listen()) {
        QTextStream(stderr) << "bench_startup: the stand-in cannot listen" << Qt::endl;
        return 1;
    }

    // A bound terminal's profile, so that the first page is the login page.
    QTemporaryDir profile;
    for (const char *dir : {"home", "data/velmora-pos", "config", "cache", "run"})
        QDir().mkpath(profile.filePath(QString::fromLatin1(dir)));
    QFile::setPermissions(profile.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString ini = profile.filePath(QStringLiteral("data/velmora-pos/velmora_pos.ini"));
    startupSetPreference(ini, PosApiSettings::baseUrlKey, server.origin());
    startupSetPreference(ini, ConnectivityProbe::endpointsKey, server.origin() + QStringLiteral("/generate_204"));
    startupSetPreference(ini, PosDeviceBinding::restaurantIdKey, restaurant.id());
    startupSetPreference(ini, PosDeviceBinding::restaurantSlugKey, restaurant.slug());
    startupSetPreference(ini, PosDeviceBinding::restaurantNameKey, restaurant.name());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), profile.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.startup=true"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + profile.filePath(QStringLiteral("run/no-bus")));

    const QString pos = QStringLiteral(POS_EXECUTABLE);
    const QString hello = QStringLiteral(POS_HELLO_EXECUTABLE);
    // A first start of each, not counted: the database file is created, the libraries come into
    // the page cache.
    if (!startupRun(pos, {}, env) || !startupRun(hello, {}, env))
        return 1;

    QList<double> posStart, posRss, helloStart, helloRss;
    for (int i = 0; i < runs; ++i) {
        const std::optional<StartupSample> a = startupRun(pos, {}, env);
        const std::optional<StartupSample> b = startupRun(hello, {}, env);
        if (!a || !b)
            return 1;
        posStart << a->startSeconds;
        posRss << a->idleMegabytes;
        helloStart << b->startSeconds;
        helloRss << b->idleMegabytes;
    }

    const double ps = startupMedian(posStart), hs = startupMedian(helloStart);
    const double pm = startupMedian(posRss), hm = startupMedian(helloRss);
    QTextStream out(stdout);
    out << "platform " << env.value(QStringLiteral("QT_QPA_PLATFORM")) << ", medians of " << runs << " runs\n";
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QString(), -22).arg(QStringLiteral("velmora-pos"), 12)
               .arg(QStringLiteral("hello"), 10).arg(QStringLiteral("ratio"), 8);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("start to first page s"), -22)
               .arg(ps, 12, 'f', 3).arg(hs, 10, 'f', 3).arg(hs > 0 ? ps / hs : 0, 8, 'f', 2);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QStringLiteral("idle RSS after 3 s MB"), -22)
               .arg(pm, 12, 'f', 1).arg(hm, 10, 'f', 1).arg(hm > 0 ? pm / hm : 0, 8, 'f', 2);
    out << "budgets: start <= 0.500 s (" << (ps <= 0.5 ? "met" : "missed") << "), idle RSS <= 150 MB ("
        << (pm <= 150 ? "met" : "missed") << ")" << Qt::endl;
    return 0;
}
