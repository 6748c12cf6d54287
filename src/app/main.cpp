#include "app/pos_startup.h"
#include "core/build_config.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The runtime's own arguments, before QApplication takes its options out of argv.
    QStringList runtimeArguments;
    for (int i = 0; i < argc; ++i)
        runtimeArguments << QString::fromLocal8Bit(argv[i]);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-pos"));
    QCoreApplication::setApplicationVersion(QStringLiteral(POS_APP_VERSION));

    PosStartOptions options;
    options.arguments = QCoreApplication::arguments();
    options.runtimeArguments = runtimeArguments;
    // Started now; it runs on in the event loop.
    QCoro::Task<PosStarted> start = posStart(std::move(options));
    return app.exec();
}
