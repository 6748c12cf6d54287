// The settlement's and the receipt print's dialogs rendered in English and Arabic at a desktop and a
// phone size, as PNG files for a person to look at. Geometry only: nothing outside the window, the
// frame's close button on the trailing side, the pad's keys left to right.
#include "screens/table_order/receipt_print_dialog.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "support/plain_text_check.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

bool settleShotWait(const TableOrderScreenRig &rig, const char *name)
{
    return QTest::qWaitFor([&] {
        QWidget *w = rig.find<QWidget>(QString::fromLatin1(name));
        return w && w->isVisible();
    }, 10000);
}

bool settleShotTap(const TableOrderScreenRig &rig, const char *frame, const QString &child)
{
    if (!settleShotWait(rig, frame))
        return false;
    auto *b = rig.find<QWidget>(QString::fromLatin1(frame))->findChild<QAbstractButton *>(child);
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// The cashier never scrolls to reach the pad: no bar beside the body, and its "0" wholly in sight,
// inside the body's visible part and the window; keys large enough to tap, and full size wherever
// the window is tall enough.
void settlePadInSight(QWidget *window, QWidget *frame, PosNumericOnScreenKeyboard *pad, QSize size)
{
    auto *scroll = frame->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QVERIFY2(!scroll->verticalScrollBar()->isVisible(), qPrintable(frame->objectName()));
    QPushButton *zero = pad->keys().at(10);
    QCOMPARE(zero->text(), QStringLiteral("0"));
    const QRect zeroRect(zero->mapTo(window, QPoint()), zero->size());
    const QRect viewport(scroll->viewport()->mapTo(window, QPoint()), scroll->viewport()->size());
    QVERIFY2(viewport.contains(zeroRect), qPrintable(frame->objectName()));
    QVERIFY2(window->rect().contains(zeroRect), qPrintable(frame->objectName()));
    QVERIFY(zero->height() >= 40);
    if (size.height() >= 900)
        QCOMPARE(zero->height(), 52);
}

// 14,625 tapped on the pad into the cash field, or into the dinars after 35 in the foreign field.
void settlePadTyped(QWidget *window, QWidget *frame, PosNumericOnScreenKeyboard *pad, const QString &dialog,
                    const QString &language)
{
    const QList<QPushButton *> keys = pad->keys(); // 1 … 9, ".", "0"
    const auto tap = [&](QStringView digits) {
        for (const QChar c : digits)
            QTest::mouseClick(keys[c == u'0' ? 10 : c.digitValue() - 1], Qt::LeftButton);
    };
    QLineEdit *field = nullptr;
    if (auto *tender = frame->findChild<TableOrderCashTenderDialog *>()) {
        field = tender->field();
        field->selectAll();
    } else if (auto *dual = frame->findChild<TableOrderDualCurrencyPaymentDialog *>()) {
        dual->foreignField()->selectAll();
        tap(u"35");
        field = dual->receivedField();
        QTest::mouseClick(field, Qt::LeftButton);
    }
    QVERIFY(field);
    tap(u"14625");
    QCOMPARE(field->text(), QStringLiteral("14,625"));
    PosScreenshots::settle();
    QVERIFY(window->grab().toImage().save(QDir(PosScreenshots::directory())
                                              .filePath(QStringLiteral("settle-%1-pad-14625-%2.png")
                                                            .arg(dialog, language))));
}

} // namespace

class TestTableOrderSettleScreenshots : public QObject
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
        QTest::addColumn<QString>("dialog");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1366, 768), QSize(480, 800)})
                for (const char *dialog : {"mode", "debt", "currency", "tender", "dual", "confirm", "receipt"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), dialog)
                        << language << size << QString::fromLatin1(dialog);
            // The payment pads on the other common tills, short and tall.
            for (const QSize &size : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)})
                for (const char *dialog : {"tender", "dual"})
                    QTest::addRow("%s-%dx%d-%s", qPrintable(language), size.width(), size.height(), dialog)
                        << language << size << QString::fromLatin1(dialog);
        }
    }

    void shots()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(QString, dialog);
        const bool arabic = language == QLatin1String("ar");
        TableOrderScreenRig rig;
        rig.seedOrder(3, true, 2);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = arabic ? PosLocale::ar : PosLocale::en;
        TableOrderScreen *screen = rig.open(how);
        const char *frameName = "settleModeFrame";
        if (dialog == QLatin1String("receipt")) {
            screen->runAction(TableOrderToolbarAction::print);
            frameName = "receiptPrintFrame";
        } else {
            screen->runAction(TableOrderToolbarAction::settle);
            if (dialog != QLatin1String("mode")) {
                const bool debt = dialog == QLatin1String("debt") || dialog == QLatin1String("confirm");
                QVERIFY(settleShotTap(rig, "settleModeFrame", debt ? QStringLiteral("settleTile1") : QStringLiteral("settleTile0")));
                frameName = "settleOptionFrame";
                if (dialog == QLatin1String("confirm")) {
                    QVERIFY(settleShotTap(rig, "settleOptionFrame", QStringLiteral("settleOption0")));
                    frameName = "settleConfirmFrame";
                } else if (dialog == QLatin1String("tender")) {
                    QVERIFY(settleShotTap(rig, "settleOptionFrame", QStringLiteral("settleOption0")));
                    frameName = "cashTenderFrame";
                } else if (dialog == QLatin1String("dual")) {
                    QVERIFY(settleShotTap(rig, "settleOptionFrame", QStringLiteral("settleOption1")));
                    frameName = "dualCurrencyFrame";
                }
            }
        }
        QVERIFY(settleShotWait(rig, frameName));
        if (dialog == QLatin1String("dual")) {
            auto *dual = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
            QTest::keyClicks(dual->foreignField(), QStringLiteral("20"));
        }
        if (dialog == QLatin1String("tender")) {
            auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
            tender->field()->selectAll();
            QTest::keyClicks(tender->field(), QStringLiteral("100000"));
        }
        PosScreenshots::settle();
        QWidget *window = rig.window.get();
        const QImage image = window->grab().toImage();
        const QString file = QDir(PosScreenshots::directory())
                                 .filePath(QStringLiteral("settle-%1-%2-%3x%4.png")
                                               .arg(dialog, language)
                                               .arg(size.width())
                                               .arg(size.height()));
        QVERIFY(image.save(file));
        const QStringList outside = PosScreenshots::outside(window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
        POS_VERIFY_PLAIN_TEXT(window);

        QWidget *frame = rig.find<QWidget>(QString::fromLatin1(frameName));
        QVERIFY(frame->mapTo(window, QPoint()).x() >= 0);
        QVERIFY(frame->mapTo(window, QPoint(frame->width(), 0)).x() <= window->width());
        // The close button at the trailing side: right in English, left in Arabic.
        QToolButton *close = nullptr;
        for (QToolButton *b : frame->findChildren<QToolButton *>())
            if (b->isVisible())
                close = b;
        if (close) {
            const int middle = frame->mapTo(window, QPoint(frame->width() / 2, 0)).x();
            const int x = close->mapTo(window, close->rect().center()).x();
            QVERIFY2(arabic ? x < middle : x > middle, qPrintable(dialog));
        }
        // A body that fits the window does not scroll: no bar beside the fields.
        if (size.height() > 768 && dialog != QLatin1String("receipt")) {
            auto *scroll = frame->findChild<QScrollArea *>();
            QVERIFY2(scroll && !scroll->verticalScrollBar()->isVisible(), qPrintable(dialog));
        }
        // The change figure one size above the cash tender's, but on compact windows.
        if (dialog == QLatin1String("dual")) {
            auto *change = frame->findChild<QLabel *>(QStringLiteral("dualChangeValue"));
            QVERIFY(change);
            QCOMPARE(change->font().pixelSize(), 15);
        }
        // The pad only on larger windows, its keys left to right in both languages.
        auto *pad = frame->findChild<PosNumericOnScreenKeyboard *>();
        if (dialog == QLatin1String("tender") || dialog == QLatin1String("dual")) {
            QCOMPARE(pad != nullptr, size.width() >= 600);
            if (pad) {
                const QList<QPushButton *> keys = pad->keys();
                QVERIFY(keys[0]->mapTo(window, QPoint()).x() < keys[2]->mapTo(window, QPoint()).x());
                settlePadInSight(window, frame, pad, size);
                if (QTest::currentTestFailed())
                    return;
                if (dialog == QLatin1String("dual")) {
                    // The tallest state: a foreign surplus line under the pad and the note that
                    // the small change stays in the drawer.
                    auto *dual = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
                    dual->foreignField()->selectAll();
                    QTest::keyClicks(dual->foreignField(), QStringLiteral("42.1"));
                    PosScreenshots::settle();
                    QVERIFY(dual->surplusNote()->isVisible());
                    QVERIFY(frame->findChild<QLabel *>(QStringLiteral("dualWaivedNote"))->isVisible());
                    QVERIFY(window->grab().toImage().save(
                        QDir(PosScreenshots::directory())
                            .filePath(QStringLiteral("settle-dual-surplus-%1-%2x%3.png")
                                          .arg(language)
                                          .arg(size.width())
                                          .arg(size.height()))));
                    settlePadInSight(window, frame, pad, size);
                }
                // An amount tapped on the pad whose digits differ, grouped as it grows.
                if (size == QSize(1366, 768))
                    settlePadTyped(window, frame, pad, dialog, language);
            }
        }
    }
};

// Registered by hand, under xvfb-run.
#define POS_SETTLE_SCREENSHOT_TEST(Class) POS_TEST(Class)
POS_SETTLE_SCREENSHOT_TEST(TestTableOrderSettleScreenshots)
#include "test_settle_screenshots.moc"
