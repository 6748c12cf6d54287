/*
 * Checks how the terminal's settings behave once stored: the server origin, the restaurant and
 * register binding, and the session token. The tests write raw preference keys or call the save
 * functions, run each load through runTask, then compare both the loaded value and, where it
 * matters, what is left in the store. They share one preferences object that is replaced around
 * each test, so they don't depend on each other's order. The two _data slots feed rows to the
 * slots of the same name without the suffix.
 */
#include "core/build_config.h"
#include "core/pos_api_settings.h"
#include "core/pos_device_binding.h"
#include "core/pos_token_storage.h"
#include "support/async_test.h"
#include "support/memory_secure_store.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"

#include <QtTest>

// Where the terminal keeps its server origin, its restaurant and register, and the session token.
class TestTerminalBinding : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    // Runs before each test and each data row, so a key is absent until the test itself sets it.
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    // Destroys the old preferences before init() builds the next; assignment in init() alone would
    // construct the new object while the old one still exists.
    void cleanup() { m_prefs.reset(); }

    void originResolution_data()
    {
        // Expected values come from the build's macros, so the rows follow whichever origin is
        // configured.
        const QString def = QStringLiteral(POS_DEFAULT_API_ORIGIN);
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("resolved");
        // The slash here is followed by a blank, so blanks have to be trimmed before the slash is
        // looked for.
        QTest::newRow("trailing slash and blank") << " http://10.0.0.5:8000/ " << "http://10.0.0.5:8000";
        QTest::newRow("only one slash dropped") << "http://pos.local//" << "http://pos.local/";
        QTest::newRow("case kept") << "HTTP://Pos.Local" << "HTTP://Pos.Local";
        QTest::newRow("vendor host") << "https://" POS_VENDOR_API_HOST "/v2" << def;
        // Upper-casing happens at run time, so this row needs a QString, not joined literals. The
        // host matches in any case, though "case kept" shows other origins are not lower-cased.
        QTest::newRow("vendor host upper case") << QString(QStringLiteral("https://") + QStringLiteral(POS_VENDOR_API_HOST).toUpper()) << def;
        // For the vendor site the scheme decides: http is replaced by the default, https is left
        // alone.
        QTest::newRow("vendor site over http") << "http://" POS_VENDOR_SITE_ORIGIN "/" << def;
        QTest::newRow("vendor site over https kept") << "https://" POS_VENDOR_SITE_ORIGIN << "https://" POS_VENDOR_SITE_ORIGIN;
        QTest::newRow("default with /public") << QString(def + QStringLiteral("/public")) << def;
        // An empty input stays empty here; falling back to the default is left to loadBaseUrl().
        QTest::newRow("empty") << "" << "";
    }

    void originResolution()
    {
        QFETCH(QString, input);
        QFETCH(QString, resolved);
        QCOMPARE(resolveApiBase(input), resolved);
    }

    // The clean-up is repeated on each load, so a reader of the raw key still sees the slash and
    // blank.
    void storedOriginIsNormalisedButNotWrittenBack()
    {
        m_prefs->prefs().setString(PosApiSettings::baseUrlKey, QStringLiteral("http://192.168.1.4:8080/ "));
        QCOMPARE(runTask(PosApiSettings::loadBaseUrl()), QStringLiteral("http://192.168.1.4:8080"));
        QCOMPARE(m_prefs->prefs().getString(PosApiSettings::baseUrlKey), QStringLiteral("http://192.168.1.4:8080/ "));
    }

    // Unlike a plain clean-up, replacing the origin also changes the stored value.
    void legacyOriginIsMigratedAndWrittenBack()
    {
        m_prefs->prefs().setString(PosApiSettings::baseUrlKey, QStringLiteral("http://" POS_VENDOR_SITE_ORIGIN));
        QCOMPARE(runTask(PosApiSettings::loadBaseUrl()), defaultApiOrigin());
        QCOMPARE(m_prefs->prefs().getString(PosApiSettings::baseUrlKey), defaultApiOrigin());
    }

    void missingOrBlankOriginGivesTheDefaultAndWritesNothing()
    {
        QCOMPARE(runTask(PosApiSettings::loadBaseUrl()), defaultApiOrigin());
        // Checked before the key is first set, so its absence proves that loading did not create
        // it.
        QVERIFY(!m_prefs->prefs().contains(PosApiSettings::baseUrlKey));
        m_prefs->prefs().setString(PosApiSettings::baseUrlKey, QStringLiteral("   "));
        QCOMPARE(runTask(PosApiSettings::loadBaseUrl()), defaultApiOrigin());
        QCOMPARE(m_prefs->prefs().getString(PosApiSettings::baseUrlKey), QStringLiteral("   "));
    }

    void bindingLoad_data()
    {
        QTest::addColumn<qint64>("restaurantId");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<qint64>("registerId"); // -1: not stored
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("hasRegister");
        QTest::newRow("blank slug") << qint64(12) << "   " << qint64(-1) << false << false;
        // A valid register, 3, does not make up for a restaurant id of 0.
        QTest::newRow("id zero") << qint64(0) << "shop" << qint64(3) << false << false;
        QTest::newRow("no register keys") << qint64(12) << "shop" << qint64(-1) << true << false;
        QTest::newRow("register zero") << qint64(12) << "shop" << qint64(0) << true << false;
        QTest::newRow("register set") << qint64(12) << " shop " << qint64(4) << true << true;
    }

    void bindingLoad()
    {
        QFETCH(qint64, restaurantId);
        QFETCH(QString, slug);
        QFETCH(qint64, registerId);
        QFETCH(bool, bound);
        QFETCH(bool, hasRegister);
        PosPreferences &p = m_prefs->prefs();
        p.setInt(PosDeviceBinding::restaurantIdKey, restaurantId);
        p.setString(PosDeviceBinding::restaurantSlugKey, slug);
        // Lets 0 through so that "register zero" tests a stored zero, which must load as no
        // register, just as a missing key does.
        if (registerId >= 0)
            p.setInt(PosDeviceBinding::registerIdKey, registerId);
        const auto b = runTask(PosDeviceBinding::load());
        QCOMPARE(b.has_value(), bound);
        // An unbound result has no fields to compare, and dereferencing the empty optional would
        // be undefined.
        if (!b)
            return;
        // The slug is trimmed on load as well: " shop " was stored raw and comes back as "shop".
        QCOMPARE(b->restaurantSlug, slug.trimmed());
        QCOMPARE(b->registerId.has_value(), hasRegister);
        if (!hasRegister) {
            QCOMPARE(b->registerName, QString());
            QCOMPARE(b->receiptPrinter, QString());
        }
    }

    // Re-activation for the same restaurant keeps its register; another restaurant clears it (it
    // was the old restaurant's) and keeps this computer's receipt printer.
    void bindingSavesTrimmedAndKeepsTheRegisterOfTheSameRestaurantOnly()
    {
        runTask(PosDeviceBinding::save(7, QStringLiteral(" Grill House "), QStringLiteral(" grill ")));
        runTask(PosDeviceBinding::saveRegister(QStringLiteral(" EPSON TM-T20 "), 3, QStringLiteral(" Front ")));
        // Same id 7 with a new name: the name changes to "Grill" while register 3 and "Front"
        // survive.
        runTask(PosDeviceBinding::save(7, QStringLiteral("Grill"), QStringLiteral("grill")));
        auto b = runTask(PosDeviceBinding::load());
        QVERIFY(b);
        QCOMPARE(b->restaurantName, QStringLiteral("Grill"));
        QCOMPARE(b->registerId, std::optional<qint64>(3));
        QCOMPARE(b->registerName, QStringLiteral("Front"));
        // Id 8 differs from 7, so the register id and name go.
        runTask(PosDeviceBinding::save(8, QStringLiteral("Cafe"), QStringLiteral("cafe")));
        b = runTask(PosDeviceBinding::load());
        QVERIFY(b);
        QCOMPARE(b->restaurantId, qint64(8));
        QCOMPARE(b->restaurantSlug, QStringLiteral("cafe"));
        QCOMPARE(b->registerId, std::nullopt);
        QCOMPARE(b->registerName, QString());
        QCOMPARE(b->receiptPrinter, QStringLiteral("EPSON TM-T20"));

        // The printer can be saved with no register set, as is the case since the switch to
        // restaurant 8.
        runTask(PosDeviceBinding::saveReceiptPrinter(QStringLiteral("  Kitchen 1 ")));
        QCOMPARE(runTask(PosDeviceBinding::load())->receiptPrinter, QStringLiteral("Kitchen 1"));

        // Names are read as stored; only writing trims them.
        m_prefs->prefs().setString(PosDeviceBinding::restaurantNameKey, QStringLiteral(" spaced "));
        QCOMPARE(runTask(PosDeviceBinding::load())->restaurantName, QStringLiteral(" spaced "));
    }

    void tokenIsTrimmedAndBlankMeansNone()
    {
        // Declared before the token storage, which is given its address, so it is destroyed after
        // it.
        MemorySecureStore secure;
        PosTokenStorage tokens(&secure, &m_prefs->prefs());
        QVERIFY(!runTask(tokens.getToken()).has_value());
        runTask(tokens.saveToken(QStringLiteral("  abc.def  ")));
        QCOMPARE(runTask(tokens.getToken()), QStringLiteral("abc.def"));
        runTask(tokens.saveToken(QStringLiteral("   ")));
        QVERIFY(!runTask(tokens.getToken()).has_value());
        // Puts a token back first; otherwise the nullopt save would have nothing to clear and the
        // check would prove nothing.
        runTask(tokens.saveToken(QStringLiteral("x")));
        runTask(tokens.saveToken(std::nullopt));
        QVERIFY(!runTask(tokens.getToken()).has_value());
    }

    void obsoleteStoredTokenIsRemovedFromBothStoresOnce()
    {
        MemorySecureStore secure;
        secure.values.insert(PosTokenStorage::legacyTokenKey, QStringLiteral("old-secure"));
        m_prefs->prefs().setString(PosTokenStorage::legacyTokenKey, QStringLiteral("old-prefs"));

        PosTokenStorage tokens(&secure, &m_prefs->prefs());
        QVERIFY(!runTask(tokens.getToken()).has_value()); // never read back
        QVERIFY(!secure.values.contains(PosTokenStorage::legacyTokenKey));
        QVERIFY(!m_prefs->prefs().contains(PosTokenStorage::legacyTokenKey));
        runTask(tokens.saveToken(QStringLiteral("t")));
        runTask(tokens.getToken());
        // One removal after two reads and a save: the clean-up is not repeated by later calls on
        // the same object.
        QCOMPARE(secure.removeCalls, 1);
    }

    void cleanUpFailuresAreIgnored()
    {
        MemorySecureStore secure;
        // With the secure store failing, the token must still come back and the preferences copy
        // must still be removed.
        secure.failAll = true;
        m_prefs->prefs().setString(PosTokenStorage::legacyTokenKey, QStringLiteral("old"));
        PosTokenStorage tokens(&secure, &m_prefs->prefs());
        runTask(tokens.saveToken(QStringLiteral("t")));
        QCOMPARE(runTask(tokens.getToken()), QStringLiteral("t"));
        QVERIFY(!m_prefs->prefs().contains(PosTokenStorage::legacyTokenKey));
    }

    // Two clients in one process never share a token.
    void eachStoreHoldsItsOwnToken()
    {
        // Both storages get the same two stores, so a token written to either store under a common
        // key would show up in b.
        MemorySecureStore secure;
        PosTokenStorage a(&secure, &m_prefs->prefs());
        PosTokenStorage b(&secure, &m_prefs->prefs());
        runTask(a.saveToken(QStringLiteral("A")));
        QVERIFY(!runTask(b.getToken()).has_value());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
POS_TEST(TestTerminalBinding)
#include "test_terminal_binding.moc"
