// The demo restaurant's printers as a program of their own, for scripts/demo: a private CUPS
// scheduler whose printers file what they receive as PDF documents. It prints the CUPS_SERVER value
// the terminal must use, then one line per document, and stops the scheduler when it is told to
// end (SIGTERM, SIGINT, SIGHUP).
#include "standin/demo_print_shop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-demo-printers"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo restaurant's printers: a private CUPS scheduler whose "
                                                    "printers file what they receive."));
    parser.addHelpOption();
    QCommandLineOption paperOption(QStringLiteral("paper"), QStringLiteral("Folder where the printed documents land."),
                                   QStringLiteral("folder"));
    parser.addOption(paperOption);
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.value(paperOption).isEmpty()) {
        err << "Name the paper folder with --paper\n";
        return 1;
    }

    // A signal only writes a byte; the event loop reads it and ends in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        err << "No signal pipe\n";
        return 1;
    }
    QSocketNotifier endNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&endNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, onEndSignal);

    standin::DemoPrintShop shop(parser.value(paperOption));
    const QString failed = shop.start();
    if (!failed.isEmpty()) {
        err << "The demo printers cannot start: " << failed << Qt::endl;
        return 1;
    }
    QObject::connect(&shop, &standin::DemoPrintShop::documentFiled, &app, [&out, &err](const QString &printer, const QString &path) {
        if (path.isEmpty())
            err << "A document for " << printer << " could not be written" << Qt::endl;
        else
            out << "Printed on " << printer << ": " << path << Qt::endl;
    });
    out << "CUPS_SERVER=" << shop.socketPath() << "\n";
    for (const auto &p : standin::DemoPrintShop::printers())
        out << "  " << p.description << ": " << shop.printerFolder(p.name) << "\n";
    out.flush();
    const int code = app.exec();
    shop.stop();
    return code;
}
