#include "platform/keychain_secure_store.h"
#include "support/async_test.h"
#include "support/test_registry.h"

#include <QtTest>

// Runs against the Secret Service that scripts/test starts in a private D-Bus session. Each suite
// that uses it keeps its own service name, since suites run in parallel against one keyring.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("POS_SECRET_SERVICE"))
            QSKIP("No Secret Service in this environment; scripts/test starts one");
    }

    void writeReadRemove()
    {
        KeychainSecureStore store(QStringLiteral("velmora_pos_test"));
        const QString key = QStringLiteral("velmora_pos_permissions");
        runTask(store.write(key, QStringLiteral("[\"pos.tables\",\"pos.orders\"]")));
        QCOMPARE(runTask(store.read(key)), QStringLiteral("[\"pos.tables\",\"pos.orders\"]"));
        runTask(store.write(key, QStringLiteral("[]")));
        QCOMPARE(runTask(store.read(key)), QStringLiteral("[]"));
        runTask(store.remove(key));
        QVERIFY(!runTask(store.read(key)).has_value());
    }

    void removingAMissingKeyIsNotAnError()
    {
        KeychainSecureStore store(QStringLiteral("velmora_pos_test"));
        runTask(store.remove(QStringLiteral("never_written")));
        QVERIFY(!runTask(store.read(QStringLiteral("never_written"))).has_value());
    }
};

POS_TEST(TestKeychainSecureStore)
#include "test_keychain_secure_store.moc"
