// The demo's first evening through the program's own start-up: the demo restaurant with its
// printers on a private CUPS scheduler, a cashier who signs in, opens a table, adds a dish, sends
// it to the kitchen and settles in cash. The kitchen ticket and the receipt must come out of the
// demo's kitchen and receipt printers, with no print dialog, and read right.
#include "app_fixture.h"
#include "core/pos_device_binding.h"
#include "l10n/pos_locale_controller.h"
#include "printing/pdf_probe.h"
#include "printing/queue/pos_print_agent_launcher.h"
#include "screens/shell/pos_shell_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/table_order/menu/menu_browser_panel.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_toolbar_actions.h"
#include "screens/tables/floor_strip.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/tables_overview_screen.h"
#include "standin/demo_print_shop.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/app_order_card.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_overlay.h"
#include "screens/table_order/table_order_dialog_option.h"
#include "widgets/pos_styled_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kEveningWaitMs = 20000;
// A free table of the demo restaurant, the dish for the kitchen (named in the language it was
// ordered in) and its category.
const QString kEveningFloor = QStringLiteral("الصالة الرئيسية");
const QString kEveningTable = QStringLiteral("6");
const QString kEveningDish = QStringLiteral("Lamb kebab");
constexpr qint64 kKebab = 101;
constexpr qint64 kGrills = 1;

// The shown button of that name under the widget, or null.
QAbstractButton *eveningShownButton(QWidget *under, const QString &name)
{
    for (QAbstractButton *b : under->findChildren<QAbstractButton *>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

// The shown button of that name inside the shown frame of that name, once both are there.
QAbstractButton *eveningButtonIn(QWidget *window, const QString &frame, const QString &button)
{
    QAbstractButton *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            auto *f = window->findChild<QWidget *>(frame);
            found = f && f->isVisible() ? f->findChild<QAbstractButton *>(button) : nullptr;
            return found && found->isVisible() && found->isEnabled();
        },
        kEveningWaitMs);
    return found;
}

// The documents a printer filed so far, oldest first.
QStringList eveningPaper(const standin::DemoPrintShop &shop, const QString &printer)
{
    QDir folder(shop.printerFolder(printer));
    QStringList out;
    for (const QString &name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << folder.filePath(name);
    return out;
}

QString eveningReadPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return PdfProbe::normalized(PdfProbe::text(file.readAll()));
}

// Every text the window shows now: labels, buttons and the menu's tiles with their counts.
QStringList eveningShownTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            texts << label->text();
        } else if (auto *elided = qobject_cast<PosElidedLabel *>(w)) {
            texts << elided->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            texts << button->text();
        } else if (auto *grid = qobject_cast<MenuGridView *>(w)) {
            for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
                texts << grid->gridModel()->index(r).data().toString()
                      << grid->gridModel()->index(r).data(MenuGridModel::SubtitleRole).toString();
        }
    }
    return texts;
}

// The first text that holds one of the words, with the word; empty when none does.
QString eveningWrongWord(const QStringList &texts, const QStringList &words)
{
    for (const QString &text : texts)
        for (const QString &word : words)
            if (text.contains(word))
                return word + QStringLiteral(" in ") + text;
    return QString();
}

// Words that read wrong on a language's screens: Arabic words of ours on Turkish pages, the dinar
// written "IQD" on pages that write it "د.ع", the Persian class for an item and accounting for
// settling, a second Arabic word for delivery.
QStringList eveningWrongWords(PosLocale locale)
{
    switch (locale) {
    case PosLocale::tr:
        return {QStringLiteral("خدمة"), QStringLiteral("شخص"), QStringLiteral("شركة"), QStringLiteral("صنف"),
                QStringLiteral("د.ع")};
    case PosLocale::fa:
        return {QStringLiteral("کلاس"), QStringLiteral("حسابداری"), QStringLiteral("IQD")};
    default:
        // Delivery is the one word the tabs use, also for an online order's service.
        return {QStringLiteral("IQD"), QStringLiteral("دلفرى"), QStringLiteral("توصيل")};
    }
}

// The active accounts' types as the restaurant's server writes them: a person and a company.
QStringList eveningAccountTypes(PosLocale locale)
{
    if (locale == PosLocale::tr)
        return {QStringLiteral("Kişi"), QStringLiteral("Şirket")};
    if (locale == PosLocale::fa)
        return {QStringLiteral("شخص"), QStringLiteral("شرکت")};
    return {QStringLiteral("شخص"), QStringLiteral("شركة")};
}

// Switches the interface language with the table's screen open, as the language button does, and
// waits for the screen to have loaded the table and the menu again in the new language.
bool eveningSwitchLanguage(TableOrderScreen *screen, PosLocale locale)
{
    QSignalSpy loaded(screen->controller(), &TableOrderScreenController::loadEnded);
    runTask(PosLocaleController::instance().setLocale(locale));
    if (loaded.isEmpty() && !loaded.wait(kEveningWaitMs))
        return false;
    MenuBrowserPanel *menu = AppWalk::shown<MenuBrowserPanel>(screen);
    return menu && QTest::qWaitFor([menu] { return menu->categoryGrid()->isVisible(); }, kEveningWaitMs);
}

QString eveningCartButton(TableOrderToolbarAction action)
{
    return QStringLiteral("cart.") + TableOrderToolbarActions::name(action);
}

// True once every shown online order card shows its amount: a language change builds the cards'
// contents again, and a new content is only shown on the next turn of the event loop.
bool eveningCardsShown(QWidget *window)
{
    int cards = 0;
    for (AppOrderCard *card : window->findChildren<AppOrderCard *>()) {
        if (!card->isVisible())
            continue;
        ++cards;
        bool amount = false;
        for (QLabel *label : card->findChildren<QLabel *>(QStringLiteral("amount")))
            amount = amount || (label->isVisible() && !label->text().isEmpty());
        if (!amount)
            return false;
    }
    return cards > 0;
}

bool eveningPrintDialogShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QPrintDialog *>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

class TestDemoEvening : public QObject
{
    Q_OBJECT

    QByteArray m_savedServer;
    bool m_hadServer = false;

private slots:
    void initTestCase()
    {
        if (const QString missing = standin::DemoPrintShop::missingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (const QString missing = PdfProbe::missingTools(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
        m_savedServer = qgetenv("CUPS_SERVER");
        // Where the shell would start the print agent: a program that ends at once.
        PosPrintAgentLauncher::setOptions({QString(), QStringLiteral("/bin/true")});
    }
    void cleanupTestCase()
    {
        PosPrintAgentLauncher::setOptions({});
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_savedServer);
        else
            qunsetenv("CUPS_SERVER");
    }

    // One evening at one till, in three languages: the cashier works in Turkish, a colleague
    // reads the same table in Persian, the bill is settled in Arabic. Each screen is looked at for
    // the words that read wrong in its language.
    void cashierSettlesATable()
    {
        QTemporaryDir paper;
        standin::DemoPrintShop shop(paper.path());
        const QString failed = shop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        qputenv("CUPS_SERVER", shop.socketPath().toLocal8Bit());

        AppFixture f;
        f.restaurant.seedDemoActivity();
        f.restaurant.seedDemoPrinting();
        f.bind();
        runTask(PosDeviceBinding::saveRegister(standin::demo_printers::receipt, 1, QStringLiteral("R1")));
        f.start(PosLocale::tr, QSize(1366, 768));

        // Sign in as the cashier.
        QVERIFY(AppWalk::signIn(f, standin::Restaurant::kCashierLogin, standin::Restaurant::kCashierPassword, kEveningWaitMs));
        auto *shell = qobject_cast<PosShellScreen *>(f.currentPage());

        // Open table 6 of the main hall.
        TableOrderScreen *screen =
            AppWalk::openTable(f, kEveningFloor, kEveningTable, kEveningWaitMs, [&f] { f.shot(QStringLiteral("evening_tables_tr")); });
        QVERIFY(screen);

        // A kebab from the grills.
        MenuBrowserPanel *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = AppWalk::shown<MenuBrowserPanel>(screen)) && menu->categoryGrid()->isVisible()
                                     && menu->categoryGrid()->gridModel()->rowCount() > 0,
                                 kEveningWaitMs);
        QVERIFY(AppWalk::tapTile(menu->categoryGrid(), kGrills));
        QTRY_VERIFY_WITH_TIMEOUT(menu->itemGrid()->isVisible(), kEveningWaitMs);
        QVERIFY(AppWalk::tapTile(menu->itemGrid(), kKebab));
        // The line is on the server once the order has its number.
        QTRY_VERIFY_WITH_TIMEOUT(screen->controller()->orderId().has_value() && !screen->controller()->lineBusy(), kEveningWaitMs);

        // Sent: the kitchen ticket comes out of the kitchen printer.
        QAbstractButton *send = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((send = eveningShownButton(screen, eveningCartButton(TableOrderToolbarAction::sendKitchen)))
                                     && send->isEnabled(),
                                 kEveningWaitMs);
        AppWalk::tap(send);
        QTRY_COMPARE_WITH_TIMEOUT(eveningPaper(shop, standin::demo_printers::kitchen).size(), 1, kEveningWaitMs);
        const QString ticket = eveningReadPdf(eveningPaper(shop, standin::demo_printers::kitchen).first());
        QVERIFY2(ticket.contains(kEveningDish) && ticket.contains(QStringLiteral("المطبخ")), qPrintable(ticket));

        // The table, its settle dialog and the debt accounts, first in Turkish, then in Persian.
        for (PosLocale locale : {PosLocale::tr, PosLocale::fa}) {
            const QString tag = PosLocales::code(locale);
            const QStringList wrong = eveningWrongWords(locale);
            // The categories, whose tiles count their items.
            if (PosLocaleController::instance().locale() != locale) {
                QVERIFY(eveningSwitchLanguage(screen, locale));
            } else {
                QTest::mouseClick(menu->header(), Qt::LeftButton, {}, menu->header()->rect().center());
                QTRY_VERIFY_WITH_TIMEOUT(menu->categoryGrid()->isVisible(), kEveningWaitMs);
            }
            f.shot(QStringLiteral("evening_order_") + tag);
            QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());

            AppWalk::tap(eveningShownButton(screen, eveningCartButton(TableOrderToolbarAction::settle)));
            QAbstractButton *debt = eveningButtonIn(f.window(), QStringLiteral("settleModeFrame"), QStringLiteral("settleTile1"));
            QVERIFY(debt);
            f.shot(QStringLiteral("evening_settle_mode_") + tag);
            QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());
            AppWalk::tap(debt);
            QVERIFY(eveningButtonIn(f.window(), QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption0")));
            f.shot(QStringLiteral("evening_settle_debt_") + tag);
            // The account names are the restaurant's; their types are written in the page's language.
            QStringList types;
            for (auto *account : f.window()->findChild<QWidget *>(QStringLiteral("settleOptionFrame"))
                                     ->findChildren<TableOrderDialogOption *>())
                types << account->findChild<PosElidedLabel *>(QStringLiteral("subtitle"))->text();
            QCOMPARE(types, eveningAccountTypes(locale));
            PosOverlay::closeAll(f.window());
            QTRY_VERIFY_WITH_TIMEOUT(!screen->controller()->settling(), kEveningWaitMs);
        }

        // Settled in Arabic, in cash as due: the receipt comes out of the receipt printer, no dialog.
        const QStringList wrong = eveningWrongWords(PosLocale::ar);
        QVERIFY(eveningSwitchLanguage(screen, PosLocale::ar));
        QAbstractButton *settle = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settle = eveningShownButton(screen, eveningCartButton(TableOrderToolbarAction::settle)))
                                     && settle->isEnabled(),
                                 kEveningWaitMs);
        f.shot(QStringLiteral("evening_order_ar"));
        QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());
        AppWalk::tap(settle);
        QAbstractButton *cash = eveningButtonIn(f.window(), QStringLiteral("settleModeFrame"), QStringLiteral("settleTile0"));
        QVERIFY(cash);
        f.shot(QStringLiteral("evening_settle_mode_ar"));
        AppWalk::tap(cash);
        QAbstractButton *dinars = eveningButtonIn(f.window(), QStringLiteral("settleOptionFrame"), QStringLiteral("settleOption0"));
        QVERIFY(dinars);
        f.shot(QStringLiteral("evening_settle_currency_ar"));
        QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());
        AppWalk::tap(dinars);
        TableOrderCashTenderDialog *tender = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tender = f.window()->findChild<TableOrderCashTenderDialog *>(QStringLiteral("cashTender")))
                                     && tender->isVisible(),
                                 kEveningWaitMs);
        f.shot(QStringLiteral("evening_settle_tender_ar"));
        QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());
        AppWalk::tap(tender->confirmButton());
        QAbstractButton *confirm = eveningButtonIn(f.window(), QStringLiteral("settleConfirmFrame"), QStringLiteral("confirm"));
        QVERIFY(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(confirm->property("armed").toBool(), kEveningWaitMs);
        f.shot(QStringLiteral("evening_settle_confirm_ar"));
        QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), wrong), QString());
        AppWalk::tap(confirm);
        QTRY_COMPARE_WITH_TIMEOUT(eveningPaper(shop, standin::demo_printers::receipt).size(), 1, kEveningWaitMs);
        QVERIFY(!eveningPrintDialogShown());
        const QString receipt = eveningReadPdf(eveningPaper(shop, standin::demo_printers::receipt).first());
        QVERIFY2(receipt.contains(kEveningDish) && receipt.contains(QStringLiteral("ضريبة الخدمة"))
                     && receipt.contains(QStringLiteral("13,250")),
                 qPrintable(receipt));
        // Nothing else came out: one ticket, one receipt, nothing at the bar.
        QCOMPARE(eveningPaper(shop, standin::demo_printers::kitchen).size(), 1);
        QVERIFY(eveningPaper(shop, standin::demo_printers::bar).isEmpty());
        for (const QString &path : eveningPaper(shop, standin::demo_printers::kitchen)
                 + eveningPaper(shop, standin::demo_printers::receipt)) {
            QFile pdf(path);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            PdfProbe::renderPng(pdf.readAll(),
                                QStringLiteral("evening_") + QFileInfo(path).dir().dirName() + QLatin1Char('_') + QFileInfo(path).baseName());
        }

        // The guests' orders online, in each language.
        QTRY_VERIFY_WITH_TIMEOUT(!AppWalk::shown<TableOrderScreen>(f.window()), kEveningWaitMs);
        shell->choose(int(shell->tabs().indexOf(PosShellTab::appOrders)));
        for (PosLocale locale : {PosLocale::ar, PosLocale::fa, PosLocale::tr}) {
            runTask(PosLocaleController::instance().setLocale(locale));
            QTRY_VERIFY_WITH_TIMEOUT(eveningCardsShown(f.window()), kEveningWaitMs);
            f.shot(QStringLiteral("evening_online_orders_") + PosLocales::code(locale));
            QCOMPARE(eveningWrongWord(eveningShownTexts(f.window()), eveningWrongWords(locale)), QString());
        }
    }
};

POS_TEST(TestDemoEvening)
#include "test_demo_evening.moc"
