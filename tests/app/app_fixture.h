#pragma once

#include "app/pos_startup.h"
#include "l10n/pos_locale.h"
#include "standin/restaurant.h"
#include "standin/standin_server.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class FloorPlanCanvas;
class LoginScreen;
class TableOrderScreen;
class MenuGridView;
class QLineEdit;
class PosDeviceActivationScreen;
class PosPageStack;

// The program started in this process by its own start-up function against a seeded stand-in
// restaurant on loopback: a home folder of its own (database, cache copies), a preferences file
// naming the stand-in as the server and as the reachability probe, the secure store in memory.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    // Binds the terminal as activation would have (name may be empty), with a register and printer.
    void bind(const QString &name = QStringLiteral("مطعم فيلمورا"));
    // Runs the start-up in the given language and sizes the window; the window is shown and active.
    void start(PosLocale locale = PosLocale::en, QSize size = QSize(1280, 900));
    void resize(QSize size);

    QWidget *window() const { return started.window; }
    PosPageStack *pages() const;
    QWidget *currentPage() const;
    // The activation or login page shown now (inside the gate, or a page of its own), or none.
    PosDeviceActivationScreen *activation() const;
    LoginScreen *login() const;

    // Writes the window as a PNG into the run's artefact folder (POS_TEST_ARTEFACTS).
    void shot(const QString &name) const;

    // Requests the stand-in received to a path, in order.
    QList<standin::Request> requestsTo(const QString &method, const QString &path) const;
    // Requests that carried a bearer token.
    int authorizedRequests() const;

    QTemporaryDir home;
    QByteArray savedHome;
    TempPreferences prefs;
    std::shared_ptr<MemorySecureStore> secure;
    standin::Restaurant restaurant;
    standin::Server server;
    PosStarted started;
    QList<int> exitCodes;

    static inline const QString activatePath = QStringLiteral("/api/v1/device/activate");
    static inline const QString loginPath = QStringLiteral("/api/v1/pos/auth/login");
};

// The artefact folder of this run, created when missing.
QString appArtefactDir();

// A person's steps through the program's pages.
namespace AppWalk {

// Types into a field as a person does: a click into it, then the keys.
void type(QLineEdit *edit, const QString &text);
// A tap at the widget's centre.
void tap(QWidget *w);
// Taps the tile of the given id in a menu grid; false when it is not shown.
bool tapTile(MenuGridView *grid, qint64 id);
// The chip of the table with that label on the canvas's floor, or -1.
int chip(const FloorPlanCanvas *canvas, const QString &label);

// Signs in on the login page; true once the shell shows.
bool signIn(AppFixture &f, const QString &login, const QString &password, int waitMs);
// Opens the table of that label on the floor of that name from the tables page, `beforeTap` run
// once its chip shows; the table's screen once it shows, else null.
TableOrderScreen *openTable(AppFixture &f, const QString &floor, const QString &label, int waitMs,
                            const std::function<void()> &beforeTap = {});

// The shown widget of that class in the window, or null.
template<typename T>
T *shown(QWidget *window)
{
    for (T *w : window->findChildren<T *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace AppWalk
