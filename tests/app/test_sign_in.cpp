#include "app/velmora_pos_app.h"
#include "background/pos_app_order_poller.h"
#include "app_fixture.h"
#include "core/pos_api_client.h"
#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/app_orders/pos_home_screen.h"
#include "screens/app_orders/pos_home_screen_controller.h"
#include "widgets/app_orders_empty.h"
#include "screens/customer_display/customer_display_window.h"
#include "screens/shell/pos_shell_screen.h"
#include "screens/sign_in/change_restaurant_dialog.h"
#include "screens/sign_in/login_screen.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/sign_in/pos_auth_gate.h"
#include "screens/sign_in/pos_device_activation_screen.h"
#include "offline/pos_offline_context.h"
#include "offline/pos_sync_worker.h"
#include "services/api/pos_mutation_replayer.h"
#include "services/pos_api.h"
#include "support/async_test.h"
#include "support/plain_text_check.h"
#include "support/read_only_file.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_window_channels.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_window_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The rows for a reset connection and for a hanging server both expect this one text: the user is
// not told which of the two happened. It is the English wording, so it fits a run in English.
const QString kConnectionError = QStringLiteral("Could not reach Velmora server.\nCheck your internet and try again.");

// Types into a field as a person does: a click into it, then the keys.
void signInType(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    // What the field held is removed first, so the text replaces it and is not appended. This
    // matters when a test types credentials again after a refused attempt. With an empty text the
    // field simply ends up empty, which the "empty password" row relies on.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The code ends the names of the screenshots, so that the rows of one test for different languages
// get pictures with names of their own.
QString signInLocaleTag(PosLocale locale)
{
    return PosLocales::code(locale);
}

// Looks through the overlays open in the window and returns the first change-restaurant dialog
// found, or null when there is none. Callers poll it until the dialog appears, and also use the
// null to show that the dialog has closed.
ChangeRestaurantDialog *openDialog(QWidget *window)
{
    for (PosOverlay *overlay : PosOverlay::openIn(window)) {
        if (auto *dialog = overlay->findChild<ChangeRestaurantDialog *>())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so a row
// starts with a fixture of its own. The helpers below use QVERIFY, which on a failure returns from
// the helper alone: the calling test goes on, with the failure recorded.
class TestSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> f;

    // Activation: the code and password typed, then Enter.
    void activateWith(const QString &slug, const QString &password)
    {
        PosDeviceActivationScreen *screen = f->activation();
        QVERIFY(screen);
        signInType(screen->slugEdit(), slug);
        signInType(screen->passwordEdit(), password);
        // Enter in the password field submits the form as the button does, so callers need no
        // click. The helper does not wait for the answer; a caller has to poll for the page or the
        // error it expects.
        QTest::keyClick(screen->passwordEdit(), Qt::Key_Return);
    }

    void typeCredentials(const QString &loginId, const QString &password)
    {
        LoginScreen *screen = f->login();
        QVERIFY(screen);
        // The page can be up before its binding has been loaded. A sign-in request names the
        // restaurant by its slug, so the typing, and with it the submit that follows, waits until
        // the binding is there.
        QTRY_VERIFY(screen->binding().has_value());
        signInType(screen->loginIdEdit(), loginId);
        signInType(screen->passwordEdit(), password);
    }

private slots:
    // The server and its record of requests belong to the fixture. A test can therefore compare a
    // count with 0 or 1 directly, without subtracting what an earlier test sent.
    void init() { f = std::make_unique<AppFixture>(); }
    // The old fixture is destroyed here and not by the assignment in init, where the new one would
    // be built while the old one still lived.
    void cleanup() { f.reset(); }

    // A terminal that was never activated shows activation, with no way back and nothing sent.
    void freshProfileShowsActivation_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("en") << PosLocale::en;
        QTest::newRow("ar") << PosLocale::ar;
    }
    void freshProfileShowsActivation()
    {
        QFETCH(PosLocale, locale);
        f->start(locale);
        QTRY_VERIFY(f->activation());

        PosDeviceActivationScreen *screen = f->activation();
        QVERIFY(!screen->isReactivation());
        // A first activation has no page to return to, so the button does not exist at all, rather
        // than being hidden. The page opened from the login page does have one, which
        // reactivationBack clicks.
        QVERIFY(!screen->backButton());
        QCOMPARE(screen->slugEdit()->text(), QString());
        // The code field runs from left to right in Arabic too, while the application around it
        // follows the language. The two checks together keep the field from simply inheriting the
        // direction of the page.
        QCOMPARE(screen->slugEdit()->layoutDirection(), Qt::LeftToRight);
        const Qt::LayoutDirection direction = locale == PosLocale::ar ? Qt::RightToLeft : Qt::LeftToRight;
        QCOMPARE(QApplication::layoutDirection(), direction);
        QCOMPARE(f->window()->windowTitle(), PosLocaleController::instance().l10n().t(QStringLiteral("app.title")));
        // The layout may settle after the page has appeared, so the height is polled. The
        // rectangle taken next from the same button stands for the card's position and would mean
        // nothing before that.
        QTRY_VERIFY(screen->activateButton()->height() >= 46);
        // The language button stands at the card's end: right in English, left in Arabic.
        const QRect card(screen->activateButton()->mapTo(f->window(), QPoint()), screen->activateButton()->size());
        const int languageX = screen->languageButton()->mapTo(f->window(), QPoint()).x();
        QVERIFY(direction == Qt::LeftToRight ? languageX > card.center().x() : languageX < card.center().x());
        POS_VERIFY_PLAIN_TEXT(f->window());
        // Counts requests of whatever method and path: opening the page on a new terminal must not
        // contact the server at all.
        QCOMPARE(f->server.requestCount(), 0);
        f->shot(QStringLiteral("activation_") + signInLocaleTag(locale));
    }

    // Empty fields are refused on the spot; a wrong code or password shows the server's own words.
    void activationRefused()
    {
        f->start();
        QTRY_VERIFY(f->activation());
        PosDeviceActivationScreen *screen = f->activation();
        QTest::mouseClick(screen->activateButton(), Qt::LeftButton);
        // Compared without waiting, since the refusal of empty fields is made within the click
        // itself. The request count below confirms that the server was not asked.
        QCOMPARE(screen->errorText()->text(), QStringLiteral("Enter code and activation password"));
        QCOMPARE(f->requestsTo(QStringLiteral("POST"), AppFixture::activatePath).size(), 0);

        // A password with blanks around it goes out exactly as typed.
        activateWith(QStringLiteral("velmora-demo"), QStringLiteral(" wrong "));
        // The page has to be finished with the request as well as show an error. The earlier
        // refusal left a text in the same label, so the exact words are compared afterwards.
        QTRY_VERIFY(!screen->isBusy() && screen->errorText()->isVisible());
        QCOMPARE(screen->errorText()->text(), QStringLiteral("Invalid restaurant code or activation password."));
        const QList<standin::Request> sent = f->requestsTo(QStringLiteral("POST"), AppFixture::activatePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["activation_password"], standin::Json(" wrong "));
        // A refused activation must leave no binding behind, or the next start would open on the
        // login page for a restaurant whose password was never accepted.
        QVERIFY(!runTask(PosDeviceBinding::load()));
        QCOMPARE(screen->slugEdit()->text(), QStringLiteral("velmora-demo"));
        f->shot(QStringLiteral("activation_refused_en"));
    }

    // The restaurant of the answer decides: an id below 1 (or none at all) is no activation.
    void activationAnswer_data()
    {
        QTest::addColumn<standin::Json>("restaurant");
        // An id of 0 marks the rows in which the answer must be refused; their slug and name
        // columns are not looked at. In the other rows the three columns are what the stored
        // binding must hold.
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<QString>("storedSlug");
        QTest::addColumn<QString>("storedName");

        using J = standin::Json;
        // A null value stands for a missing restaurant: the test then erases the key from the
        // answer instead of sending null under it.
        QTest::newRow("no restaurant") << J() << qint64(0) << "" << "";
        QTest::newRow("restaurant not an object") << J("velmora") << qint64(0) << "" << "";
        QTest::newRow("no id") << J{{"slug", "velmora-demo"}, {"name", "X"}} << qint64(0) << "" << "";
        QTest::newRow("id 0") << J{{"id", 0}, {"slug", "velmora-demo"}} << qint64(0) << "" << "";
        // The id goes out as a number with a fraction part and is refused, although its value is
        // whole. The next row shows the contrast: the text "12" is accepted and stored as the
        // number 12.
        QTest::newRow("id 5.0") << J{{"id", 5.0}, {"slug", "velmora-demo"}} << qint64(0) << "" << "";
        // The blanks around the slug and the name are trimmed before they are stored: "
        // other-place " becomes "other-place" and " Other " becomes "Other".
        QTest::newRow("id as text") << J{{"id", "12"}, {"slug", " other-place "}, {"name", " Other "}} << qint64(12)
                                    << "other-place" << "Other";
        // Without a slug in the answer the typed code is stored instead. The test types "
        // velmora-demo " with blanks around it, so this row also shows that the code is trimmed. A
        // missing name has no such substitute and stays empty.
        QTest::newRow("no slug, no name") << J{{"id", 7}} << qint64(7) << "velmora-demo" << "";
    }
    void activationAnswer()
    {
        QFETCH(standin::Json, restaurant);
        QFETCH(qint64, storedId);
        QFETCH(QString, storedSlug);
        QFETCH(QString, storedName);

        f->server.decorate(QStringLiteral("POST"), AppFixture::activatePath, [restaurant](standin::Response r) {
            standin::Json body = standin::Json::parse(r.body.toStdString());
            if (restaurant.is_null())
                body.erase("restaurant");
            else
                body["restaurant"] = restaurant;
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        f->start();
        QTRY_VERIFY(f->activation());
        PosDeviceActivationScreen *screen = f->activation();
        activateWith(QStringLiteral(" velmora-demo "), QStringLiteral("activate-demo"));
        // In the refused rows the activation page must stay, as the same object, with nothing
        // stored. The early return matters: the checks after this block expect a login page and a
        // binding.
        if (storedId == 0) {
            QTRY_VERIFY(!screen->isBusy() && screen->errorText()->isVisible());
            QCOMPARE(screen->errorText()->text(), QStringLiteral("Invalid activation response"));
            QVERIFY(!runTask(PosDeviceBinding::load()));
            QCOMPARE(f->activation(), screen);
            return;
        }
        QTRY_VERIFY(f->login());
        const std::optional<PosDeviceBinding> binding = runTask(PosDeviceBinding::load());
        QVERIFY(binding);
        QCOMPARE(binding->restaurantId, storedId);
        QCOMPARE(binding->restaurantSlug, storedSlug);
        QCOMPARE(binding->restaurantName, storedName);
    }

    // A profile that does not take the binding: the page stays with the failure in words, nothing
    // is bound in this run or in the file, and once the profile takes it the same tap binds.
    void activationOnARefusingProfile()
    {
        f->start();
        QTRY_VERIFY(f->activation());
        PosDeviceActivationScreen *screen = f->activation();
        {
            // The file stays read-only for as long as this object lives. The end of the block
            // lifts that again, and the second tap below depends on it, so the object must not be
            // moved out of the block.
            const ReadOnlyFile locked(f->prefs.path());
            // Where the file cannot be made read-only the test is skipped, since the save would
            // succeed and there would be no failure to look at.
            if (!locked.active())
                QSKIP(qPrintable(locked.failure()));
            activateWith(QStringLiteral("velmora-demo"), QStringLiteral("activate-demo"));
            QTRY_VERIFY(!screen->isBusy() && screen->errorText()->isVisible());
            QCOMPARE(screen->errorText()->text(),
                     PosLocaleController::instance().l10n().t(QStringLiteral("binding.saveFailed")));
            QCOMPARE(f->activation(), screen);
            // Asks the running program, not the file: a binding kept in memory after a failed save
            // would make this run look activated while the next start would not be.
            QVERIFY(!runTask(PosDeviceBinding::load()));
        }
        // Reads the profile through a preferences object made just for this check, so the answer
        // comes from the file and not from what the running program may hold.
        QVERIFY(!PosPreferences(f->prefs.path()).contains(PosDeviceBinding::restaurantIdKey));
        // Nothing is typed again. The page has kept the code and the password through the failed
        // save, so one more tap is enough to activate.
        QTest::mouseClick(screen->activateButton(), Qt::LeftButton);
        QTRY_VERIFY(f->login());
        QCOMPARE(runTask(PosDeviceBinding::load())->restaurantId, f->restaurant.id());
    }

    // Activated for another restaurant, the terminal forgets the old restaurant's register (the
    // cashier tab then asks for one) and keeps this computer's receipt printer.
    void anotherRestaurantClearsTheRegister()
    {
        // The terminal starts out activated, with a register and a receipt printer already stored.
        // The checks at the end of the test depend on these: the register has to go and the
        // printer has to stay.
        f->bind();
        // Both the password check of the dialog and the activation after it post to this path, so
        // both get the answer with restaurant 99. What the dialog needs to know is whether the
        // password was accepted.
        f->server.decorate(QStringLiteral("POST"), AppFixture::activatePath, [](standin::Response r) {
            standin::Json body = standin::Json::parse(r.body.toStdString());
            body["restaurant"] = standin::Json{{"id", 99}, {"slug", "other-place"}, {"name", "Other place"}};
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        f->start();
        QTRY_VERIFY(f->login() && f->login()->binding());
        // The login page stays in the stack while activation lies over it. Seeing some login page
        // later would prove little, so this one is remembered and the test waits for a different
        // one.
        QPointer<QWidget> loginPage = f->currentPage();
        QTest::mouseClick(f->login()->changeRestaurantButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(f->window()));
        ChangeRestaurantDialog *dialog = openDialog(f->window());
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("activate-demo"));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(f->activation());
        PosDeviceActivationScreen *activation = f->activation();
        // The code is not typed, since this page opens with the bound one filled in. The answer's
        // restaurant, not that code, then decides what is stored: the slug becomes "other-place".
        signInType(activation->passwordEdit(), QStringLiteral("activate-demo"));
        QTest::mouseClick(activation->activateButton(), Qt::LeftButton);
        QTRY_VERIFY(f->login() && f->currentPage() != loginPage);
        const std::optional<PosDeviceBinding> binding = runTask(PosDeviceBinding::load());
        QVERIFY(binding);
        QCOMPARE(binding->restaurantId, qint64(99));
        QCOMPARE(binding->restaurantSlug, QStringLiteral("other-place"));
        QCOMPARE(binding->registerId, std::nullopt);
        QCOMPARE(binding->registerName, QString());
        QCOMPARE(binding->receiptPrinter, QStringLiteral("Front printer"));
    }

    // Activation stores the binding and a login page takes its place, showing the name (or the
    // slug) as plain text, with the way back to activation.
    void activationThenLogin()
    {
        // The last argument limits the fault to one request. The first activation is held until
        // the test releases it; a second one, sent by mistake, would get a normal answer and show
        // up in the count.
        f->server.setFault(QStringLiteral("POST"), AppFixture::activatePath, standin::Response::held(), 1);
        // The spy is made before the program starts, so a signal cannot slip by before anyone
        // listens.
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        f->start(PosLocale::ar);
        QTRY_VERIFY(f->activation());
        PosDeviceActivationScreen *activation = f->activation();
        // Enter twice sends one activation; the page is busy meanwhile.
        activateWith(QStringLiteral("velmora-demo"), QStringLiteral("activate-demo"));
        QTest::keyClick(activation->passwordEdit(), Qt::Key_Return);
        // The signal may have come while the keys were being handled. Waiting without looking at
        // the count would then wait for a second signal, which a correct page does not cause, and
        // fail.
        QVERIFY(held.count() == 1 || held.wait());
        QVERIFY(activation->isBusy() && !activation->activateButton()->isEnabled());
        f->shot(QStringLiteral("activation_busy_ar"));
        f->server.releaseHeld();
        QTRY_VERIFY(f->login());
        // Counted once the login page is up, so a request from the second Enter would have had
        // time to arrive. A count taken while the first was held could miss it.
        QCOMPARE(f->requestsTo(QStringLiteral("POST"), AppFixture::activatePath).size(), 1);
        LoginScreen *screen = f->login();
        QTRY_VERIFY(screen->binding().has_value());
        // The login page takes the place of the activation page and is not stacked on it, so a
        // single page remains and nothing leads back to a finished activation.
        QCOMPARE(f->pages()->count(), 1);
        const std::optional<PosDeviceBinding> binding = runTask(PosDeviceBinding::load());
        QVERIFY(binding);
        QCOMPARE(binding->restaurantId, f->restaurant.id());
        QCOMPARE(binding->restaurantSlug, QStringLiteral("velmora-demo"));
        QCOMPARE(screen->restaurantText()->text(), f->restaurant.name());
        QVERIFY(screen->changeRestaurantButton()->isVisible());
        // The change-restaurant button sits at the page's top-left corner in Arabic too.
        QVERIFY(screen->changeRestaurantButton()->mapTo(f->window(), QPoint()).x() < f->window()->width() / 4);
        POS_VERIFY_PLAIN_TEXT(f->window());
        f->shot(QStringLiteral("login_ar"));
    }

    // The login card shows the restaurant's name, or its code when the name is empty; markup in a
    // name is shown as written.
    void loginCardNamesTheRestaurant_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << QStringLiteral("مطعم فيلمورا") << QStringLiteral("مطعم فيلمورا");
        // With an empty name the card falls back to the code stored in the same binding, so the
        // cashier can still tell which restaurant the terminal belongs to.
        QTest::newRow("empty name") << QString() << QStringLiteral("velmora-demo");
        QTest::newRow("markup") << QStringLiteral("<b>Grill</b>") << QStringLiteral("<b>Grill</b>");
    }
    void loginCardNamesTheRestaurant()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        f->bind(name);
        f->start();
        QTRY_VERIFY(f->login() && f->login()->binding());
        QCOMPARE(f->login()->restaurantText()->text(), shown);
        // Compares nothing with the row's text but checks how the window's texts are set to be
        // shown. For the markup row this matters most: a label that interprets tags could hold the
        // right text and still display it as bold.
        POS_VERIFY_PLAIN_TEXT(f->window());
        if (name.isEmpty())
            f->shot(QStringLiteral("login_slug_en"));
    }

    // Validation failures are shown without a request; the server's refusal in its own words;
    // an unreachable server as the connection text. The fields keep what was typed.
    void loginFailures_data()
    {
        // Names how the server misbehaves: "reset" and "hang" are turned into faults in the test,
        // and an empty text leaves the server answering normally.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        // The number of login requests the server must have seen. A value of -1 stands for "at
        // least one", for the row in which the exact number is not under the program's control.
        QTest::addColumn<int>("requests");

        // Three blanks count as no login id, because the check looks at the trimmed text. The
        // field itself is not changed: the end of the test still expects the three blanks in it.
        QTest::newRow("blank login id") << "" << "   " << "owner-demo-pass" << "Email is required" << 0;
        QTest::newRow("empty password") << "" << "owner" << "" << "Password is required" << 0;
        QTest::newRow("wrong password") << "" << "owner" << "nope" << "These credentials do not match our records." << 1;
        // The network stack may resend a reset request of its own accord: at least one went out.
        QTest::newRow("connection reset") << "reset" << "owner" << "owner-demo-pass" << kConnectionError << -1;
        // Two requests are the first attempt and its one repetition. With the server silent both
        // run out, and the user sees the error after the second.
        QTest::newRow("server hangs") << "hang" << "owner" << "owner-demo-pass" << kConnectionError << 2;
    }
    void loginFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, loginId);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        QFETCH(int, requests);

        if (fault == QLatin1String("reset"))
            f->server.setFault(QStringLiteral("POST"), AppFixture::loginPath, standin::Response::reset());
        if (fault == QLatin1String("hang")) {
            f->server.setFault(QStringLiteral("POST"), AppFixture::loginPath, standin::Response::hang());
            // The first attempt waits out its ten seconds; the repetition is made short.
            connect(&f->server, &standin::Server::requestReceived, this, [] {
                // This runs when a request arrives, when the time limit of that attempt is already
                // running, so the shorter limit takes effect from the next attempt on. The
                // connection ends with the server that sends the signal and does not reach into
                // the following rows.
                if (const std::shared_ptr<PosApiClient> client = PosApiClient::lastBuilt())
                    client->setAttemptTimeout(std::chrono::milliseconds(300));
            });
        }
        f->bind();
        f->start();
        typeCredentials(loginId, password);
        LoginScreen *screen = f->login();
        QTest::keyClick(screen->passwordEdit(), Qt::Key_Return);
        // The limit has to cover the hanging row: ten seconds for the first attempt, 300 ms for
        // the repetition and whatever lies between them. The default of the macro, five seconds,
        // would give up during the first attempt.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy() && screen->errorText()->isVisible(), 30000);
        QCOMPARE(screen->errorText()->text(), shown);
        const int sent = f->requestsTo(QStringLiteral("POST"), AppFixture::loginPath).size();
        if (requests < 0)
            QVERIFY(sent >= 1);
        else
            QCOMPARE(sent, requests);
        QCOMPARE(screen->loginIdEdit()->text(), loginId);
        QCOMPARE(screen->passwordEdit()->text(), password);
        // The cast gives null when the current page is of another type, and the comparison then
        // fails. The check thus says that the sign-in page still stands and that a failed attempt
        // has led nowhere else.
        QCOMPARE(f->currentPage(), static_cast<QWidget *>(qobject_cast<PosAuthGate *>(f->currentPage())));
        if (fault.isEmpty() && requests == 1)
            f->shot(QStringLiteral("login_refused_en"));
    }

    // Enter twice starts one attempt; the login id goes out trimmed and the password as typed;
    // the signed-in page shows "Velmora" when the answer names no restaurant.
    void enterTwiceSignsInOnce()
    {
        // The restaurant is taken out of an otherwise successful answer. The shell then has no
        // name to show, which brings out the substitute checked at the end.
        f->server.decorate(QStringLiteral("POST"), AppFixture::loginPath, [](standin::Response r) {
            standin::Json body = standin::Json::parse(r.body.toStdString());
            body.erase("restaurant");
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        f->server.setFault(QStringLiteral("POST"), AppFixture::loginPath, standin::Response::held(), 1);
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        f->bind();
        f->start();
        // The blanks around the login id are typed on purpose: the request must carry "owner",
        // while the page keeps its own text. The password has none here and is compared letter for
        // letter.
        typeCredentials(QStringLiteral("  owner "), QStringLiteral("owner-demo-pass"));
        LoginScreen *screen = f->login();
        QTest::keyClick(screen->passwordEdit(), Qt::Key_Return);
        QTest::keyClick(screen->passwordEdit(), Qt::Key_Return);
        QVERIFY(held.count() == 1 || held.wait());
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->submitButton()->isEnabled());
        QVERIFY(screen->submitButton()->isBusy());
        f->shot(QStringLiteral("login_busy_en"));
        // A third try, this time by mouse on the disabled button. Together with the two Enters it
        // has to result in the single request counted below.
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        f->server.releaseHeld();

        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        // The list is read after the shell has appeared, so an extra request started by the second
        // Enter or the click would be counted too.
        const QList<standin::Request> sent = f->requestsTo(QStringLiteral("POST"), AppFixture::loginPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json()["login"], standin::Json("owner"));
        QCOMPARE(sent.first().json()["password"], standin::Json("owner-demo-pass"));
        QCOMPARE(sent.first().json()["restaurant_slug"], standin::Json("velmora-demo"));
        auto *shell = qobject_cast<PosShellScreen *>(f->currentPage());
        QCOMPARE(shell->restaurantName(), QStringLiteral("Velmora"));
        QCOMPARE(shell->permissions().displayName(), QStringLiteral("Layla Owner"));
        QCOMPARE(f->pages()->count(), 1);
    }

    // Failed attempts leave nothing behind: one sync worker for the process, and of all the
    // attempts' facades only the successful one lives on, as the current one, with its bundle.
    void failedAttemptsLeaveNothingBehind()
    {
        f->bind();
        f->start(PosLocale::en);
        // Taken before the first attempt. At the end the same pointer is expected, which shows
        // that neither the failed sign-ins nor the successful one put another worker in its place.
        PosSyncWorker *worker = PosApi::syncWorker();
        QVERIFY(worker);
        LoginScreen *screen = f->login();
        QTRY_VERIFY(screen && screen->binding());

        // Each attempt's client is caught while its request is held, so while it surely lives.
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        // Weak pointers watch the clients without owning them. Shared ones would keep the clients
        // alive and the test would defeat its own check.
        QList<std::weak_ptr<PosApiClient>> failed;
        for (const QString &password : {QStringLiteral("nope"), QStringLiteral("still wrong")}) {
            f->server.setFault(QStringLiteral("POST"), AppFixture::loginPath, standin::Response::held(), 1);
            typeCredentials(QStringLiteral("owner"), password);
            QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
            // This counts requests held at the moment, so it is back to 0 after a release and
            // reaches 1 again in the second round. The spy adds up instead, which is why it stands
            // at 2 after the loop.
            QTRY_COMPARE(f->server.heldCount(), 1);
            failed.append(PosApiClient::lastBuilt());
            // Confirms that the caught client was alive during the attempt. Without this, a
            // pointer that was empty from the start would pass the later check for an expired one.
            QVERIFY(!failed.last().expired());
            f->server.releaseHeld();
            QTRY_VERIFY(!screen->isBusy() && screen->errorText()->isVisible());
        }
        QCOMPARE(held.count(), 2);
        typeCredentials(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        auto *shell = qobject_cast<PosShellScreen *>(f->currentPage());

        // Polled, as the last owner of a client may let go of it some time after the error is
        // shown.
        for (const std::weak_ptr<PosApiClient> &client : failed)
            QTRY_VERIFY(client.expired());
        QCOMPARE(PosApi::syncWorker(), worker);
        QCOMPARE(PosApi::current(), shell->repositories()->api);
        // The program's root has a facade of its own, in use before a sign-in. The session gets a
        // separate one with the token, and the root's must stay without it, so that nothing
        // outside the session can send as the user.
        QVERIFY(shell->repositories()->api != f->started.root->api());
        QVERIFY(shell->repositories()->api->client->hasToken());
        QVERIFY(!f->started.root->api()->client->hasToken());
        f->shot(QStringLiteral("signed_in_en"));
    }

    // The stand-in stops right after a cashier signs in: a table with lines sent to the kitchen is
    // still settled in cash, at the bill the server made with its taxes, and the cashier reads that
    // the settlement waits for the server. Once the server is back it arrives there once.
    void anOutageRightAfterSignInStillTakesCash()
    {
        // The cashier may print kitchen tickets, so the shell starts the print agent: a program
        // that ends at once stands for it here.
        PosPrintAgentLauncher::setOptions({QString(), QStringLiteral("/bin/true")});
        const auto restore = qScopeGuard([] { PosPrintAgentLauncher::setOptions({}); });
        constexpr qint64 table = 3;
        f->restaurant.seedTableOrder(table, 2, /*sentToKitchen=*/true);
        // The expected amount is taken from the server's own order, not worked out here. If the
        // order or its total were missing the value would be 0.0, and the next check would stop
        // the test.
        const double bill = f->restaurant.tableOrder(table).value("order", Json::object()).value("total", 0.0);
        QVERIFY(bill > 0);
        f->bind();
        f->start(PosLocale::en, QSize(1366, 768));
        typeCredentials(standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword);
        QTest::keyClick(f->login()->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        auto *shell = qobject_cast<PosShellScreen *>(f->currentPage());
        shell->goToCashierTable(table);
        TableOrderScreen *screen = nullptr;
        // The screen is looked up again on each poll, as it is created after the jump to the
        // table. The order must also be loaded with its lines before the outage starts, because it
        // could not be fetched afterwards.
        QTRY_VERIFY_WITH_TIMEOUT((screen = f->window()->findChild<TableOrderScreen *>()) && screen->isVisible()
                                     && !screen->controller()->loading() && screen->controller()->orderHasLines(),
                                 20000);
        QCOMPARE(screen->controller()->total(), bill);

        // From here on each request is cut off, whatever its path. Setting this earlier would
        // break the sign-in or the loading of the table, which are not what this test is about.
        f->server.setFaultForAll(standin::Response::reset());
        // Counts the settlements the server has applied. The test expects 0 during the outage, 1
        // after the first flush and still 1 after the second.
        auto settleChanges = [this] {
            int n = 0;
            for (const standin::AppliedChange &c : f->restaurant.changeLog())
                n += c.kind == QLatin1String("settle");
            return n;
        };
        // Waits up to 20 seconds for a visible frame with the given object name and for an enabled
        // button inside it, then clicks the button's centre. It reports a missing button by
        // returning false, so that the caller's own check names the step that failed.
        auto tapIn = [this](const QString &frame, const QString &button) {
            QAbstractButton *found = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    auto *holder = f->window()->findChild<QWidget *>(frame);
                    found = holder && holder->isVisible() ? holder->findChild<QAbstractButton *>(button) : nullptr;
                    // The button named "confirm" has a further condition: its "armed" property
                    // must be true. Being visible and enabled is not enough for it, so the wait
                    // goes on until it is armed.
                    return found && found->isVisible() && found->isEnabled()
                           && (button != QLatin1String("confirm") || found->property("armed").toBool());
                },
                20000);
            if (found)
                QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
            return found != nullptr;
        };
        auto *settle = screen->findChild<QAbstractButton *>(QStringLiteral("cart.settle"));
        QVERIFY(settle && settle->isVisible() && settle->isEnabled());
        QTest::mouseClick(settle, Qt::LeftButton, {}, settle->rect().center());
        // The dialogs come one after another: the way of paying, an option, the cash tender and
        // the final confirmation. A step opens the next one, so their order here cannot be
        // changed.
        QVERIFY2(tapIn(QStringLiteral("settleModeFrame"), QStringLiteral("settleTile0")), "no way to pay in cash");
        QVERIFY(tapIn(QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption0")));
        TableOrderCashTenderDialog *tender = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tender = f->window()->findChild<TableOrderCashTenderDialog *>(QStringLiteral("cashTender")))
                                     && tender->isVisible(),
                                 20000);
        // Confirmed as it opened, with no amount typed.
        QTest::mouseClick(tender->confirmButton(), Qt::LeftButton);
        QVERIFY(tapIn(QStringLiteral("settleConfirmFrame"), QStringLiteral("confirm")));
        // The table's screen closing is the sign that the settlement was accepted on this
        // terminal, although the server cannot be reached. The message is looked for in the window
        // after that.
        QTRY_VERIFY_WITH_TIMEOUT(!f->window()->findChild<TableOrderScreen *>(), 30000);
        const PosSnackBar *told = PosSnackBar::current(f->window());
        QVERIFY(told);
        QCOMPARE(told->text(), posL10n().t(QStringLiteral("order.settledDone")) + QLatin1Char('\n')
                                   + posL10n().t(QStringLiteral("order.settlementQueued")));
        // Guards the meaning of the message: the cashier was told that the settlement waits, so
        // the server must not have it yet.
        QCOMPARE(settleChanges(), 0);

        // The server is back. This process's sync worker was started by the first fixture of the
        // run and probes that one's address: a worker over the session's facade sends instead.
        f->server.clearFaults();
        const std::shared_ptr<PosApi> api = shell->repositories()->api;
        // Sends queued changes through the signed-in session's own services, and so to this
        // fixture's server with this session's token. The worker's function holds it by shared
        // pointer, which keeps it alive as long as the worker may call it.
        auto replayer = std::make_shared<PosMutationReplayer>(api->tables, api->kitchen);
        // Given the context of the session's own engine, the worker reads the queue in which the
        // settlement was stored. With another context it would find nothing to send.
        PosSyncWorker worker([replayer](PosMutationRecord record) { return replayer->replay(std::move(record)); },
                             [] { return true; }, api->engine->context());
        runTask(worker.flush());
        QTRY_COMPARE_WITH_TIMEOUT(settleChanges(), 1, 20000);
        // A settled table has no open order left on the server. This checks the effect of the
        // settlement, where the count above checks that it arrived.
        QVERIFY(f->restaurant.tableOrder(table).value("order", Json()).is_null());
        // A second flush must find the queue empty. If the sent record had stayed in it, the
        // settlement would go out again here.
        runTask(worker.flush());
        QCOMPARE(settleChanges(), 1);
    }

    // A 401 on a request of the session forgets it and returns to a new login page, alone on the
    // page stack; the stored rights are gone.
    void sessionExpiryReturnsToLogin()
    {
        f->bind();
        f->start(PosLocale::ar);
        typeCredentials(QStringLiteral("cashier"), QStringLiteral("cashier-demo-pass"));
        QTest::keyClick(f->login()->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        auto *shell = qobject_cast<PosShellScreen *>(f->currentPage());
        // The rights must be there before the expiry. Otherwise their absence at the end would
        // prove nothing.
        QVERIFY(f->secure->values.contains(PosPermissions::roleKey));
        POS_VERIFY_PLAIN_TEXT(f->window());
        f->shot(QStringLiteral("signed_in_ar"));

        // Shared ownership keeps the session's services alive after its shell is gone, so the test
        // can still ask the old client whether it has dropped its token.
        const std::shared_ptr<const PosRepositories> session = shell->repositories();
        f->server.setFault(QStringLiteral("GET"), QStringLiteral("/api/v1/pos/settings"),
                           standin::Response::json({{"message", "Unauthenticated."}}, 401));
        // The caller gets its error as well. The return to the login page happens besides that and
        // does not replace the failure of the request.
        QVERIFY(taskError(session->api->fetchPosSettings()));
        QTRY_VERIFY(f->login());
        QCOMPARE(f->pages()->count(), 1);
        QVERIFY(!session->api->client->hasToken());
        QVERIFY(!f->secure->values.contains(PosPermissions::roleKey));
    }

    // The online orders through two sign-ins: on the first the ring shows until the first answer;
    // after a sign-out the next session's tab asks with its own token and shows the orders, never
    // the last session's expiry.
    void onlineOrdersAcrossTwoSignIns()
    {
        const QString pendingPath = QStringLiteral("/api/v1/pos/orders/pending");
        f->bind();
        f->start(PosLocale::en, QSize(1024, 768));
        // Set before the sign-in, as the first request for the orders may leave as soon as the
        // shell exists. One request is held; later ones are answered normally.
        f->server.setFault(QStringLiteral("GET"), pendingPath, standin::Response::held(), 1);
        QSignalSpy held(&f->server, &standin::Server::requestHeld);
        typeCredentials(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        QTest::keyClick(f->login()->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        // The guarded pointer turns null when the shell is destroyed. After the sign-out the test
        // waits for that, so the first session cannot still be at work when the second begins.
        QPointer<PosShellScreen> first = qobject_cast<PosShellScreen *>(f->currentPage());
        first->goToAppOrders();
        auto *home = qobject_cast<PosHomeScreen *>(first->tabPage(PosShellTab::appOrders));
        QVERIFY(home);
        QVERIFY(held.count() == 1 || held.wait());
        QTRY_VERIFY(home->isVisible());
        // Until the first answer the tab must not show its list, since an empty list would read as
        // "no orders" when in fact nothing is known yet.
        QVERIFY(home->loadingView()->isVisible());
        QVERIFY(!home->list()->isVisible());
        f->server.releaseHeld();
        QTRY_VERIFY(home->list()->isVisible());
        QVERIFY(!home->errorView());


        QPushButton *logout = home->header()->findChild<QPushButton *>(QStringLiteral("logout"));
        QVERIFY(logout && logout->isVisible());
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_VERIFY(f->login());
        QTRY_VERIFY(!first);

        typeCredentials(QStringLiteral("owner"), QStringLiteral("owner-demo-pass"));
        QTest::keyClick(f->login()->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PosShellScreen *>(f->currentPage()));
        auto *second = qobject_cast<PosShellScreen *>(f->currentPage());
        second->goToAppOrders();
        home = qobject_cast<PosHomeScreen *>(second->tabPage(PosShellTab::appOrders));
        QVERIFY(home);
        QTRY_VERIFY(home->isVisible() && !home->controller()->loading());
        QVERIFY2(!home->errorView(), "the tab shows an error");
        QVERIFY(home->list()->isVisible());

        // The second session's shell must still be the current page. Had one of its requests been
        // answered with a 401, the program would have returned to the login page.
        QVERIFY(qobject_cast<PosShellScreen *>(f->currentPage()) == second);
        // The list covers both sessions. A request sent between them, after the token was dropped,
        // would lack the header and fail here.
        for (const standin::Request &request : f->requestsTo(QStringLiteral("GET"), pendingPath))
            QVERIFY(request.hasHeader("Authorization"));
    }

    // Change restaurant: a blank password is refused without a request, a wrong one with the
    // server's text (the dialog stays); the right one opens activation with the bound code, and a
    // new activation returns to a login page with the new binding, register and printer kept.
    void changeRestaurant_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::newRow("en") << PosLocale::en;
        QTest::newRow("ar") << PosLocale::ar;
    }
    void changeRestaurant()
    {
        QFETCH(PosLocale, locale);
        const QString tag = signInLocaleTag(locale);
        f->bind();
        f->start(locale);
        QTRY_VERIFY(f->login() && f->login()->binding());
        LoginScreen *login = f->login();
        QPointer<QWidget> loginPage = f->currentPage();

        QTest::mouseClick(login->changeRestaurantButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(f->window()));
        ChangeRestaurantDialog *dialog = openDialog(f->window());
        QTRY_VERIFY(dialog->passwordEdit()->hasFocus());
        f->shot(QStringLiteral("change_restaurant_") + tag);

        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("   "));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        // The refusal of blanks comes without waiting and in the language of the row. The count
        // below shows that the server was not asked.
        QCOMPARE(dialog->errorLabel()->text(), PosLocaleController::instance().l10n().t(QStringLiteral("activation.unlockRequired")));
        QCOMPARE(f->requestsTo(QStringLiteral("POST"), AppFixture::activatePath).size(), 0);

        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("wrong"));
        // Set after the blank attempt, so it applies to the check of the wrong password. The
        // request is held to make the time of checking long enough to look at.
        f->server.setFault(QStringLiteral("POST"), AppFixture::activatePath, standin::Response::held(), 1);
        QTest::mouseClick(dialog->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(f->server.heldCount(), 1);
        // While the check runs the dialog can be neither cancelled nor edited, so the answer still
        // belongs to the password that was sent.
        QVERIFY(dialog->isChecking() && !dialog->cancelButton()->isEnabled() && !dialog->passwordEdit()->isEnabled());
        // The check's own facade goes with the check.
        const std::weak_ptr<PosApiClient> check = PosApiClient::lastBuilt();
        // The request is held, so its client has to be alive at this point. Only then does the
        // expired pointer further down show that the client was released.
        QVERIFY(!check.expired());
        f->server.releaseHeld();
        QTRY_VERIFY(!dialog->isChecking() && dialog->errorLabel()->isVisible());
        QTRY_VERIFY(check.expired());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Invalid restaurant code or activation password."));
        QCOMPARE(openDialog(f->window()), dialog);
        // The dialog grows to show the refusal whole, not behind its scroll bar.
        const QWidget *refusal = dialog->errorLabel();
        const QWidget *viewport = dialog->frame()->scrollArea()->viewport();
        // Two things must hold: the label is as tall as its wrapped text needs at its width, and
        // its rectangle, moved into the viewport's coordinates, lies wholly inside it. It is
        // polled because the dialog grows after the text has been set.
        QTRY_VERIFY(refusal->height() >= refusal->heightForWidth(refusal->width())
                    && viewport->rect().contains(QRect(refusal->mapTo(viewport, QPoint()), refusal->size())));
        f->shot(QStringLiteral("change_restaurant_refused_") + tag);

        // Blanks around the password are trimmed here.
        dialog->passwordEdit()->clear();
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral(" activate-demo "));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(f->activation());
        const QList<standin::Request> checks = f->requestsTo(QStringLiteral("POST"), AppFixture::activatePath);
        // The wrong password and the right one make two requests. The blank one is missing from
        // the count, as it was refused in the dialog.
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks.last().json()["activation_password"], standin::Json("activate-demo"));
        QVERIFY(!openDialog(f->window()));
        PosDeviceActivationScreen *activation = f->activation();
        QVERIFY(activation->isReactivation());
        QCOMPARE(activation->slugEdit()->text(), QStringLiteral("velmora-demo"));
        // The activation page lies over the login page, which is kept below it. That is what makes
        // the way back possible.
        QCOMPARE(f->pages()->count(), 2);
        f->shot(QStringLiteral("reactivation_") + tag);

        // The same restaurant under a new name: the binding changes, the register stays.
        f->server.decorate(QStringLiteral("POST"), AppFixture::activatePath, [](standin::Response r) {
            standin::Json body = standin::Json::parse(r.body.toStdString());
            body["restaurant"]["name"] = "Velmora Garden";
            r.body = QByteArray::fromStdString(body.dump());
            return r;
        });
        signInType(activation->passwordEdit(), QStringLiteral("activate-demo"));
        QTest::mouseClick(activation->activateButton(), Qt::LeftButton);
        // The old login page is still in the stack, so the test waits for a login page that is a
        // different object.
        QTRY_VERIFY(f->login() && f->currentPage() != loginPage);
        QCOMPARE(f->pages()->count(), 2);
        // The new login page has taken the place of the activation page and the first one still
        // lies at the bottom, so the count stays at 2. The check of its text further down depends
        // on that page being alive.
        QCOMPARE(f->pages()->pageAt(0), loginPage.data());
        const std::optional<PosDeviceBinding> binding = runTask(PosDeviceBinding::load());
        QCOMPARE(binding->restaurantName, QStringLiteral("Velmora Garden"));
        QCOMPARE(binding->registerId, std::optional<qint64>(2));
        QCOMPARE(binding->registerName, QStringLiteral("Front counter"));
        QCOMPARE(binding->receiptPrinter, QStringLiteral("Front printer"));
        QTRY_COMPARE(f->login()->restaurantText()->text(), QStringLiteral("Velmora Garden"));
        // The old page below shows the new binding too.
        QTRY_COMPARE(login->restaurantText()->text(), QStringLiteral("Velmora Garden"));
    }

    // Back from a reactivation returns to the login page, which still shows the old binding.
    void reactivationBack()
    {
        f->bind();
        f->start(PosLocale::ar);
        QTRY_VERIFY(f->login() && f->login()->binding());
        LoginScreen *login = f->login();
        QTest::mouseClick(login->changeRestaurantButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog(f->window()));
        ChangeRestaurantDialog *dialog = openDialog(f->window());
        QTest::keyClicks(dialog->passwordEdit(), QStringLiteral("activate-demo"));
        QTest::keyClick(dialog->passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(f->activation());
        QTest::mouseClick(f->activation()->backButton(), Qt::LeftButton);
        // The pointer is compared, not just the type: going back uncovers the same page, and no
        // new one is built.
        QTRY_COMPARE(f->login(), login);
        QCOMPARE(f->pages()->count(), 1);
        QCOMPARE(login->restaurantText()->text(), QStringLiteral("مطعم فيلمورا"));
    }

    // A secondary window of the process runs only the customer display: any other argument
    // string closes it again, and no second sign-in starts.
    void secondaryWindowNeverStartsASecondTerminal_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("display");
        QTest::newRow("customer display") << QStringLiteral("customer_display {\"left\":0}") << true;
        // The word stands in this string too, but not at its beginning. A search for it anywhere
        // in the arguments would wrongly open the display.
        QTest::newRow("anything else") << QStringLiteral("reports customer_display") << false;
    }
    void secondaryWindowNeverStartsASecondTerminal()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, display);
        f->bind();
        f->start();
        QTRY_VERIFY(f->login());
        // The guarded pointer becomes null once the controller is destroyed. For both rows that is
        // how the test sees the window close.
        QPointer<PosWindowController> controller = PosWindowController::openSecondary(arguments);
        QVERIFY(controller);
        QCOMPARE(controller->arguments(), arguments);
        // The display stays open until it is told to close, so the test sends that message itself.
        // The other window has to close without being asked, and both rows then meet in the same
        // wait.
        if (display) {
            QTRY_VERIFY(controller->window()->findChild<CustomerDisplayApp *>());
            QVERIFY(controller->window()->isVisible());
            PosWindowChannels::invokeWindow(controller->window(), QStringLiteral("window_close"));
        }
        QTRY_VERIFY(!controller);
        // Goes through the top-level windows of the process: apart from the main one, none may
        // contain a sign-in page.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(top == f->window() || !top->findChild<PosAuthGate *>());
        QVERIFY(f->login());
    }

    // The change-restaurant button keeps the page's top-left corner in both directions and stays
    // clear of the card's language button, on a desktop and on a phone.
    void changeRestaurantCornerClearOfTheCard_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en 1024x768") << PosLocale::en << QSize(1024, 768);
        QTest::newRow("ar 1024x768") << PosLocale::ar << QSize(1024, 768);
        QTest::newRow("en 480x800") << PosLocale::en << QSize(480, 800);
        QTest::newRow("ar 480x800") << PosLocale::ar << QSize(480, 800);
    }
    void changeRestaurantCornerClearOfTheCard()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        f->bind();
        f->start(locale, size);
        QTRY_VERIFY(f->login() && f->login()->binding());
        LoginScreen *login = f->login();
        QWidget *window = f->window();
        QTRY_VERIFY(login->changeRestaurantButton()->isVisible());
        const QRect change(login->changeRestaurantButton()->mapTo(window, QPoint()),
                           login->changeRestaurantButton()->size());
        const QRect language(login->languageButton()->mapTo(window, QPoint()), login->languageButton()->size());
        // The limits follow the size of the window: at 1024x768 the button must begin left of 256
        // and above 96, at 480x800 left of 120 and above 100. The same limits hold in Arabic, so
        // the button may not move to the other side.
        QVERIFY(change.left() < window->width() / 4);
        QVERIFY(change.top() < window->height() / 8);
        QVERIFY2(!change.intersects(language), "the corner button covers the language button");
        f->shot(QStringLiteral("login_corner_%1_%2x%3")
                    .arg(signInLocaleTag(locale))
                    .arg(size.width())
                    .arg(size.height()));
    }

    // A 1000-wide window renders text at 0.91 of its size, a 1280-wide one at full size; a
    // change of language flips the direction without rebuilding the page.
    void textScaleAndLanguage()
    {
        f->bind();
        f->start(PosLocale::en, QSize(1000, 760));
        QTRY_VERIFY(f->login() && f->login()->binding());
        QCOMPARE(PosTextScaler::current(), 0.91);
        // The base size of 14 pixels gives 14 * 0.91 = 12.74, rounded to 13. The scaled size has
        // to arrive in the application's font, not just in the scaler.
        QCOMPARE(QApplication::font().pixelSize(), qRound(14 * 0.91));
        LoginScreen *login = f->login();
        signInType(login->loginIdEdit(), QStringLiteral("owner"));
        f->shot(QStringLiteral("login_1000_en"));

        runTask(PosLocaleController::instance().setLocale(PosLocale::ar));
        // The same page object with the typed text in it shows that the language was changed in
        // place. A rebuilt page would lose what the user had entered.
        QCOMPARE(f->login(), login);
        QCOMPARE(login->loginIdEdit()->text(), QStringLiteral("owner"));
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(login->submitButton()->caption(), QStringLiteral("تسجيل الدخول"));
        QCOMPARE(QLocale().language(), QLocale::Arabic);
        // Qt's own texts (an editor's context menu) follow, from the translations built in.
        const QString copyArabic = QCoreApplication::translate("QLineEdit", "&Copy");
        // Makes sure that Arabic has a translation at all. If the English source text came back
        // here, the later comparison for Kurdish could pass without a translation being loaded.
        QVERIFY(copyArabic != QStringLiteral("&Copy"));
        // Persian in between has a text of its own. The Arabic text found afterwards for Kurdish
        // must therefore have been loaded again and cannot be left over from the first change.
        runTask(PosLocaleController::instance().setLocale(PosLocale::fa));
        QVERIFY(QCoreApplication::translate("QLineEdit", "&Copy") != copyArabic);
        runTask(PosLocaleController::instance().setLocale(PosLocale::ku));
        QCOMPARE(QLocale().language(), QLocale::Arabic); // the toolkit's texts are Arabic for Kurdish
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), copyArabic);
        QCOMPARE(login->submitButton()->caption(), QStringLiteral("چوونەژوورەوە"));
        f->shot(QStringLiteral("login_1000_ku"));

        runTask(PosLocaleController::instance().setLocale(PosLocale::en));
        // English gives the source text back, so the translations of the language before it have
        // been taken out.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
        runTask(PosLocaleController::instance().setLocale(PosLocale::ku));

        f->resize(QSize(1280, 900));
        // Compared right after the resize: the scale must follow the window's width at once, from
        // 0.91 at 1000 to 1.0 at 1280.
        QCOMPARE(PosTextScaler::current(), 1.0);
        f->resize(QSize(420, 800));
        f->shot(QStringLiteral("login_phone_ku"));
    }
};

POS_TEST(TestSignIn)
#include "test_sign_in.moc"
