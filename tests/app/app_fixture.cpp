#include "app_fixture.h"

#include "app/velmora_pos_app.h"
#include "core/pos_api_settings.h"
#include "core/pos_device_binding.h"
#include "l10n/pos_locale_controller.h"
#include "offline/connectivity_probe.h"
#include "screens/pos_page_route.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "screens/shell/pos_shell_screen.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/floor_strip.h"
#include "screens/tables/tables_overview_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pos_auth_gate.h"
#include "screens/sign_in/pos_device_activation_screen.h"
#include "standin/restaurant_routes.h"
#include "support/async_test.h"
#include "theme/pos_physical_keyboard.h"
#include "widgets/pos_page_stack.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

QString appArtefactDir()
{
    // An empty variable counts as unset; the folder then lies under the current directory. It is
    // created on demand, parents included.
    const QByteArray fromEnv = qgetenv("POS_TEST_ARTEFACTS");
    const QString dir = fromEnv.isEmpty() ? QDir::current().filePath(QStringLiteral("app_artefacts"))
                                          : QString::fromLocal8Bit(fromEnv);
    QDir().mkpath(dir);
    return dir;
}

// HOME is saved in the initialiser list, before the body overwrites it.
AppFixture::AppFixture()
    : savedHome(qgetenv("HOME"))
    , secure(std::make_shared<MemorySecureStore>())
{
    // The process-wide database and the cache copies land in this run's own home folder.
    qputenv("HOME", home.path().toLocal8Bit());
    PosSecureStore::setInstance(secure);
    PosLocaleController::resetForTesting();
    // A keyboard noticed by an earlier start in this process is not this start's.
    PosPhysicalKeyboard::resetForTesting();
    standin::installRestaurantRoutes(server, restaurant);
    // The process's sync worker outlives a fixture and keeps the probe it was built with, as a
    // till keeps its probe address all day: every fixture's stand-in takes the port of the first,
    // so that the probe asks this one and not a port nobody listens on any more.
    static quint16 processPort = 0;
    // The first fixture passes 0 and gets a free port; later ones ask for that same port. If it is
    // taken they fall back to any free one, and only when that fails too does the run stop.
    if (!server.listen(processPort) && !(processPort != 0 && server.listen()))
        qFatal("AppFixture: the stand-in cannot listen");
    if (processPort != 0 && server.port() != processPort)
        qWarning("AppFixture: port %u was taken; the process's sync worker probes another", unsigned(processPort));
    if (processPort == 0)
        processPort = server.port();
    prefs.prefs().setString(PosApiSettings::baseUrlKey, server.origin());
    prefs.prefs().setString(ConnectivityProbe::endpointsKey, server.origin() + QStringLiteral("/generate_204"));
}

AppFixture::~AppFixture()
{
    // The window goes first, while the secure store and the home folder it ran with are still in
    // place.
    if (started.window)
        delete started.window.data();
    QApplication::processEvents();
    PosLocaleController::resetForTesting();
    PosSecureStore::setInstance(nullptr);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    qputenv("HOME", savedHome);
}

void AppFixture::bind(const QString &name)
{
    runTask(PosDeviceBinding::save(restaurant.id(), name, restaurant.slug()));
    runTask(PosDeviceBinding::saveRegister(QStringLiteral("Front printer"), 2, QStringLiteral("Front counter")));
}

void AppFixture::start(PosLocale locale, QSize size)
{
    // Written before posStart(), so that the preference is there when the app starts up.
    prefs.prefs().setString(PosLocaleController::preferenceKey, PosLocales::code(locale));
    PosStartOptions options;
    options.arguments = QStringList{QStringLiteral("velmora-pos")};
    options.runtimeArguments = options.arguments;
    // A fixed work area keeps the layout independent of the machine's screen.
    options.workArea = [] { return QRectF(0, 0, 1920, 1080); };
    // Only records the code: a real exit would end the test process. Tests read the codes from
    // exitCodes.
    options.exit = [this](int code) { exitCodes.append(code); };
    started = runTask(posStart(options));
    if (!started.window)
        qFatal("AppFixture: the start-up left no window");
    // A test's taps come at once after a sign moved the page, never aimed before it moved.
    if (pages())
        pages()->setTapGuard(std::chrono::milliseconds(0));
    resize(size);
    QApplication::setActiveWindow(started.window);
    started.window->activateWindow();
    // Just a warning, so the test goes on where the platform does not report the window as
    // exposed.
    if (!QTest::qWaitForWindowExposed(started.window))
        qWarning("AppFixture: the window was not exposed");
}

void AppFixture::resize(QSize size)
{
    // Qt does not let a widget shrink below its minimum size, so the minimum is lifted before a
    // small size is set.
    started.window->setMinimumSize(0, 0);
    started.window->resize(size);
    QApplication::processEvents();
}

PosPageStack *AppFixture::pages() const
{
    // Null until start() has produced a root; currentPage() and the lookups below pass that on as
    // null.
    return started.root ? started.root->pageStack() : nullptr;
}

QWidget *AppFixture::currentPage() const
{
    return pages() ? pages()->current() : nullptr;
}

PosDeviceActivationScreen *AppFixture::activation() const
{
    QWidget *page = currentPage();
    // The auth gate wraps the page that is really showing, so it is looked through first. The
    // result is null when another page is up.
    if (auto *gate = qobject_cast<PosAuthGate *>(page))
        page = gate->content();
    return qobject_cast<PosDeviceActivationScreen *>(page);
}

LoginScreen *AppFixture::login() const
{
    QWidget *page = currentPage();
    if (auto *gate = qobject_cast<PosAuthGate *>(page))
        page = gate->content();
    return qobject_cast<LoginScreen *>(page);
}

void AppFixture::shot(const QString &name) const
{
    if (!started.window)
        return;
    // Lets pending layout and paint work finish, so that the picture shows the current state.
    // Without a window no file is written, and a failed save only warns.
    QApplication::processEvents();
    const QString path = QDir(appArtefactDir()).filePath(name + QStringLiteral(".png"));
    if (!started.window->grab().save(path))
        qWarning("AppFixture: could not write %s", qPrintable(path));
}

QList<standin::Request> AppFixture::requestsTo(const QString &method, const QString &path) const
{
    return server.requestsTo(method, path);
}

int AppFixture::authorizedRequests() const
{
    int count = 0;
    for (const standin::Request &request : server.requests()) {
        // Counts the presence of the header, whatever its value, so requests with a rejected token
        // count too.
        if (request.hasHeader("Authorization"))
            ++count;
    }
    return count;
}

void AppWalk::type(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selecting all and deleting makes the text replace the old content instead of joining it.
    // With an empty text the field ends up cleared.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void AppWalk::tap(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

bool AppWalk::tapTile(MenuGridView *grid, qint64 id)
{
    // A missing or hidden grid gives false, as does an id that is not in the model, so a caller
    // can poll with this.
    if (!grid || !grid->isVisible())
        return false;
    MenuGridModel *model = grid->gridModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r);
        if (index.data(MenuGridModel::IdRole).toLongLong() != id)
            continue;
        // visualRect() is relative to the viewport, so a tile scrolled out of sight has to be
        // brought in before its centre can be hit.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        return true;
    }
    return false;
}

int AppWalk::chip(const FloorPlanCanvas *canvas, const QString &label)
{
    // Gives the index of the first table with that label, or -1; chipRectInViewport() takes this
    // index.
    for (int i = 0; i < canvas->tables().size(); ++i)
        if (canvas->tables().at(i).label() == label)
            return i;
    return -1;
}

bool AppWalk::signIn(AppFixture &f, const QString &login, const QString &password, int waitMs)
{
    LoginScreen *page = nullptr;
    // Typing starts only once the login page has its binding as well. This wait and the one for
    // the shell each get the full waitMs, so a failing sign-in can take twice that long.
    if (!QTest::qWaitFor([&] { return (page = f.login()) != nullptr && page->binding().has_value(); }, waitMs))
        return false;
    type(page->loginIdEdit(), login);
    type(page->passwordEdit(), password);
    QTest::keyClick(page->passwordEdit(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return qobject_cast<PosShellScreen *>(f.currentPage()) != nullptr; }, waitMs);
}

TableOrderScreen *AppWalk::openTable(AppFixture &f, const QString &floor, const QString &label, int waitMs,
                                     const std::function<void()> &beforeTap)
{
    TablesOverviewScreen *tables = nullptr;
    // The floor's tab must be there too, which makes the indexOf() below certain to find it. Three
    // waits follow one another, each with its own waitMs: 5000 can add up to 15 seconds.
    if (!QTest::qWaitFor([&] { return (tables = shown<TablesOverviewScreen>(f.window())) && tables->floorStrip()->tabTexts().contains(floor); },
                         waitMs))
        return nullptr;
    const int index = int(tables->floorStrip()->tabTexts().indexOf(floor));
    QTest::mouseClick(tables->floorStrip(), Qt::LeftButton, {}, tables->floorStrip()->tabRects().at(index).center());
    FloorPlanCanvas *canvas = tables->canvas();
    int at = -1;
    if (!QTest::qWaitFor([&] { return (at = chip(canvas, label)) >= 0; }, waitMs))
        return nullptr;
    // Runs after the chip was found and right before the tap. The index is not looked up again, so
    // the callback must not change the order of the tables.
    if (beforeTap)
        beforeTap();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, canvas->chipRectInViewport(at).center());
    // The outcome of the wait can be ignored: on a timeout the pointer is still null, and that is
    // what the caller gets.
    TableOrderScreen *screen = nullptr;
    (void)QTest::qWaitFor([&] { return (screen = shown<TableOrderScreen>(f.window())) != nullptr; }, waitMs);
    return screen;
}
