// A scroll bar is seen: where a dialog of the table-order screen has more than it shows (the
// transfer picker's tables, the receipt's choices on a short window), its bar's handle stands out
// from the dialog's white, so that the cashier knows there is more below.
#include "screens/table_order/table_order_toolbar_actions.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "theme/pos_color_role.h"
#include "widgets/pos_overlay.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

double barLuminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours (1 … 21).
double barContrast(const QColor &a, const QColor &b)
{
    const double la = barLuminance(a);
    const double lb = barLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestScrollBarsSeen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void handleStandsOut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("frame");
        for (const char *language : {"en", "ar"})
            for (const QSize &size : {QSize(800, 600), QSize(1024, 768)}) {
                QTest::addRow("%s-%dx%d-transfer", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size << int(TableOrderToolbarAction::transfer)
                    << QStringLiteral("transferFrame");
                QTest::addRow("%s-%dx%d-receipt", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size << int(TableOrderToolbarAction::print)
                    << QStringLiteral("receiptPrintFrame");
            }
    }
    void handleStandsOut()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, action);
        QFETCH(QString, frame);
        const bool arabic = language == QLatin1String("ar");
        m_env->setLocale(arabic ? PosLocale::ar : PosLocale::en);
        TableOrderScreenRig rig;
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        if (frame == QLatin1String("transferFrame")) {
            // Tables enough that the picker's list runs past its window, the delivery ones last.
            how.table = rig.f.restaurant.seedTransferFloorPlan();
            how.label = QStringLiteral("V1");
            rig.f.restaurant.seedTableOrder(how.table, 2);
        } else {
            rig.seedOrder(3, true, 2);
        }
        TableOrderScreen *screen = rig.open(how);
        screen->runAction(TableOrderToolbarAction(action));
        QTRY_VERIFY(rig.find<QWidget>(frame) && rig.find<QWidget>(frame)->isVisible());
        QWidget *dialog = rig.find<QWidget>(frame);
        // A list still loading shows no bar yet.
        QTest::qWait(0);
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        QVERIFY(window->grab().toImage().save(QDir(PosScreenshots::directory())
                                                  .filePath(QStringLiteral("scrollbar-%1-%2-%3x%4.png")
                                                                .arg(frame, language)
                                                                .arg(size.width())
                                                                .arg(size.height()))));
        const QColor ground = posRoleColor(PosColorRole::surface);
        int bars = 0;
        for (QScrollBar *bar : dialog->findChildren<QScrollBar *>()) {
            if (!bar->isVisible() || bar->maximum() <= 0)
                continue;
            ++bars;
            // The handle: at least a finger's length of the bar, in a colour a cashier tells from the
            // white around it (3:1, as for any control's outline).
            const QImage image = bar->grab().toImage();
            int seen = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    seen += barContrast(image.pixelColor(x, y), ground) >= 3.0;
            const int least = 2 * 24;
            QVERIFY2(seen >= least, qPrintable(QStringLiteral("%1: %2 pixels of the handle seen").arg(bar->objectName()).arg(seen)));
        }
        // The picker's tables run past the dialog, and on the small till the receipt's choices.
        if (size == QSize(800, 600) || frame == QLatin1String("transferFrame"))
            QVERIFY2(bars > 0, "nothing to scroll");
        PosOverlay::closeAll(window);
    }
};

POS_TEST(TestScrollBarsSeen)

#include "test_scroll_bars_seen.moc"
