/*
 * Exercises the process-wide locale controller from first load to restart, and the page scopes
 * that follow it. A test loads the controller from a temporary preference store, changes the
 * language through it, then looks at the places the change must reach: the signal, the shared
 * translator, the request language and the stored key. Controller and request language are shared
 * by the whole process, so they are put back around each test. Calling instance() is allowed only
 * after load() has run.
 */
#include "core/pos_api_client.h"
#include "l10n_fixtures.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/temp_preferences.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

namespace {
// The tests seed and read the store under this key directly, so it must match the key the
// controller uses; otherwise the "kurdish" row would load Arabic and fail.
const QString kKey = QStringLiteral("pos_ui_locale");
} // namespace

class TestPosLocaleController : public QObject
{
    Q_OBJECT

private:
    // Set only between init() and cleanup(), so a language saved by one test cannot be what the
    // next one loads.
    std::unique_ptr<TempPreferences> m_prefs;

    // Waits for load() and refers to the shared controller, which the caller does not own. After
    // resetForTesting() a test has to call this again rather than keep the old reference.
    PosLocaleController &loaded() { return *runTask(PosLocaleController::load()); }

private slots:
    // Qt Test runs this before each test function and, for data-driven ones, before each row.
    void init()
    {
        PosLocaleController::resetForTesting();
        PosApiClient::setUiLang(QStringLiteral("ar"));
        m_prefs = std::make_unique<TempPreferences>();
    }

    // Runs after a failed test too. The controller is reset before the preferences go, so that it
    // does not outlive the store it was loaded from.
    void cleanup()
    {
        PosLocaleController::resetForTesting();
        m_prefs.reset();
        PosApiClient::setUiLang(QStringLiteral("ar"));
    }

    // Without a controller the two entry points differ: instance() throws, while posL10n() still
    // translates. This relies on init() having dropped any controller an earlier test loaded.
    void instanceBeforeLoadFails()
    {
        QVERIFY(!PosLocaleController::isLoaded());
        try {
            PosLocaleController::instance();
            QFAIL("instance() gave a controller before load()");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), s("PosLocaleController not initialized"));
        }
        // Before loading, texts come in Arabic.
        QCOMPARE(posL10n().t(s("common.cancel")), s("إلغاء"));
    }

    void loadsTheStoredLanguage_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QString>("lang");

        QTest::newRow("nothing stored") << std::optional<QString>() << PosLocale::ar << s("ar");
        QTest::newRow("kurdish") << std::optional<QString>(s("ku")) << PosLocale::ku << s("ku");
        // The stored code is matched without regard to case or surrounding blanks, so "  EN  "
        // loads English and the request language becomes the plain "en".
        QTest::newRow("capitals and blanks") << std::optional<QString>(s("  EN  ")) << PosLocale::en << s("en");
        QTest::newRow("persian") << std::optional<QString>(s("fa")) << PosLocale::fa << s("fa");
        // A code outside the five languages falls back to Arabic instead of failing the load.
        QTest::newRow("unknown code") << std::optional<QString>(s("fr")) << PosLocale::ar << s("ar");
        QTest::newRow("empty") << std::optional<QString>(s("")) << PosLocale::ar << s("ar");
    }

    void loadsTheStoredLanguage()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(PosLocale, locale);
        QFETCH(QString, lang);

        // Start from another request language, so that load() visibly sets it.
        PosApiClient::setUiLang(QStringLiteral("tr"));
        if (stored)
            m_prefs->prefs().setString(kKey, *stored);

        PosLocaleController &controller = loaded();
        QCOMPARE(controller.locale(), locale);
        QCOMPARE(controller.l10n().locale(), locale);
        QCOMPARE(PosApiClient::uiLang(), lang);
        // Addresses are compared, since an equal locale alone would not show that both calls reach
        // one object.
        QCOMPARE(&PosLocaleController::instance(), &controller);
        QCOMPARE(posL10n().locale(), locale);
        // Loading reads only: what was stored stays as it was.
        QCOMPARE(m_prefs->prefs().getString(kKey), stored);
    }

    void loadTwiceGivesTheSameController()
    {
        PosLocaleController &first = loaded();
        runTask(first.setLocale(PosLocale::tr));
        // Changes the store behind the controller's back. A second load() that read it again would
        // switch to Persian; the expected Turkish shows that the live controller is returned
        // untouched.
        m_prefs->prefs().setString(kKey, s("fa"));
        PosLocaleController &second = loaded();
        QCOMPARE(&second, &first);
        QCOMPARE(second.locale(), PosLocale::tr);
    }

    void changeIsAnnouncedThenSaved()
    {
        PosLocaleController &controller = loaded();
        QSignalSpy spy(&controller, &PosLocaleController::localeChanged);

        // Listeners run before the preference is written, and already see the new translator.
        std::optional<QString> storedWhenNotified = s("unset");
        QString textWhenNotified;
        QString langWhenNotified;
        connect(&controller, &PosLocaleController::localeChanged, this, [&](PosLocale) {
            storedWhenNotified = m_prefs->prefs().getString(kKey);
            textWhenNotified = posL10n().t(s("common.cancel"));
            langWhenNotified = PosApiClient::uiLang();
        });

        runTask(controller.setLocale(PosLocale::ku));

        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<PosLocale>(), PosLocale::ku);
        // The variable began as "unset", so an empty optional here proves both that the listener
        // ran and that the key was still absent at that moment.
        QCOMPARE(storedWhenNotified, std::optional<QString>());
        QCOMPARE(textWhenNotified, s("هەڵوەشاندنەوە"));
        QCOMPARE(langWhenNotified, s("ku"));
        // The task has finished by now, so the save that follows the signal must be visible in the
        // store.
        QCOMPARE(m_prefs->prefs().getString(kKey), std::optional<QString>(s("ku")));
        QCOMPARE(controller.locale(), PosLocale::ku);
        QCOMPARE(controller.textDirection(), Qt::RightToLeft);
        QCOMPARE(PosApiClient::uiLang(), s("ku"));

        runTask(controller.setLocale(PosLocale::en));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(controller.textDirection(), Qt::LeftToRight);
        QCOMPARE(m_prefs->prefs().getString(kKey), std::optional<QString>(s("en")));
        QCOMPARE(posL10n().t(s("common.cancel")), s("Cancel"));
    }

    void choosingTheCurrentLanguageDoesNothing()
    {
        PosLocaleController &controller = loaded();
        QSignalSpy spy(&controller, &PosLocaleController::localeChanged);

        // Arabic is already current because nothing was stored. The call must neither emit nor
        // write, so the key stays absent even though a language was chosen.
        runTask(controller.setLocale(PosLocale::ar));
        QCOMPARE(spy.count(), 0);
        QVERIFY(!m_prefs->prefs().contains(kKey));

        runTask(controller.setLocale(PosLocale::fa));
        // Removing the key makes a repeated write visible: the first Persian call saved it, and if
        // the second one saved again the key would be back. The signal count stays at the 1 from
        // the first call.
        m_prefs->prefs().remove(kKey);
        runTask(controller.setLocale(PosLocale::fa));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!m_prefs->prefs().contains(kKey));
    }

    // The stored choice is what the next start loads.
    void storedChoiceSurvivesARestart()
    {
        // Resetting the controller stands for a restart, while the temporary store lives on. The
        // request language goes back to "ar" so that the "tr" checked at the end can only come
        // from the new load.
        runTask(loaded().setLocale(PosLocale::tr));
        PosLocaleController::resetForTesting();
        PosApiClient::setUiLang(QStringLiteral("ar"));
        QCOMPARE(loaded().locale(), PosLocale::tr);
        QCOMPARE(PosApiClient::uiLang(), s("tr"));
    }

    // The next request after a change carries the new language.
    void nextRequestCarriesTheNewLanguage()
    {
        standin::Server server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("GET"), QStringLiteral("/api/v1/ping"),
                     [](const standin::Request &) { return standin::Response::json(standin::Json::object()); });
        // One client, made before the controller is loaded, sends all three requests. The language
        // therefore has to be looked up for each request; a value kept from creation would send
        // "ar" three times.
        auto client = PosApiClient::create(server.origin());
        PosGetOptions anonymous;
        anonymous.authenticate = false;

        PosLocaleController &controller = loaded();
        runTask(client->get(QStringLiteral("/api/v1/ping"), anonymous));
        runTask(controller.setLocale(PosLocale::fa));
        runTask(client->get(QStringLiteral("/api/v1/ping"), anonymous));
        runTask(controller.setLocale(PosLocale::en));
        runTask(client->get(QStringLiteral("/api/v1/ping"), anonymous));

        const auto requests = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/ping"));
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].queryValue(QStringLiteral("lang")), s("ar"));
        QCOMPARE(requests[1].queryValue(QStringLiteral("lang")), s("fa"));
        QCOMPARE(requests[2].queryValue(QStringLiteral("lang")), s("en"));
    }

    void scopeRetranslatesItsPage()
    {
        PosLocaleController &controller = loaded();
        QObject page;
        QObject child(&page);
        QObject grandChild(&child);
        QStringList seen;
        // The callback is not run on construction, or the Arabic text would come first in the
        // list. Of the three changes below the repeated English one is silent, which leaves "Save"
        // and "Kaydet".
        auto *scope = new PosLocaleScope(&page, [&](const PosL10n &l10n) { seen << l10n.t(s("common.save")); });

        // The search climbs through the parents: from the grandchild by way of the child to the
        // page, where the scope is attached.
        QCOMPARE(PosLocaleScope::find(&grandChild), scope);
        QCOMPARE(&PosLocaleScope::controllerOf(&grandChild), &controller);
        QCOMPARE(PosLocaleScope::of(&grandChild).locale(), PosLocale::ar);

        runTask(controller.setLocale(PosLocale::en));
        runTask(controller.setLocale(PosLocale::en));
        runTask(controller.setLocale(PosLocale::tr));
        QCOMPARE(seen, QStringList({s("Save"), s("Kaydet")}));
        QCOMPARE(PosLocaleScope::of(&child).locale(), PosLocale::tr);
        QCOMPARE(scope->l10n().locale(), PosLocale::tr);
    }

    // A page finds the nearest scope above it, not one inside a sibling page.
    void nearestScopeWins()
    {
        PosLocaleController &controller = loaded();
        QObject root;
        auto *outer = new PosLocaleScope(controller, &root);
        QObject sibling(&root);
        auto *inner = new PosLocaleScope(controller, &sibling);
        // Shares the root with the sibling that holds the inner scope. A search that went down
        // from the root through all descendants could return that one by mistake.
        QObject page(&root);
        QObject deep(&sibling);

        QCOMPARE(PosLocaleScope::find(&page), outer);
        QCOMPARE(PosLocaleScope::find(&deep), inner);
    }

    void pageWithoutScopeIsAnError()
    {
        // With the controller loaded, the exceptions below can only be due to the missing scope.
        // For the same page find() reports the absence as null, while the other two throw.
        loaded();
        QObject page;
        QCOMPARE(PosLocaleScope::find(&page), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PosLocaleScope::of(&page));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, PosLocaleScope::controllerOf(&page));
    }

    void scopeGoesWithItsPage()
    {
        PosLocaleController &controller = loaded();
        // Declared outside the block because the callback refers to it and the count is read after
        // the page is gone. Kurdish raises it to 1; a scope still listening at the Persian change
        // would make it 2.
        int calls = 0;
        {
            QObject page;
            new PosLocaleScope(&page, [&](const PosL10n &) { ++calls; });
            runTask(controller.setLocale(PosLocale::ku));
        }
        runTask(controller.setLocale(PosLocale::fa));
        QCOMPARE(calls, 1);
    }
};

POS_TEST(TestPosLocaleController)
#include "test_locale_controller.moc"
