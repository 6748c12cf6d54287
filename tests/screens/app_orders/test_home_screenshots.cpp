#include "home_screen_rig.h"
#include "l10n/pos_locale_controller.h"
#include "screens/app_orders/app_order_reject_dialog.h"
#include "screens/app_orders/app_orders_list.h"
#include "screens/app_orders/app_orders_stats_row.h"
#include "screens/app_orders/pos_home_screen_controller.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "widgets/app_order_card.h"
#include "widgets/app_order_card_grid.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_shell_page_header.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <limits>
#include <memory>

// The online-orders tab waiting, in progress (one card expanded), with unreadable totals, empty
// and with the reject dialog, in English and Arabic at 1366x768 and 480x800, as PNG files in the
// build tree for a person to look at. Geometry only: nothing sticks out of the window, the columns
// follow the width, the header's title stands at the reading start and phone numbers read left to
// right. Registered by hand, under xvfb-run.
class TestHomeScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    static void check(QWidget *window)
    {
        PosScreenshots::settle();
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u',')));
    }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
    }

    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const bool arabic = language == QLatin1String("ar");
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        HomeScreenRig rig;
        // Waiting: the seeded two and a pickup with a long address.
        rig.place(QStringLiteral("pickup"), std::nullopt, 3, QStringLiteral("+964 770 555 0199"),
                  QStringLiteral("حي الجامعة، قرب جامع الرحمن، بناية 14 الطابق الثالث شقة 9"));
        // In progress: a delivery with notes and 13 lines, a dine-in order, one out for delivery.
        const qint64 busy = rig.place(QStringLiteral("delivery"), std::nullopt, 13, QStringLiteral("0770 555 0101"),
                                      QStringLiteral("Karrada, street 62, house 7"));
        rig.f.restaurant.setGuestNotes(busy, QStringLiteral("الباب الخلفي، اتصل عند الوصول. Please ring twice."));
        rig.acceptOnServer(busy, QStringLiteral("preparing"));
        rig.acceptOnServer(rig.place(QStringLiteral("dine_in"), 4, 2));
        rig.acceptOnServer(rig.place(QStringLiteral("delivery"), std::nullopt, 1), QStringLiteral("out_for_delivery"));
        rig.orders->stop();
        rig.orders->start(rig.bundle);
        const QString stem = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("app_orders_%1_%2x%3_").arg(language).arg(size.width()).arg(size.height()));
        PosHomeScreen *screen = rig.open(HomeScreenRig::owner(), size);
        QVERIFY(screen);
        QWidget *window = rig.window.get();
        check(window);
        QCOMPARE(screen->list()->grid()->columns(), size.width() >= 1100 ? 3 : 1);
        const QRect title = PosScreenshots::boxIn(screen->header()->titleLabel(), window);
        if (arabic)
            QVERIFY(title.center().x() > size.width() / 2);
        else
            QVERIFY(title.center().x() < size.width() / 2);
        // Phone numbers read left to right in Arabic too.
        const auto *phone = screen->list()->grid()->visibleCards().first()->findChild<PosElidedLabel *>(QStringLiteral("phone"));
        QVERIFY(phone);
        QVERIFY(phone->text().startsWith(QChar(0x2066)));
        QVERIFY(window->grab().save(stem + QStringLiteral("pending.png")));

        QTest::mouseClick(screen->list()->card(rig.orders->pending().first().id().value_or(0))->findChild<QPushButton *>(QStringLiteral("reject")),
                          Qt::LeftButton);
        QTRY_VERIFY(!PosOverlay::openIn(window).isEmpty());
        check(window);
        QVERIFY(window->grab().save(stem + QStringLiteral("reject.png")));
        PosOverlay::closeAll(window);
        QTRY_VERIFY(PosOverlay::openIn(window).isEmpty());

        QTest::mouseClick(screen->statsRow()->button(1), Qt::LeftButton);
        QTRY_VERIFY(screen->list()->card(busy));
        QTRY_COMPARE(screen->statsRow()->selectionPosition(), 1.0);
        screen->list()->card(busy)->setExpanded(true);
        check(window);
        QVERIFY(window->grab().save(stem + QStringLiteral("active_expanded.png")));

        // Waiting orders whose totals are no number: each card says so and keeps its buttons.
        rig.f.restaurant.setOnlineOrderFigures(standin::Restaurant::OnlineFigures::unreadableTotal);
        QTest::mouseClick(screen->statsRow()->button(0), Qt::LeftButton);
        rig.refresh();
        QTRY_COMPARE(screen->statsRow()->selectionPosition(), 0.0);
        QTRY_VERIFY(screen->list()->grid()->visibleCards().first()->findChild<QLabel *>(QStringLiteral("unreadable")));
        check(window);
        QVERIFY(window->grab().save(stem + QStringLiteral("unreadable.png")));
        rig.f.restaurant.setOnlineOrderFigures(standin::Restaurant::OnlineFigures::numbers);

        // A careless or hostile server: the largest amount and quantities a till holds are shown
        // whole (the amount under the number on a narrow card); totals and a price beyond them
        // say that the order cannot be read.
        const auto hostile = [](qint64 id, Json total, Json lineTotal, const char *currency) {
            return Json{{"id", id}, {"status", "pending"}, {"total", total}, {"currency", currency}, {"service_type", "delivery"},
                        {"phone", "0770 555 0123"},
                        {"items", Json::array({Json{{"qty", 9007199254740992.0}, {"name", "Tea"}, {"line_total", lineTotal}},
                                               Json{{"qty", 123456.789}, {"name", "Rice"}, {"line_total", 1500}},
                                               Json{{"qty", "\u0663"}, {"name", "خبز"}, {"line_total", 750}}})}};
        };
        const qint64 largest = std::numeric_limits<qint64>::max();
        rig.f.server.setFault(QStringLiteral("GET"), HomeScreenRig::pendingPath,
                              standin::Response::json(Json{{"orders", Json::array({hostile(largest, 1e15, 1e15, "IQD"),
                                                                                   hostile(5, 9.3e18, 1500, ""),
                                                                                   hostile(6, 1e30, 1500, "IQD"),
                                                                                   hostile(7, 3000, 1e300, "IQD"),
                                                                                   hostile(8, 1e300, 1500, "")})}}));
        rig.refresh();
        QTRY_VERIFY(screen->list()->card(largest));
        screen->list()->card(largest)->setExpanded(true);
        check(window);
        QStringList quantities;
        for (const QLabel *qty : screen->list()->card(largest)->findChildren<QLabel *>(QStringLiteral("itemQty")))
            quantities << qty->text();
        QCOMPARE(quantities, (QStringList{QStringLiteral("9007199254740992"), QStringLiteral("123456.789"), QStringLiteral("3")}));
        for (qint64 id : {5, 6, 7, 8})
            QVERIFY(screen->list()->card(id)->findChild<QLabel *>(QStringLiteral("unreadable")));
        QVERIFY(window->grab().save(stem + QStringLiteral("hostile_figures.png")));

        // An order id that is not whole (77.5) is no id: the list does not read (the page keeps the
        // list it had and says the refresh failed), and no card shows it as "#77".
        Json cut = hostile(77, 3000, 1500, "IQD");
        cut["id"] = 77.5;
        rig.f.server.setFault(QStringLiteral("GET"), HomeScreenRig::pendingPath,
                              standin::Response::json(Json{{"orders", Json::array({cut})}}));
        rig.refresh();
        QVERIFY(!screen->list() || !screen->list()->card(77));
        check(window);
        QVERIFY(window->grab().save(stem + QStringLiteral("non_whole_id.png")));
        rig.f.server.clearFaults();
        rig.refresh();

        for (const PosOrderSummaryEntity &order : rig.orders->pending())
            rig.f.restaurant.rejectOnlineOrder(order.id().value_or(0), QString());
        QTest::mouseClick(screen->statsRow()->button(0), Qt::LeftButton);
        rig.refresh();
        QVERIFY(screen->list()->emptyPanel());
        QTRY_COMPARE(screen->statsRow()->selectionPosition(), 0.0);
        check(window);
        QVERIFY(window->grab().save(stem + QStringLiteral("empty.png")));
    }
};

// Registered by hand above, under xvfb-run.
#define POS_HOME_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_HOME_SCREENSHOT_TEST(TestHomeScreenshots)

#include "test_home_screenshots.moc"
