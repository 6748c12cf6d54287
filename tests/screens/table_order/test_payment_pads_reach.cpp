// The payment pads under a finger on the real screen: in every state the cash and two-currency
// dialogs pass through (as opened, after the first key, with a note under the change, with the
// other field active, after a refused continue), every key of the pad and every button lies wholly
// in sight without scrolling, nothing is drawn over it (a message included), and a tap at its
// centre is taken, and no caption is cut. At the tills' sizes and a phone's in English and Arabic,
// and at the terminal's tightest window in Kurdish, Persian and Turkish too.
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_toolbar_actions.h"
#include "screens/table_order/table_order_typed_amount.h"
#include "support/cut_text_checks.h"
#include "support/screenshot_checks.h"
#include "support/test_registry.h"
#include "table_order_screen_rig.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/widget_test_env.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

bool padTap(const TableOrderScreenRig &rig, const char *frame, const QString &child)
{
    if (!QTest::qWaitFor([&] {
            QWidget *w = rig.find<QWidget>(QString::fromLatin1(frame));
            return w && w->isVisible();
        }, 10000))
        return false;
    auto *button = rig.find<QWidget>(QString::fromLatin1(frame))->findChild<QAbstractButton *>(child);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

// Why a finger cannot take `control` as it stands (no scrolling first); empty when it can. Whole in
// the window and in the body's visible part, and every point a finger may land on (the centre and
// near the corners) hits the control, with no message painted over it.
QString padOutOfReach(QWidget *window, QScrollArea *body, QWidget *control)
{
    const QRect box = PosScreenshots::boxIn(control, window);
    const QString name = control->objectName().isEmpty()
                             ? (qobject_cast<QAbstractButton *>(control) ? qobject_cast<QAbstractButton *>(control)->text()
                                                                         : QString())
                             : control->objectName();
    const QString where = QStringLiteral("\"%1\" at %2,%3 %4x%5")
                              .arg(name)
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height());
    if (!window->rect().contains(box))
        return where + QStringLiteral(" sticks out of the window");
    if (body->viewport()->isAncestorOf(control)) {
        const QRect viewport = PosScreenshots::boxIn(body->viewport(), window);
        if (!viewport.contains(box))
            return where + QStringLiteral(" is cut by the dialog's body");
    }
    const QRect inner = box.adjusted(3, 3, -3, -3);
    for (const QPoint &p : {box.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        QWidget *hit = window->childAt(p);
        if (hit != control && !control->isAncestorOf(hit))
            return where + QStringLiteral(" is covered at %1,%2").arg(p.x()).arg(p.y());
    }
    // A message lets taps through, but covers what a cashier must see.
    if (PosSnackBar *bar = PosSnackBar::current(window); bar && PosScreenshots::boxIn(bar, window).intersects(box))
        return where + QStringLiteral(" lies under the message \"%1\"").arg(bar->text());
    return {};
}

} // namespace

class TestPaymentPadsReach : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

    struct State
    {
        QString name;
        std::function<void()> enter;
        // The text said in words in this state (a note or a refusal), if any.
        QString said;
    };

    // Checks every control of the dialog in each state, then taps each key of the pad in it.
    void walk(TableOrderScreenRig &rig, QWidget *frameWidget, PosNumericOnScreenKeyboard *pad,
              QList<QWidget *> controls, const QList<State> &states, const QString &prefix)
    {
        QWidget *window = rig.window.get();
        auto *frame = qobject_cast<PosDialogFrame *>(frameWidget);
        QVERIFY(frame);
        controls << frame->closeButton();
        QList<QAbstractButton *> keys;
        if (pad) {
            for (QPushButton *key : pad->keys())
                keys << key;
            keys << pad->backspaceKey();
        }
        for (QAbstractButton *key : std::as_const(keys))
            controls << key;
        QStringList misses;
        for (const State &state : states) {
            for (int k = -1; k < int(keys.size()); ++k) {
                state.enter();
                PosScreenshots::settle();
                if (k < 0) {
                    QVERIFY(window->grab().toImage().save(QDir(PosScreenshots::directory())
                                                              .filePath(prefix + QLatin1Char('-') + state.name + QStringLiteral(".png"))));
                    for (const QString &cut : PosCutText::cutCaptions(frame))
                        misses << state.name + QStringLiteral(": cut: ") + cut;
                    // The body fits: nothing to scroll to.
                    QScrollBar *bar = frame->scrollArea()->verticalScrollBar();
                    if (pad && bar->maximum() > 0)
                        misses << state.name + QStringLiteral(": the body scrolls by %1").arg(bar->maximum());
                    for (QWidget *control : std::as_const(controls))
                        if (control->isVisible())
                            if (const QString why = padOutOfReach(window, frame->scrollArea(), control); !why.isEmpty())
                                misses << state.name + QStringLiteral(": ") + why;
                    if (!state.said.isEmpty()) {
                        bool shown = false;
                        for (QLabel *label : frame->findChildren<QLabel *>())
                            shown = shown || (label->isVisible() && label->text() == state.said);
                        if (PosSnackBar *snack = PosSnackBar::current(window))
                            shown = shown || snack->text() == state.said;
                        if (!shown)
                            misses << state.name + QStringLiteral(": \"%1\" is not shown").arg(state.said);
                    }
                    continue;
                }
                // A finger on the key: taken once, with the key's text.
                QAbstractButton *key = keys.at(k);
                const bool backspace = key == pad->backspaceKey();
                QSignalSpy typed(pad, &PosNumericOnScreenKeyboard::keyPressed);
                QSignalSpy erased(pad, &PosNumericOnScreenKeyboard::backspacePressed);
                const QPoint centre = PosScreenshots::boxIn(key, window).center();
                QWidget *hit = window->childAt(centre);
                if (hit != key) {
                    misses << state.name + QStringLiteral(": a tap on \"%1\" lands on %2")
                                               .arg(backspace ? QStringLiteral("⌫") : key->text(),
                                                    hit ? QString::fromLatin1(hit->metaObject()->className()) : QStringLiteral("nothing"));
                    continue;
                }
                QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, centre));
                if (backspace ? erased.size() != 1 : (typed.size() != 1 || typed.first().first().toString() != key->text()))
                    misses << state.name + QStringLiteral(": the tap on \"%1\" was lost").arg(key->text());
            }
        }
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }

    void pads_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dual");
        // 800x560: the terminal's window on a screen of 800x600; 963x691 and 963x655 its window on a
        // screen of 1024x768 without and with a taskbar, 1120x691 on one of 1366x768, 1120x720 on
        // one of 1280x800.
        const auto add = [](const char *language, const QSize &size) {
            for (const bool dual : {false, true})
                QTest::addRow("%s-%dx%d-%s", language, size.width(), size.height(), dual ? "dual" : "cash")
                    << QString::fromLatin1(language) << size << dual;
        };
        for (const char *language : {"en", "ar"})
            for (const QSize &size : {QSize(800, 600), QSize(800, 560), QSize(1024, 768), QSize(480, 800), QSize(1366, 768),
                                      QSize(1280, 800), QSize(963, 691), QSize(963, 655), QSize(1120, 691), QSize(1120, 720)})
                add(language, size);
        // Kurdish, Persian and Turkish carry the longest captions: at the narrowest and lowest of the
        // terminal's windows, where the pad stands beside the fields as at the other three.
        for (const char *language : {"ku", "fa", "tr"})
            add(language, QSize(963, 655));
    }
    void pads()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, dual);
        const PosLocale locale = PosLocales::fromCode(language);
        m_env->setLocale(locale);
        TableOrderScreenRig rig;
        rig.seedOrder(3, true, 2);
        TableOrderScreenRig::Open how;
        how.size = size;
        how.locale = locale;
        TableOrderScreen *screen = rig.open(how);
        screen->runAction(TableOrderToolbarAction::settle);
        QVERIFY(padTap(rig, "settleModeFrame", QStringLiteral("settleTile0")));
        QVERIFY(padTap(rig, "settleOptionFrame", dual ? QStringLiteral("settleOption1") : QStringLiteral("settleOption0")));
        const QString prefix = QStringLiteral("pads-%1-%2-%3x%4").arg(dual ? QStringLiteral("dual") : QStringLiteral("cash"), language)
                                   .arg(size.width())
                                   .arg(size.height());
        const PosL10n &l10n = posL10n();
        if (!dual) {
            QTRY_VERIFY(rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender")));
            auto *tender = rig.find<TableOrderCashTenderDialog>(QStringLiteral("cashTender"));
            QTRY_VERIFY(tender->isVisible());
            const QString dueText = tender->field()->text();
            const double due = TableOrderTypedAmount::read(dueText).value_or(0);
            QVERIFY(due > 0);
            QLineEdit *field = tender->field();
            const auto typed = [field](const QString &text) {
                field->setText(text);
                field->end(false);
            };
            const QList<State> states = {
                {QStringLiteral("opened"), [=] { field->setText(dueText); field->selectAll(); }, {}},
                {QStringLiteral("first-key"), [=] { typed(QStringLiteral("1")); }, l10n.t(QStringLiteral("order.amountReceivedLow"))},
                {QStringLiteral("change-in-drawer"), [=] { typed(QString::number(qint64(due) + 100)); },
                 l10n.t(QStringLiteral("order.changeInDrawer"))},
                {QStringLiteral("refused-empty"), [=] { field->clear(); tender->submit(); },
                 l10n.t(QStringLiteral("order.enterAmountReceived"))},
                {QStringLiteral("refused-short"), [=] { typed(QStringLiteral("1")); tender->submit(); },
                 l10n.t(QStringLiteral("order.amountReceivedLow"))},
            };
            walk(rig, rig.find<QWidget>(QStringLiteral("cashTenderFrame")), tender->pad(),
                 {field, tender->cancelButton(), tender->confirmButton()}, states, prefix);
        } else {
            QTRY_VERIFY(rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency")));
            auto *pay = rig.find<TableOrderDualCurrencyPaymentDialog>(QStringLiteral("dualCurrency"));
            QTRY_VERIFY(pay->isVisible());
            QLineEdit *foreign = pay->foreignField();
            QLineEdit *received = pay->receivedField();
            const auto activate = [](QLineEdit *f) { QTest::mouseClick(f, Qt::LeftButton, {}, f->rect().center()); };
            const auto fresh = [=](const QString &amount) {
                activate(foreign);
                foreign->setText(amount);
                foreign->end(false);
            };
            const QList<State> states = {
                {QStringLiteral("opened"), [=] { fresh(QString()); }, {}},
                {QStringLiteral("first-key"), [=] { fresh(QStringLiteral("2")); }, {}},
                {QStringLiteral("received-active"), [=] { fresh(QStringLiteral("20")); activate(received); }, {}},
                {QStringLiteral("surplus"), [=] { fresh(QStringLiteral("42.1")); }, l10n.t(QStringLiteral("order.changeInDrawer"))},
                {QStringLiteral("short"), [=] {
                     fresh(QStringLiteral("1"));
                     activate(received);
                     received->setText(QStringLiteral("0"));
                 }, pay->shortNote()->text()},
                {QStringLiteral("refused"), [=] { fresh(QString()); pay->submit(); },
                 l10n.t(QStringLiteral("order.enterForeignAmount"), {{QStringLiteral("label"), l10n.t(QStringLiteral("order.usd"))}})},
            };
            walk(rig, rig.find<QWidget>(QStringLiteral("dualCurrencyFrame")), pay->pad(),
                 {foreign, received, pay->cancelButton(), pay->confirmButton()}, states, prefix);
        }
        PosOverlay::closeAll(rig.window.get());
        QTRY_VERIFY(!screen->controller()->settling());
    }
};

POS_TEST(TestPaymentPadsReach)

#include "test_payment_pads_reach.moc"
