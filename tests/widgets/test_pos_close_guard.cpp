#include "support/test_registry.h"
#include "widgets/pos_close_guard.h"
#include "widgets/widget_test_env.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A page that guards its window each time it is shown, as the print agent's page does.
class GuardingPage : public QWidget
{
public:
    using QWidget::QWidget;
    int closeRequests = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        PosCloseGuard::install(window(), [this] { ++closeRequests; });
    }
};

} // namespace

class TestPosCloseGuard : public QObject
{
    Q_OBJECT

private slots:
    // Guarded again while Qt walks the window's children to show them: the guard in place is
    // kept (deleting it there left the walk a freed child), and the newest handler is the one run.
    void guardedAgainWhileShown()
    {
        WidgetTestEnv env;
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        auto *page = new GuardingPage(window.get());
        column->addWidget(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QPointer<QObject> first = window->findChild<PosCloseGuard *>();
        QVERIFY(first);
        for (int i = 0; i < 3; ++i) {
            window->hide();
            window->show();
        }
        QCOMPARE(window->findChildren<PosCloseGuard *>().size(), 1);
        QCOMPARE(window->findChild<PosCloseGuard *>(), first.data());
        QVERIFY(!window->close());
        QCOMPARE(page->closeRequests, 1);
        QVERIFY(window->isVisible());
    }

    // Removed, the guard lets the window close at once, even before it is freed.
    void removedLetsTheWindowClose()
    {
        WidgetTestEnv env;
        auto window = std::make_unique<QWidget>();
        int requests = 0;
        PosCloseGuard::install(window.get(), [&requests] { ++requests; });
        window->show();
        QVERIFY(PosCloseGuard::isInstalled(window.get()));
        QPointer<QObject> guard = window->findChild<PosCloseGuard *>();
        PosCloseGuard::remove(window.get());
        QVERIFY(!PosCloseGuard::isInstalled(window.get()));
        QVERIFY(window->close());
        QCOMPARE(requests, 0);
        QTRY_VERIFY(!guard);
        // Installed again after a removal: one guard, which holds the window.
        window->show();
        PosCloseGuard::install(window.get(), [&requests] { ++requests; });
        QVERIFY(!window->close());
        QCOMPARE(requests, 1);
    }
};

POS_TEST(TestPosCloseGuard)
#include "test_pos_close_guard.moc"
