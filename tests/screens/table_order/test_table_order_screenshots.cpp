/*
 * Opens the real table order screen on a seeded order, takes its picture and measures where its
 * widgets landed. Both tests are data-driven: a row names a language and a window size, builds its
 * own rig, seeds, opens, checks which face came up, lets the screen settle, saves the PNG and only
 * then checks the layout. Boxes are compared in the coordinates of the window or of the scrolling
 * viewport, with left and right swapped for Arabic. The widget environment is shared by the rows,
 * and so is the remote editor hint, which outlives a rig.
 */
#include "application/table_remote_editor_hint.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_screen_toolbar.h"
#include "screens/table_order/table_order_toolbar.h"
#include "screens/table_order/table_soft_lock_banner.h"
#include "support/cut_text_checks.h"
#include "support/plain_text_check.h"
#include "support/reach_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QScrollArea>
#include <QtTest>

#include <memory>

// The screen's faces rendered in English and Arabic at a desktop and a phone size, as PNG files in
// the build tree for a person to look at. Geometry only: nothing sticks out of the window, the
// start strip stands at the leading side and the cart at the trailing one, and the action strip
// shows its last control. Registered by hand, under xvfb-run.
class TestTableOrderScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // Runs after each data row, also a failed one. The hint is a process-wide instance, so the
    // name set by a banner row would otherwise still stand when the next row opens its screen. The
    // key must be the one shots() sets.
    void cleanup() { TableRemoteEditorHint::instance().setRemoteEditor(QStringLiteral("3"), std::nullopt); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("face");
        // Two languages times three faces at 1366x768 and four at 480x800 make 14 rows.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (const QString &face : {QStringLiteral("ready"), QStringLiteral("error"), QStringLiteral("drawer"),
                                            QStringLiteral("banner")}) {
                    // The drawer is opened only in narrow windows: 480 keeps the row, 1366 skips
                    // it.
                    if (face == QLatin1String("drawer") && size.width() >= 600)
                        continue;
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), qPrintable(face))
                        << language << size << face;
                }
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, face);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        rig.seedOrder(6, true, 4);
        // After the seed and before the open, so that the order exists but the screen's own load
        // fails and brings up the error face.
        if (face == QLatin1String("error"))
            rig.f.takeServerDown();
        if (face == QLatin1String("banner"))
            TableRemoteEditorHint::instance().setRemoteEditor(QStringLiteral("3"), QStringLiteral("Omar Cashier"));
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        TableOrderScreen *screen = rig.open(how);
        // Checked before the drawer opens: the drawer and banner rows are the ready face with
        // something added, so only the error row expects another name.
        QCOMPARE(screen->face(), face == QLatin1String("error") ? QStringLiteral("error") : QStringLiteral("ready"));
        if (face == QLatin1String("drawer"))
            screen->openMenuDrawer();
        // Must follow the last change to the screen, so that the picture and the boxes measured
        // below show the same state.
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("table-order-%1-%2-%3x%4.png")
                                               .arg(face, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        // Saved ahead of the layout checks because a failing QVERIFY leaves the function, and a
        // row that fails is the one whose picture is wanted.
        QVERIFY(image.save(file));

        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);
        // The error face is done here; the toolbar, cart and strip checks below hold for the ready
        // face only.
        if (face == QLatin1String("error")) {
            auto *view = rig.find<PosAppErrorState>(QStringLiteral("loadErrorView"));
            QVERIFY(view && view->isVisible());
            QVERIFY(rig.find<QWidget>(QStringLiteral("errorBack"))->isVisible());
            return;
        }

        // The start strip at the leading side.
        QWidget *start = screen->toolbar()->startStrip();
        QVERIFY(start && start->isVisible());
        const QRect back = PosScreenshots::boxIn(screen->toolbar()->backButton(), window);
        // QRect::right() is the last column inside the box, so a button flush with a 480 wide
        // window ends at 479. Both directions allow one pixel of gap: 478 passes in Arabic, as a
        // left of 1 does in English.
        QVERIFY(arabic ? back.right() >= window->width() - 2 : back.left() <= 1);
        // The cart at the trailing side when menu and cart stand side by side.
        TableOrderBody *body = screen->body();
        if (body->placement() == TableOrderBody::Placement::sideBySide) {
            const QRect cart = PosScreenshots::boxIn(body->cartRegion(), window);
            const QRect menu = PosScreenshots::boxIn(body->menuRegion(), window);
            // Strict on both sides: the two regions may not share even one column of pixels.
            QVERIFY(arabic ? cart.right() < menu.left() : cart.left() > menu.right());
        }
        // The action strip shows its last control.
        QScrollArea *strip = screen->toolbar()->actionStrip();
        QWidget *last = screen->toolbar()->guests();
        QVERIFY(last->isVisible());
        // Mapped to the viewport, so the scroll position counts. isVisible() stays true for a
        // control that is scrolled out of sight, which is why the box must also lie inside the
        // viewport.
        const QRect lastBox(last->mapTo(strip->viewport(), QPoint()), last->size());
        QVERIFY2(strip->viewport()->rect().contains(lastBox),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5")
                                .arg(lastBox.x())
                                .arg(lastBox.y())
                                .arg(lastBox.width())
                                .arg(lastBox.height())
                                .arg(strip->viewport()->width())));
        if (face == QLatin1String("banner")) {
            QVERIFY(screen->banner()->isVisible());
            // The banner has to end above the toolbar's first row, not overlay it.
            QVERIFY(PosScreenshots::boxIn(screen->banner(), window).bottom()
                    < PosScreenshots::boxIn(screen->toolbar(), window).top());
        }
        if (face == QLatin1String("drawer")) {
            QVERIFY(screen->menuDrawerOpen());
            const QRect panel = PosScreenshots::boxIn(body->drawer()->panel(), window);
            // No slack here, unlike the back button: in the 480 wide window the panel must reach
            // column 479 in Arabic or start at column 0 in English.
            QVERIFY(arabic ? panel.right() >= window->width() - 1 : panel.left() == 0);
        }
    }

    // The toolbar in every language at the tills' real windows (a 1024x768 and an 800x600 screen
    // less the system's bars), a wide one and a phone: no caption cut or broken inside a word, and
    // every action in reach of a finger.
    void toolbarCaptions_data()
    {
        QTest::addColumn<PosLocale>("locale");
        QTest::addColumn<QSize>("size");
        // Taken from the list of all locales, so a language added there gets its five sizes
        // without a change here.
        for (PosLocale locale : PosLocales::all)
            for (const QSize &size : {QSize(963, 691), QSize(963, 655), QSize(800, 560), QSize(1120, 691), QSize(480, 800)})
                QTest::addRow("%s-%dx%d", qPrintable(PosLocales::code(locale)), size.width(), size.height())
                    << locale << size;
    }
    void toolbarCaptions()
    {
        QFETCH(PosLocale, locale);
        QFETCH(QSize, size);
        TableOrderScreenRig rig;
        rig.seedOrder(2, true, 4);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        QCOMPARE(screen->face(), QStringLiteral("ready"));
        PosScreenshots::settle();
        QWidget *toolbar = screen->toolbar();
        // No face in shots() is called "toolbar", so these names, such as
        // table-order-toolbar-ar-963x691.png, cannot overwrite its pictures.
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("table-order-toolbar-%1-%2x%3.png")
                                               .arg(PosLocales::code(locale))
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(toolbar->grab().toImage().save(file));
        const QStringList cut = PosCutText::cutCaptions(toolbar);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Joined so that one failure message names the offenders of both kinds. A cut caption
        // stops the row earlier, so reach is reported only once the captions fit.
        const QStringList unreachable = PosReach::unreachable(toolbar) + PosReach::withoutFingerScroll(toolbar);
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_TABLE_ORDER_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_TABLE_ORDER_SCREENSHOT_TEST(TestTableOrderScreenshots)

#include "test_table_order_screenshots.moc"
