/*
 * Turns a bare window into the customer display and feeds it with snapshots sent over a window
 * channel. The coroutine reads the frame, blocks closing, waits for the language, builds the
 * display and shows it, full screen if the frame lies on a second screen. After that a channel
 * message is decoded into a snapshot and put into the value object, which redraws the screen.
 * Window and display may disappear meanwhile, so the handlers hold guarded pointers to them.
 */
#include "screens/customer_display/customer_display_window.h"

#include "core/json.h"
#include "core/pos_format_exception.h"
#include "core/pos_json_decode.h"
#include "devices/pos_customer_display_service.h"
#include "l10n/pos_locale_controller.h"
#include "screens/customer_display/customer_display_screen.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "theme/pos_window_channels.h"
#include "widgets/pos_close_guard.h"
#include "widgets/pos_window_controller.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kCustomerDisplayTitle = QStringLiteral("Velmora — شاشة العميل");

// The screen the window goes full screen on: the one under the frame's centre, when that is not
// the primary screen.
QScreen *customerDisplayScreenFor(const QRectF &frame)
{
    // The centre decides for a frame across two screens: with a primary screen 1920 wide at 0 and
    // another to its right, a frame from 1800 to 2600 has its centre at 2200 and goes to the
    // second.
    QScreen *screen = QGuiApplication::screenAt(frame.center().toPoint());
    if (!screen || screen == QGuiApplication::primaryScreen())
        return nullptr;
    return screen;
}

} // namespace

// The window must not have a layout yet, as a widget accepts only one. The window owns this
// widget, which in turn owns the value and the screen.
CustomerDisplayApp::CustomerDisplayApp(PosLocale locale, QWidget *window)
    : QWidget(window)
    , m_value(new CustomerDisplaySnapshotValue(this))
{
    setObjectName(QStringLiteral("customerDisplayApp"));
    // Fixed at opening: later language changes of the cashier's window do not reach it.
    window->setLayoutDirection(PosLocales::textDirection(locale));
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(PosPadding::none);
    column->addWidget(this);
    auto *own = new QVBoxLayout(this);
    own->setContentsMargins(PosPadding::none);
    // Made after the window got its direction: the screen's constructor already formats amounts
    // with the direction it inherits.
    m_screen = new CustomerDisplayScreen(m_value, PosL10n(locale), this);
    own->addWidget(m_screen);
}

QVariant CustomerDisplayApp::handleChannel(const QString &method, const QVariant &argument)
{
    if (method != PosCustomerDisplayService::updateMethod)
        PosWindowChannels::refuse(method);
    Json decoded;
    if (argument.typeId() == QMetaType::QVariantMap) {
        // A map is written out as JSON text first, so it passes through the same decoder as text
        // arguments do.
        decoded = PosJson::decode(QByteArrayView(QJsonDocument::fromVariant(argument).toJson(QJsonDocument::Compact)));
    } else if (argument.typeId() == QMetaType::QString || argument.typeId() == QMetaType::QByteArray) {
        const QByteArray text = argument.typeId() == QMetaType::QString ? argument.toString().toUtf8() : argument.toByteArray();
        decoded = PosJson::decode(QByteArrayView(text));
    }
    // Fails on text that is no JSON; the snapshot stays.
    if (decoded.is_discarded())
        throw PosFormatException("the snapshot is not JSON");
    // Valid JSON that is no object, such as [] or null, gives a default snapshot and so replaces
    // the order on display. An argument of another type also ends here, because decoded is then
    // still null.
    m_value->setSnapshot(decoded.is_object() ? CustomerDisplaySnapshot::fromJson(decoded) : CustomerDisplaySnapshot());
    return {};
}

// The controller is used only before the wait for the language; after it the code works with the
// guarded window and local values.
QCoro::Task<void> runCustomerDisplayWindow(PosWindowController *controller)
{
    // 1.
    QPointer<QWidget> window = controller->window();
    if (!window)
        co_return;
    // 2.
    const QRectF frame = PosCustomerDisplayService::parseFrameFromArguments(controller->arguments())
                             .value_or(customerDisplayDefaultFrame);
    // 3. Closing is the main window's call; the window's own close is refused meanwhile.
    PosCloseGuard::install(window);
    // Set before the wait below, so that a close request is also served while the language is
    // loading.
    PosWindowChannels::setWindowHandler(window, [window](const QString &method, const QVariant &) -> QVariant {
        if (method != PosCustomerDisplayService::closeMethod)
            PosWindowChannels::refuse(method);
        if (window) {
            // The guard has to go first, or it would refuse this close too. An accepted close then
            // deletes the window; if it is still refused, the window is at least hidden.
            PosCloseGuard::remove(window);
            window->setAttribute(Qt::WA_DeleteOnClose);
            if (!window->close())
                window->hide();
        }
        return {};
    });
    // 4. White, frameless, without a taskbar entry.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Showing the display does not take the keyboard focus from the window the cashier works in.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAutoFillBackground(true);
    window->setAttribute(Qt::WA_StyledBackground);
    setPosRole(window, PosRoles::surface);
    window->setWindowTitle(kCustomerDisplayTitle);
    // 5. The saved language, as it is now.
    const PosLocale locale = PosLocaleController::isLoaded() ? PosLocaleController::instance().locale()
                                                             : (co_await PosLocaleController::load())->locale();
    // The window may have been closed and deleted during the wait.
    if (!window)
        co_return;
    // 6. to 8.
    auto *app = new CustomerDisplayApp(locale, window);
    // The handler can outlive the display, so it holds a guarded pointer and throws once the
    // display is gone.
    QPointer<CustomerDisplayApp> appGuard(app);
    PosWindowChannels::setChannelHandler(window, PosCustomerDisplayService::channelName,
                                         [appGuard](const QString &method, const QVariant &argument) -> QVariant {
                                             if (!appGuard)
                                                 throw PosWindowChannelException("the customer display is gone");
                                             return appGuard->handleChannel(method, argument);
                                         });
    window->setGeometry(frame.toRect());
    // Full screen only on a screen other than the cashier's; a frame on the primary screen (or on
    // none) stays a normal window.
    if (QScreen *screen = customerDisplayScreenFor(frame)) {
        // Asking for the id creates the native window; before that windowHandle() can be null and
        // no screen could be set. The screen is chosen before showFullScreen(), which fills the
        // screen the window is on.
        window->winId();
        if (QWindow *handle = window->windowHandle())
            handle->setScreen(screen);
        window->setGeometry(frame.toRect());
        window->showFullScreen();
    } else {
        window->show();
    }
}

#include "moc_customer_display_window.cpp"
