#include "support/test_registry.h"

#include <QtTest>

class TestShiftTablesSummary : public QObject
{
    Q_OBJECT
};

POS_TEST(TestShiftTablesSummary)

#include "test_shift_tables_summary.moc"
