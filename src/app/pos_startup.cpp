#include "app/pos_startup.h"

#include "app/pos_run_modes.h"
#include "app/velmora_pos_app.h"
#include "background/pos_app_order_poller.h"
#include "background/pos_order_alert.h"
#include "background/pos_realtime_wiring.h"
#include "core/pos_detached.h"
#include "devices/pos_customer_display_service.h"
#include "l10n/pos_locale_controller.h"
#include "offline/pos_sqlite_init.h"
#include "printing/queue/pos_print_agent_instance.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "printing/queue/pos_print_queue_poller.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "screens/customer_display/customer_display_window.h"
#include "screens/customer_display/pos_in_process_secondary_windows.h"
#include "screens/print_agent/pos_print_agent_window.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "theme/pos_physical_keyboard.h"
#include "theme/pos_theme.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_window_controller.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::function<void(int)> startupExitFunction(const PosStartOptions &options)
{
    if (options.exit)
        return options.exit;
    return [](int code) {
        // Queued: an exit asked before the event loop runs still ends it once it does.
        QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
}

// The print agent ends without a word: the window's close guard lifted, the window destroyed,
// exit code 0.
void startupExitQuietly(QPointer<QWidget> window, const std::function<void(int)> &exit)
{
    if (window) {
        PosCloseGuard::remove(window);
        window->deleteLater();
    }
    exit(0);
}

// A window with the failure in plain words and a close button; closing it ends the program.
void startupShowFailure(const QString &text, const std::function<void(int)> &exit)
{
    auto *view = new QWidget;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("startupFailure"));
    view->setWindowTitle(QStringLiteral("Velmora POS"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    QLabel *message = PosKit::label(text, PosRoles::errorBody, view);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *close = new QPushButton(posL10n().t(QStringLiteral("common.close")), view);
    setPosRole(close, PosRoles::filledButton);
    column->addWidget(close);
    // Its close ends the program with the failure's code, not as a last window closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(close, &QPushButton::clicked, view, &QWidget::close);
    QObject::connect(view, &QObject::destroyed, qApp, [exit] { exit(1); });
    view->resize(480, 220);
    view->show();
}

// The real-time feed reaches the online-order poller and wakes the print station while the
// print-queue poller runs. Once per process.
void startupInstallRealtimeFeed()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    posInstallRealtimeFeed(PosAppOrderPoller::instance(), [] {
        PosPrintQueuePoller &poller = PosPrintQueuePoller::instance();
        if (poller.isRunning())
            posRunDetached(poller.pollNow(), QStringLiteral("POLL_ERROR: "));
    });
}

// A token the main window handed over to the running agent replaces the agent's session; an
// agent that stopped on a failure or was signed out boots again with it.
QCoro::Task<void> startupTakeHandedToken(std::weak_ptr<PosApi> agentApi, std::shared_ptr<QPointer<VelmoraPosApp>> root,
                                         QString token)
{
    if (const std::shared_ptr<PosApi> api = agentApi.lock())
        co_await api->saveToken(std::move(token));
    if (*root)
        (*root)->takeHandedToken();
}

// A secondary window of this process: the customer display when its arguments say so; anything
// else, or a display that fails to start, closes the window again.
QCoro::Task<void> startupRunSecondaryWindow(PosWindowController *controller)
{
    QPointer<QWidget> window = controller->window();
    const QString arguments = controller->arguments();
    if (PosCustomerDisplayService::isCustomerDisplayArguments(arguments)) {
        try {
            co_await runCustomerDisplayWindow(controller);
            co_return;
        } catch (const std::exception &e) {
            qWarning().noquote() << "Customer display did not start:" << e.what();
        }
    }
    if (window)
        window->close();
}

} // namespace

QCoro::Task<PosStarted> posStart(PosStartOptions options)
{
    const std::function<void(int)> exit = startupExitFunction(options);
    PosStarted started;
    // The program's window; the print agent's stays unseen.
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("posWindow"));

    // 2. A window opened with customer-display arguments runs only the display. The main window
    // has none; secondary windows of this process take the same test.
    PosWindowController::setSecondaryEntry(startupRunSecondaryWindow);
    PosCustomerDisplayService::instance().start(std::make_shared<PosInProcessSecondaryWindows>());
    try {
        auto *controller = new PosWindowController(window, QString());
        if (PosCustomerDisplayService::isCustomerDisplayArguments(controller->arguments())) {
            co_await runCustomerDisplayWindow(controller);
            co_return started;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Customer-display test failed, starting normally:" << e.what();
    }

    bool printAgent = false;
    try {
        // 3.
        PosPhysicalKeyboard::instance().ensureListening();
        // 4.
        printAgent = isPosPrintAgentMode(options.arguments, options.runtimeArguments);
        started.printAgent = printAgent;
        // 5.
        co_await PosSqliteInit::ensureInitialized();
        // 6.
        PosLocaleController *localeController = co_await PosLocaleController::load();
        // 7.
        if (printAgent) {
            try {
                co_await PosReceiptPdfFonts::warmUp();
            } catch (...) {
                // Loaded on first use instead.
            }
            if (!window)
                co_return started;
            co_await configurePosPrintAgentWindow(window);
        } else {
            PosOrderAlert::instance().setFocusWindow(&PosOrderAlert::focusShownWindows);
            co_await PosOrderAlert::instance().warmUp();
            try {
                co_await PosReceiptPdfFonts::warmUp();
            } catch (...) {
            }
            if (!window)
                co_return started;
            buildPosTheme(1.0).applyTo(*qApp);
            co_await configurePosDesktopWindow(window, localeController->l10n().t(QStringLiteral("app.title")),
                                               options.workArea);
        }
        // 8.
        startupInstallRealtimeFeed();
        const std::shared_ptr<PosApi> api = co_await PosApi::load();
        // 9. One agent per user: a second one leaves its token to the first (the claim nudges it)
        // and ends.
        std::optional<QString> token;
        std::unique_ptr<PosPrintAgentInstance> agentClaim;
        if (printAgent) {
            agentClaim = PosPrintAgentInstance::claim(PosPrintAgentLauncher::folder());
            if (agentClaim)
                token = co_await PosPrintAgentLauncher::consumeHandoffToken();
            if (!agentClaim || !token) {
                startupExitQuietly(window, exit);
                co_return started;
            }
        }
        // 10. The normal mode always starts signed out.
        co_await api->saveToken(token);
        if (!window)
            co_return started;
        const auto root = std::make_shared<QPointer<VelmoraPosApp>>();
        if (agentClaim) {
            // A later sign-in of the main window hands this agent its new token.
            const std::weak_ptr<PosApi> agentApi = api;
            agentClaim->takeHandoffs(
                [agentApi, root](QString next) { return startupTakeHandedToken(agentApi, root, std::move(next)); });
            // Held for the agent's life; the window goes last.
            agentClaim.release()->setParent(window);
        }
        // 11.
        const QPointer<QWidget> agentWindow = window;
        VelmoraPosApp::ExitQuietly exitQuietly = [agentWindow, exit] { startupExitQuietly(agentWindow, exit); };
        started.root = new VelmoraPosApp(*localeController, api, printAgent, std::move(exitQuietly), window);
        *root = started.root;
        started.window = window;
        co_return started;
    } catch (const std::exception &e) {
        qCritical().noquote() << "Start-up failed:" << e.what();
        const QString text = QString::fromUtf8(e.what());
        if (window)
            window->deleteLater();
        if (printAgent)
            exit(1);
        else
            startupShowFailure(text, exit);
    }
    co_return PosStarted{};
}
