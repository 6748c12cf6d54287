#include "support/test_registry.h"

#include <QtTest>

class TestTablesOverviewActions : public QObject
{
    Q_OBJECT
};

POS_TEST(TestTablesOverviewActions)

#include "test_tables_overview_actions.moc"
