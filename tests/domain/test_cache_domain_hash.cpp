#include "domain/services/pos_cache_domain_hash.h"
#include "support/test_registry.h"

#include <QtTest>

class TestCacheDomainHash : public QObject
{
    Q_OBJECT

private slots:
    void init() { PosCacheDomainHash::resetAll(); }

    // A test records as it compares: the same text again is no change, whoever recorded it; key
    // order counts; a forgotten domain reports a change even for the same value.
    void marksChangesPerDomain()
    {
        const Json ab{{"a", 1}, {"b", 2}};
        const Json ba{{"b", 2}, {"a", 1}};
        QVERIFY(PosCacheDomainHash::markChanged(QStringLiteral("x"), ab));
        QVERIFY(!PosCacheDomainHash::markChanged(QStringLiteral("x"), ab));
        QVERIFY(PosCacheDomainHash::markChanged(QStringLiteral("x"), ba));
        QVERIFY(PosCacheDomainHash::markChanged(QStringLiteral("y"), ba));

        PosCacheDomainHash::reset(QStringLiteral("x"));
        QVERIFY(PosCacheDomainHash::markChanged(QStringLiteral("x"), ba));
        QVERIFY(!PosCacheDomainHash::markChanged(QStringLiteral("y"), ba));
        PosCacheDomainHash::resetAll();
        QVERIFY(PosCacheDomainHash::markChanged(QStringLiteral("y"), ba));

        QCOMPARE(PosCacheDomainHash::floorSection(QStringLiteral("dine_in")), QStringLiteral("floor_plan_dine_in"));
    }
};

POS_TEST(TestCacheDomainHash)
#include "test_cache_domain_hash.moc"
