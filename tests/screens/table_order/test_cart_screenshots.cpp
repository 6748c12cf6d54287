#include "screens/table_order/cart_line_icon_button.h"
#include "screens/table_order/item_note_picker_sheet.h"
#include "screens/table_order/line_qty_picker_dialog.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_cart_footer.h"
#include "screens/table_order/table_order_cart_panel.h"
#include "screens/table_order/void_line_dialog.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// A table whose cart shows every kind of line: sent and printed, sent with a part pending, free,
// noted, a weight line, with a discount and the service charge.
void seedCartScene(TableOrderScreenRig &rig)
{
    standin::Restaurant &r = rig.f.restaurant;
    const qint64 table = TableOrderScreenRig::tableId;
    const qint64 orderId = rig.f.openOrder(table, {{101, 2}, {102, 1}, {202, 3}, {103, 1.25}});
    r.dispatch(table, orderId, rig.f.owner());
    const Json items = rig.f.serverOrder(table)["items"];
    r.updateLine(table, items[0]["id"].get<qint64>(), 3, std::nullopt);
    r.updateLine(table, items[2]["id"].get<qint64>(), std::nullopt, QStringLiteral("بدون بصل، حار"));
    r.setLineHospitality(table, items[1]["id"].get<qint64>(), true, rig.f.owner());
    r.applyDiscount(table, QStringLiteral("fixed"), 5000, std::nullopt);
    r.updateOrder(table, std::nullopt, QStringLiteral("Window seat, birthday"), std::nullopt);
}

} // namespace

// The cart beside the menu, docked at the bottom and on a phone, and its three dialogs, in English
// and Arabic, as PNG files for a person to look at. Geometry only: nothing outside the window, the
// line controls at the reading end of their card, the quantity fields left to right.
class TestCartScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("scene");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1366, 768), QSize(700, 800), QSize(480, 800)})
                QTest::addRow("%s-%dx%d-cart", qPrintable(language), size.width(), size.height())
                    << language << size << QStringLiteral("cart");
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (const QString &scene : {QStringLiteral("qty"), QStringLiteral("void"), QStringLiteral("note")})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), qPrintable(scene))
                        << language << size << scene;
        }
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, scene);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        seedCartScene(rig);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        TableOrderScreen *screen = rig.open(how);
        auto *panel = rig.find<TableOrderCartPanel>(QStringLiteral("cartPanelContent"));
        QVERIFY(panel);
        QTRY_COMPARE(panel->lineList()->cards().size(), 4);
        QWidget *window = rig.window.get();
        CartLineCard *first = panel->lineList()->cards().first();
        if (scene == QLatin1String("qty"))
            first->qtyButton()->click();
        if (scene == QLatin1String("void"))
            first->deleteButton()->click();
        if (scene == QLatin1String("note"))
            first->noteButton()->click();
        QLineEdit *qtyField = nullptr;
        if (scene == QLatin1String("qty")) {
            QTRY_VERIFY(window->findChild<LineQtyPickerDialog *>());
            qtyField = window->findChild<LineQtyPickerDialog *>()->field();
        } else if (scene == QLatin1String("void")) {
            QTRY_VERIFY(window->findChild<VoidLineDialog *>());
            qtyField = window->findChild<VoidLineDialog *>()->qtyField();
        } else if (scene == QLatin1String("note")) {
            QTRY_VERIFY(window->findChild<ItemNotePickerSheet *>());
        }
        PosScreenshots::settle();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("cart-%1-%2-%3x%4.png")
                                               .arg(scene, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        if (qtyField) {
            QCOMPARE(qtyField->layoutDirection(), Qt::LeftToRight);
            return;
        }
        if (scene != QLatin1String("cart"))
            return;
        // The control row ends at the reading end of its card.
        const QRect card = PosScreenshots::boxIn(first, window);
        const QRect qty = PosScreenshots::boxIn(first->qtyButton(), window);
        const QRect del = PosScreenshots::boxIn(first->deleteButton(), window);
        if (arabic)
            QVERIFY2(del.left() - card.left() < 24 && del.right() < qty.left(), "controls at the left edge");
        else
            QVERIFY2(card.right() - del.right() < 24 && del.left() > qty.right(), "controls at the right edge");
        TableOrderCartFooter *footer = panel->footer();
        QVERIFY(footer->isVisible());
        QVERIFY(!footer->totalsShown().isEmpty());
        // The grand total row and the footer's last part lie inside the window.
        const QRect footerBox = PosScreenshots::boxIn(panel->footer()->parentWidget(), window);
        QVERIFY(footerBox.bottom() <= window->height());
        if (screen->body()->placement() == TableOrderBody::Placement::phone)
            QVERIFY(footer->buttonsShown().isEmpty());
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_CART_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_CART_SCREENSHOT_TEST(TestCartScreenshots)

#include "test_cart_screenshots.moc"
