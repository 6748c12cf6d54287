#include "support/test_data_folder.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

std::vector<PosTestRegistry::Entry> &PosTestRegistry::entries()
{
    static std::vector<Entry> list;
    return list;
}

// Usage: <suite> [ClassName [QtTest arguments...]]; without a class name every class runs.
int main(int argc, char **argv)
{
    // The plain offscreen platform has one screen of 800x600, smaller than the tills' windows: a
    // press that a scroll area holds back until it knows a tap from a drag is handed on to the
    // widget found at its place on a screen, and none lies beyond that screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + POS_OFFSCREEN_SCREENS);
    // Keeps tests away from a developer's real preferences and data, and from those of the test
    // processes beside this one. Made before the application and removed after it, once the
    // database has closed at the application's end.
    QStandardPaths::setTestModeEnabled(true);
    const PosTestDataFolder data;
    QApplication app(argc, argv);

    const char *only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    QStringList rest{QString::fromLocal8Bit(argv[0])};
    for (int i = only ? 2 : 1; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);

    int failures = 0;
    bool found = false;
    for (const auto &entry : PosTestRegistry::entries()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        found = true;
        auto test = entry.make();
        failures += QTest::qExec(test.get(), rest);
    }
    if (only && !found) {
        qWarning("No test class named %s", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
