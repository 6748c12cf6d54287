#include "support/test_registry.h"

#include <QtTest>

class TestTablesOverviewOpening : public QObject
{
    Q_OBJECT
};

POS_TEST(TestTablesOverviewOpening)

#include "test_tables_overview_opening.moc"
