#include "settings_screen_rig.h"

#include "screens/settings/pos_settings_reports_controller.h"
#include "support/async_test.h"
#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QTest>
#include <QVBoxLayout>

namespace {

// The call is stored before the outcome is decided, so failed and cancelled prints are recorded
// too. The exception is thrown inside the coroutine, so it reaches the screen when the task is
// awaited, as a real printing failure would. A cancelled print is no error: it yields false.
QCoro::Task<bool> recordedPrint(RecordingPrinter *printer, RecordingPrinter::Call call)
{
    printer->calls.append(std::move(call));
    if (printer->failWith)
        throw std::runtime_error(printer->failWith->toStdString());
    co_return !printer->cancelled;
}

} // namespace

PosReportPrinterPort RecordingPrinter::port()
{
    // The lambdas hold a pointer to this recorder, so it must stay at its address and outlive the
    // port. Fields that a report does not have are left empty; the braces follow the member order
    // of Call, so a new member there shifts the values here.
    PosReportPrinterPort port;
    port.printDailyReport = [this](Json payload) {
        return recordedPrint(this, {QStringLiteral("daily"), payload, {}, {}, {}, std::nullopt});
    };
    port.printCashDrawerReport = [this](Json payload) {
        return recordedPrint(this, {QStringLiteral("drawer"), payload, {}, {}, {}, std::nullopt});
    };
    port.printStationSalesReport = [this](QString symbol, PosReceiptLayout layout, Json report, QString restaurant) {
        return recordedPrint(this, {QStringLiteral("stationSales"), report, symbol, {}, restaurant, layout});
    };
    port.printSingleStationSales = [this](QString symbol, PosReceiptLayout layout, QString period, QString restaurant,
                                          Json station) {
        return recordedPrint(this, {QStringLiteral("station"), station, symbol, period, restaurant, layout});
    };
    port.printKitchenVoidsReport = [this](QString symbol, QString period, Json report, QString restaurant) {
        return recordedPrint(this, {QStringLiteral("voids"), report, symbol, period, restaurant, std::nullopt});
    };
    port.printAppOrdersHistory = [this](QString currency, QList<Json> orders, QString period, QString restaurant,
                                        Json summary) {
        // The orders and the summary arrive separately but Call has one payload, so they are
        // joined as {"orders": [...], "summary": ...}. The currency goes into the symbol field.
        Json list = Json::array();
        for (const Json &order : orders)
            list.push_back(order);
        return recordedPrint(this, {QStringLiteral("history"), Json{{"orders", list}, {"summary", summary}}, currency, period,
                                    restaurant, std::nullopt});
    };
    return port;
}

QString settingsSnackText(const QWidget *anyWidgetOfWindow)
{
    PosSnackBar *bar = PosSnackBar::current(anyWidgetOfWindow);
    return bar ? bar->text() : QString();
}

QString settingsRequestText(const standin::Request &request)
{
    // The lang parameter is left out so that expected texts do not depend on the interface
    // language: a query of from=1, lang=ar, to=2 gives "path?from=1&to=2". If lang was the only
    // parameter, the bare path comes back without a question mark.
    QStringList pairs;
    for (const auto &[name, value] : request.query)
        if (name != QLatin1String("lang"))
            pairs << name + QLatin1Char('=') + value;
    return pairs.isEmpty() ? request.path : request.path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

SettingsScreenRig::SettingsScreenRig()
    : bundle(PosRepositoriesFactory::load(f.api, f.cacheOptions()))
{
    // The bundle is built from f in the initializer list, which works because f is declared before
    // it. Clearing the record last keeps requests made during this setup out of the tests' counts.
    f.bind(std::nullopt);
    f.server.clearRequests();
}

SettingsScreenRig::~SettingsScreenRig()
{
    close();
    // Work still in the air ends before the fixture goes.
    QTest::qWait(0);
}

PosPermissions SettingsScreenRig::owner()
{
    return PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Layla Owner"));
}

PosPermissions SettingsScreenRig::staff(const QStringList &rights)
{
    return PosPermissions(rights, QStringLiteral("cashier"), QStringLiteral("Omar Cashier"));
}

void SettingsScreenRig::setMarketMode(bool market)
{
    f.server.decorate(QStringLiteral("GET"), menuPath, [market](standin::Response answer) {
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // is no object, so such an answer passes through unchanged. The flag is the reverse of the
        // argument: market mode true writes false, meaning no kitchen step before settling.
        Json body = Json::parse(answer.body.toStdString(), nullptr, false);
        if (body.is_object()) {
            body["requires_kitchen_before_settle"] = !market;
            answer.body = QByteArray::fromStdString(body.dump());
        }
        return answer;
    });
}

void SettingsScreenRig::bindRegister(std::optional<qint64> registerId)
{
    // An empty id is passed on as 0, not as the empty optional that the constructor hands to
    // bind().
    if (registerId)
        f.bind(registerId);
    else
        f.bind(0);
}

void SettingsScreenRig::dropDebtAccountType(const QString &type)
{
    f.server.decorate(QStringLiteral("GET"), CacheFixture::debtAccountsPath, [type](standin::Response answer) {
        // The answer must be JSON with "types" as an object keyed by type name, since parsing and
        // erasing throw otherwise. Erasing a type that is not there changes nothing, and the
        // accounts themselves are left alone.
        Json body = Json::parse(answer.body.toStdString());
        body["types"].erase(type.toStdString());
        answer.body = QByteArray::fromStdString(body.dump());
        return answer;
    });
}

PosSettingsReportsScreen *SettingsScreenRig::open(const PosPermissions &perms, QSize size, bool onStack,
                                                  bool waitForLoad)
{
    return openAt(onStack ? Placement::page : Placement::window, perms, size, waitForLoad);
}

PosSettingsReportsScreen *SettingsScreenRig::openAt(Placement placement, const PosPermissions &perms, QSize size,
                                                    bool waitForLoad)
{
    const bool onStack = placement != Placement::window;
    // The server client speaks the interface language (the fixture set Arabic).
    PosApiClient::setUiLang(PosLocales::code(PosLocaleController::instance().locale()));
    window = posTestWindow(size.width(), size.height());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    PosSettingsReportsScreen::Options options;
    // A fixed day keeps date ranges and the requests built from them the same on every run.
    options.today = [] { return today; };
    // Read only here, so useSystemPrinter has to be set before opening. When it is set, the port
    // in the options keeps its default.
    if (!useSystemPrinter)
        options.printer = printer.port();
    if (onStack) {
        stack = new PosPageStack(window.get());
        column->addWidget(stack);
        stack->show();
        // A plain page goes onto the stack first, so that the screen is pushed over something and
        // is not the bottom page.
        auto *below = new QWidget;
        below->setObjectName(QStringLiteral("pageBelow"));
        stack->replace(below);
        screen = new PosSettingsReportsScreen(bundle, perms, nullptr, options);
        QWidget *page = screen;
        if (placement == Placement::insidePage) {
            page = new QWidget;
            page->setObjectName(QStringLiteral("shellPage"));
            auto *content = new QVBoxLayout(page);
            content->setContentsMargins(0, 0, 0, 0);
            content->addWidget(screen);
        }
        // The push is not awaited here. The stack and page are passed as parameters because a
        // coroutine copies those into its frame, while lambda captures would die with the
        // temporary lambda at the first suspension.
        posRunDetached(
            [](PosPageStack *s, QWidget *pushed) -> QCoro::Task<void> { co_await s->push(pushed); }(stack, page),
            QStringLiteral("rig: "));
    } else {
        screen = new PosSettingsReportsScreen(bundle, perms, window.get(), options);
        column->addWidget(screen);
        screen->show();
    }
    if (waitForLoad && !QTest::qWaitFor([this] { return !screen->controller()->loading(); }))
        qWarning("SettingsScreenRig: the first settings load did not end");
    // One more turn of the event loop lets queued work run, even when the caller chose not to wait
    // for the load.
    QTest::qWait(0);
    return screen;
}

bool SettingsScreenRig::waitIdle()
{
    // The screen must be open, as it is used without a null check. The result is false if some
    // flag is still up after the default 5 seconds, so callers should check it.
    return QTest::qWaitFor([this] {
        const PosSettingsReportsController *c = screen->controller();
        return !c->loading() && !c->saving() && !c->rangeLoading() && !c->debtsLoading() && !c->kitchenVoidsLoading()
               && !c->stationSalesLoading();
    });
}

void SettingsScreenRig::close()
{
    // The screen goes first, while its window and stack still exist. Deleting it clears the
    // QPointer, so a second close(), such as the destructor's after a test's own, deletes nothing.
    // The stack is a child of the window and goes with it; only the pointer needs resetting.
    delete screen.data();
    window.reset();
    stack = nullptr;
}

QStringList SettingsScreenRig::reportRequests() const
{
    QStringList out;
    for (const standin::Request &r : f.apiRequests())
        if (r.path.startsWith(reportsPrefix))
            out << settingsRequestText(r);
    return out;
}

QList<standin::Request> SettingsScreenRig::requestsTo(const QString &method, const QString &path) const
{
    return f.server.requestsTo(method, path);
}
