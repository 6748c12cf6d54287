#include "support/test_registry.h"

#include <QtTest>

class TestTablesScreenshots : public QObject
{
    Q_OBJECT
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_TABLES_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_TABLES_SCREENSHOT_TEST(TestTablesScreenshots)

#include "test_tables_screenshots.moc"
