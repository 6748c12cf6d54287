#include "core/pos_api_client.h"
#include "l10n/pos_locale.h"
#include "printing/print_test_support.h"
#include "receipt_layout_rig.h"
#include "support/async_test.h"
#include "support/cut_text_checks.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

QRect receiptShotBox(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint()), w->size());
}

bool receiptShotSave(const QImage &image, const QString &name)
{
    return image.save(QDir(PosScreenshots::directory()).filePath(name));
}

} // namespace

// The receipt layout section inside the settings screen, with its preview rendered, in English and
// Arabic at a desktop size (editor and preview side by side) and a small one (stacked), and in all
// five languages at 800x600, 1024x768 and 480x800: PNG files in the build tree for a person to look
// at, and the rendered sample pages themselves. Geometry checks only, and no caption cut.
// Registered by hand, under xvfb-run.
class TestReceiptLayoutScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        loadPrintFonts();
    }
    void cleanupTestCase() { m_env.reset(); }

    void shots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("paper");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")})
            for (const QSize &size : {QSize(1366, 768), QSize(600, 900)})
                for (int paper : {80, 210})
                    QTest::addRow("%s-%dx%d-%d", qPrintable(language), size.width(), size.height(), paper)
                        << language << size << paper;
        // Every language at the tills' small and common sizes and a phone's: Kurdish, Persian and
        // Turkish carry the longest captions.
        for (const PosLocale locale : PosLocales::all)
            for (const QSize &size : {QSize(800, 600), QSize(1024, 768), QSize(480, 800)})
                QTest::addRow("%s-%dx%d-80", qPrintable(PosLocales::code(locale)), size.width(), size.height())
                    << PosLocales::code(locale) << size << 80;
    }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, paper);
        const PosLocale locale = PosLocales::fromCode(language);
        const bool rightToLeft = PosLocales::isRightToLeft(locale);
        SettingsScreenRig rig;
        m_env->setLocale(locale);
        Json layout = ReceiptLayoutRig::restaurantLayout();
        layout["paper_mm"] = paper;
        layout["show_logo"] = true;
        rig.f.restaurant.updateSettings(Json{{"pos_receipt_layout", layout}});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), size, true);
        runTask(screen->selectNav(PosSettingsNav::receiptLayout));
        QTRY_VERIFY(screen->findChild<PosReceiptLayoutSection *>());
        PosReceiptLayoutSection *s = screen->findChild<PosReceiptLayoutSection *>();
        QTRY_VERIFY_WITH_TIMEOUT(!s->loading() && s->fontsReady(), 20000);
        QCOMPARE(s->previewLang(), language);
        QTRY_VERIFY_WITH_TIMEOUT(s->previewPane() && !s->previewPane()->rendering()
                                     && !s->previewPane()->pageViews().isEmpty(),
                                 20000);
        QVERIFY(!s->previewPane()->renderError());
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QString tag = QStringLiteral("%1-%2x%3-%4").arg(language).arg(size.width()).arg(size.height()).arg(paper);
        QVERIFY(receiptShotSave(window->grab().toImage(), QStringLiteral("receipt-layout-%1.png").arg(tag)));
        // The preview panel brought into view, as the owner scrolls to it.
        auto *scroll = s->findChild<QScrollArea *>();
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(s->previewBox(), 0, 0);
        PosScreenshots::settle();
        QVERIFY(receiptShotSave(window->grab().toImage(), QStringLiteral("receipt-layout-%1-preview.png").arg(tag)));
        // The footer with its two buttons, scrolled to the end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        PosScreenshots::settle();
        QVERIFY(receiptShotSave(window->grab().toImage(), QStringLiteral("receipt-layout-%1-footer.png").arg(tag)));
        QVERIFY(receiptShotSave(s->previewPane()->pages()->first().image,
                                QStringLiteral("receipt-sample-%1-%2.png").arg(language).arg(paper)));

        // No caption of the page is cut, the footer's included.
        const QStringList cut = PosCutText::cutCaptions(s);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);

        // Side by side from 640 of section width, the editor on the left in both languages.
        QWidget *editor = s->findChild<QWidget *>(QStringLiteral("editorColumn"));
        QWidget *panel = s->previewPanel();
        const bool side = editor->parentWidget()->width() >= 640;
        if (side) {
            QVERIFY(receiptShotBox(editor, window).right() < receiptShotBox(panel, window).left());
            QCOMPARE(s->previewBox()->height(), 480);
        } else {
            QVERIFY(receiptShotBox(editor, window).bottom() < receiptShotBox(panel, window).top());
            QCOMPARE(s->previewBox()->height(), paper == 210 ? 520 : 340);
        }
        // The page stands centred inside the grey box, never wider than it.
        const QRect box = receiptShotBox(s->previewBox(), window);
        const QRect page = receiptShotBox(s->previewBox()->pageArea(), window);
        QVERIFY(box.contains(page));
        QVERIFY(qAbs((page.left() - box.left()) - (box.right() - page.right())) <= 1);
        QCOMPARE(page.width(), PosReceiptLayoutSection::pageWidthFor(paper, s->previewBox()->width() - 20));
        QCOMPARE(s->previewPane()->pageViews().first()->width(), page.width());
        // Footer buttons 48 high, side by side in the reading order; in English and Arabic in equal
        // halves. Where a long caption does not fit beside the other, save stands above test print.
        QCOMPARE(s->saveButton()->height(), 48);
        QCOMPARE(s->testPrintButton()->height(), 48);
        const bool footerSide = s->saveButton()->y() == s->testPrintButton()->y();
        if (language == QLatin1String("en") || language == QLatin1String("ar")) {
            QVERIFY(footerSide);
            QVERIFY(qAbs(s->saveButton()->width() - s->testPrintButton()->width()) <= 1);
        }
        if (footerSide)
            QVERIFY(rightToLeft ? s->saveButton()->x() > s->testPrintButton()->x()
                                : s->saveButton()->x() < s->testPrintButton()->x());
        else
            QVERIFY(s->saveButton()->geometry().bottom() < s->testPrintButton()->y());
        // Every flag tile shows its label whole or cut to two lines, and is big enough to tap.
        for (PosFlagTile *tile : s->findChildren<PosFlagTile *>()) {
            QVERIFY(tile->height() >= 44);
            QVERIFY(tile->width() >= 100);
        }
        for (PosStyledButton *button : s->findChildren<PosStyledButton *>())
            if (button->isVisible())
                QVERIFY2(button->height() >= 44, qPrintable(button->text()));
    }
};

// Registered by hand in CMakeLists.txt (under xvfb-run), not by the suite's scan.
#define POS_RECEIPT_LAYOUT_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_RECEIPT_LAYOUT_SCREENSHOT_TEST(TestReceiptLayoutScreenshots)

#include "test_receipt_layout_screenshots.moc"
