#include "core/pos_device_binding.h"
#include "screens/settings/pos_general_report_layout_card.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_layout_editor_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString printSectionsPath = QStringLiteral("/api/v1/pos/print-config");

Json printSectionsPatch(const SettingsScreenRig &rig)
{
    const QList<standin::Request> patches = rig.requestsTo(QStringLiteral("PATCH"), printSectionsPath);
    return patches.isEmpty() ? Json() : patches.last().json();
}

PosPrintStationsSection *printSectionsStations(SettingsScreenRig &rig)
{
    runTask(rig.screen->selectNav(PosSettingsNav::printStations));
    if (!QTest::qWaitFor([&rig] { return rig.screen->section<PosPrintStationsSection>() != nullptr; }))
        return nullptr;
    QTest::qWait(0);
    return rig.screen->section<PosPrintStationsSection>();
}

PosPrintStationCard *printSectionsCard(PosPrintStationsSection *section, const QString &key)
{
    for (PosPrintStationCard *card : section->cards())
        if (card->row()->key == key)
            return card;
    return nullptr;
}

} // namespace

// The print stations and print categories sections on the screen, against the stand-in.
class TestPrintSections : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    void init() { m_env->setLocale(PosLocale::en); }

    // The first visit shows a ring until the configuration is read; the footer then saves it.
    void firstVisitLoadsAndFooterSaves()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        QVERIFY(!screen->controller()->printLoaded());
        rig.forgetRequests();
        PosPrintStationsSection *section = printSectionsStations(rig);
        QVERIFY(section);
        QVERIFY(screen->controller()->printLoaded());
        QCOMPARE(rig.f.gets(printSectionsPath), 1);
        QVERIFY(screen->footer()->isVisible());
        QCOMPARE(screen->footer()->button()->text(), QStringLiteral("Save print setup"));
        PosPrintStationCard *kitchen = printSectionsCard(section, QStringLiteral("kitchen"));
        QVERIFY(kitchen);
        kitchen->nameEdit()->setFocus();
        kitchen->nameEdit()->selectAll();
        QTest::keyClicks(kitchen->nameEdit(), QStringLiteral("Hot line"));
        QTest::mouseClick(screen->footer()->button(), Qt::LeftButton);
        QTRY_VERIFY(!rig.requestsTo(QStringLiteral("PATCH"), printSectionsPath).isEmpty());
        QTRY_COMPARE(settingsSnackText(screen), QStringLiteral("Print settings saved"));
        QTRY_VERIFY(!screen->printStore()->saving());
        QCOMPARE(screen->printStore()->stationLabel(QStringLiteral("kitchen")), QStringLiteral("Hot line"));
        // A second visit reads nothing again.
        rig.forgetRequests();
        runTask(screen->selectNav(PosSettingsNav::shiftTax));
        printSectionsStations(rig);
        QCOMPARE(rig.f.gets(printSectionsPath), 0);
    }

    // The general report layout card sits on the stations page; its paper goes into the store and
    // out with the footer's save.
    void generalReportLayoutSavedWithTheStations()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        QVERIFY(section);
        PosGeneralReportLayoutCard *card = section->reportLayoutCard();
        QVERIFY(card);
        QCOMPARE(card->layoutValue().paperMm, screen->printStore()->generalReportLayout().paperMm);
        QTest::mouseClick(card->paperChips()->chip(210)->button(), Qt::LeftButton);
        QCOMPARE(screen->printStore()->generalReportLayout().paperMm, 210);
        QCOMPARE(card->layoutValue().paperMm, 210);
        QTest::mouseClick(screen->footer()->button(), Qt::LeftButton);
        QTRY_VERIFY(!rig.requestsTo(QStringLiteral("PATCH"), printSectionsPath).isEmpty());
        QCOMPARE(printSectionsPatch(rig)["general_report_layout"].value("paper_mm", 0), 210);
    }

    // A refused save shows its text and leaves every editor with what was typed.
    void refusedSaveKeepsTheEditors()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        QVERIFY(section);
        screen->printStore()->categoryById(1)->printStation = QStringLiteral("ghost");
        PosPrintStationCard *bar = printSectionsCard(section, QStringLiteral("bar"));
        bar->nameEdit()->setFocus();
        QTest::keyClicks(bar->nameEdit(), QStringLiteral(" 2"));
        runTask(screen->savePrint());
        QTRY_VERIFY(settingsSnackText(screen).contains(QStringLiteral("ghost")));
        QTest::qWait(0);
        QCOMPARE(screen->section<PosPrintStationsSection>(), section);
        QVERIFY(section->isVisible());
        QCOMPARE(printSectionsCard(section, QStringLiteral("bar")), bar);
        QVERIFY(bar->nameEdit()->text().endsWith(QStringLiteral(" 2")));
        QVERIFY(screen->footer()->button()->isEnabled());
    }

    // With one station there is no delete button; with two, deleting one leaves one without.
    void deleteButtonOnlyWithMoreThanOne()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        QCOMPARE(section->cards().size(), 3);
        QTest::mouseClick(printSectionsCard(section, QStringLiteral("cashier"))->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(section->cards().size(), 2);
        for (PosPrintStationCard *card : section->cards())
            QVERIFY(card->deleteButton()->isVisible());
        QTest::mouseClick(printSectionsCard(section, QStringLiteral("bar"))->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(section->cards().size(), 1);
        QVERIFY(!section->cards().first()->deleteButton()->isVisible());
        QCOMPARE(screen->printStore()->categoryById(3)->printStation, QStringLiteral("kitchen"));
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), printSectionsPath).isEmpty());
    }

    // The cashier card has no layout controls, whatever the flag; with the flag its printer is
    // the terminal's own, labelled so, with its note.
    void cashierCard_data()
    {
        QTest::addColumn<bool>("bound");
        QTest::newRow("register terminal") << true;
        QTest::newRow("no register") << false;
    }
    void cashierCard()
    {
        QFETCH(bool, bound);
        SettingsScreenRig rig;
        if (bound)
            rig.bindRegister(7);
        else
            rig.f.restaurant.setRegisters({});
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        QCOMPARE(screen->useLocalCashierPrinter(), bound);
        PosPrintStationCard *cashier = printSectionsCard(section, QStringLiteral("cashier"));
        QVERIFY(cashier);
        QVERIFY(!cashier->slider(QStringLiteral("fontSize")));
        QVERIFY(!cashier->slider(QStringLiteral("marginTop")));
        QCOMPARE(bool(cashier->findChild<QWidget *>(QStringLiteral("localNote"))), bound);
        QVERIFY(printSectionsCard(section, QStringLiteral("kitchen"))->slider(QStringLiteral("lineSpacing")));
        QCOMPARE(printSectionsCard(section, QStringLiteral("kitchen"))->slider(QStringLiteral("lineSpacing"))->minimum(), -12);
    }

    // One card per row below 720 of page width, two from 720.
    void cardsPerRow_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("719") << 719 << 1;
        QTest::newRow("720") << 720 << 2;
    }
    void cardsPerRow()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, columns);
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), QSize(1366, 900));
        PosPrintStationsSection *section = printSectionsStations(rig);
        QWidget *page = section->findChild<QWidget *>(QStringLiteral("stationCards"))->parentWidget();
        // The window grows until the page inside the scroll area is exactly as wide as wanted.
        for (int i = 0; i < 6 && page->width() != pageWidth; ++i) {
            rig.window->resize(rig.window->width() + (pageWidth - page->width()), rig.window->height());
            QTest::qWait(20);
        }
        QCOMPARE(page->width(), pageWidth);
        QTRY_COMPARE(section->columns(), columns);
        const auto cards = section->cards();
        QCOMPARE(cards.at(0)->y() == cards.at(1)->y(), columns == 2);
        // Whole cards: name, printer and the layout controls.
        QVERIFY(cards.at(0)->titleLabel()->isVisible());
        QVERIFY2(cards.at(0)->height() > 300, qPrintable(QString::number(cards.at(0)->height())));
        Q_UNUSED(screen);
    }

    // The add dialog refuses a blank name and keeps itself open; Kitchen 2 gives kitchen_2.
    void addDialog()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        QTest::mouseClick(section->addButton(), Qt::LeftButton);
        QTRY_COMPARE(PosOverlay::openIn(screen).size(), 1);
        auto *dialog = PosOverlay::openIn(screen).first()->findChild<PosPrintStationAddDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->nameEdit()->hasFocus());
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("   "));
        QTest::mouseClick(dialog->frame()->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        QCOMPARE(settingsSnackText(screen), QStringLiteral("Enter a station name"));
        QCOMPARE(PosOverlay::openIn(screen).size(), 1);
        dialog->nameEdit()->clear();
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("Kitchen 2"));
        QPointer<PosPrintStationAddDialog> gone(dialog);
        QTest::mouseClick(dialog->frame()->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        QTRY_COMPARE(section->cards().size(), 4);
        QTRY_VERIFY(!gone);
        const auto row = section->cards().last()->row();
        QCOMPARE(row->key, QStringLiteral("kitchen_2"));
        QCOMPARE(row->label->text(), QStringLiteral("Kitchen 2"));
        QCOMPARE(screen->printStore()->stations().last(), row);
    }

    // Typing a name retitles the card at once; the key chip never moves.
    void titleFollowsTypingKeyDoesNot()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosPrintStationsSection *section = printSectionsStations(rig);
        PosPrintStationCard *bar = printSectionsCard(section, QStringLiteral("bar"));
        bar->nameEdit()->setFocus();
        bar->nameEdit()->selectAll();
        QTest::keyClicks(bar->nameEdit(), QStringLiteral("Drinks"));
        QTRY_COMPARE(bar->titleLabel()->text(), QStringLiteral("Drinks"));
        QCOMPARE(bar->keyChip()->text(), QStringLiteral("bar"));
        QCOMPARE(bar->row()->key, QStringLiteral("bar"));
        // The field being typed in was never built again.
        QCOMPARE(printSectionsCard(section, QStringLiteral("bar")), bar);
        QVERIFY(bar->nameEdit()->hasFocus());
        QTest::keyClick(bar->nameEdit(), Qt::Key_Backspace);
        QTRY_COMPARE(bar->titleLabel()->text(), QStringLiteral("Drink"));
    }

    // The list of menu sections opens one; the open section's dropdowns write only on a choice;
    // an item routed to a station that no longer exists shows the inherit entry, stays customised
    // and keeps its station.
    void openSectionAndItemRouting()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::categories));
        QTRY_VERIFY(screen->section<PosPrintCategoriesListSection>());
        auto *list = screen->section<PosPrintCategoriesListSection>();
        QCOMPARE(list->cards().size(), 4);
        QVERIFY(!screen->footer()->isVisible());
        QTest::mouseClick(list->cards().at(3), Qt::LeftButton);
        QTRY_VERIFY(screen->section<PosPrintCategoryItemsSection>());
        auto *items = screen->section<PosPrintCategoryItemsSection>();
        QCOMPARE(items->categoryId(), 4);
        QTRY_VERIFY(screen->footer()->isVisible());
        QTRY_VERIFY(screen->openSectionTile() && screen->openSectionTile()->isVisible());
        // The other entries stay, the categories one no longer selected.
        QCOMPARE(screen->sidebarTiles().size(), 11);
        for (const auto &[nav, tile] : screen->sidebarTiles()) {
            QVERIFY(tile->isVisible());
            QVERIFY(!tile->isSelected());
        }
        QTRY_VERIFY(items->cardFor(401));
        PosPrintItemCard *kunafa = items->cardFor(401);
        QCOMPARE(kunafa->stationBox()->currentData().toString(), QStringLiteral("bar"));
        QCOMPARE(kunafa->chip()->text(), QStringLiteral("Custom"));
        // The station goes away elsewhere: the item shows the inherit entry, keeps its station.
        const auto barRow = kunafa->row();
        barRow->printStation = QStringLiteral("gone");
        items->refresh();
        QCOMPARE(kunafa->stationBox()->currentIndex(), 0);
        QVERIFY(kunafa->row()->isCustomised());
        // Moving through the entries writes nothing; choosing one does.
        kunafa->stationBox()->setCurrentIndex(1);
        QCOMPARE(barRow->printStation, QStringLiteral("gone"));
        const int kitchen = kunafa->stationBox()->findData(QStringLiteral("kitchen"));
        emit kunafa->stationBox()->activated(kitchen);
        QCOMPARE(barRow->printStation, QStringLiteral("kitchen"));
        emit kunafa->stationBox()->activated(0);
        QCOMPARE(barRow->printStation, std::nullopt);
        QTRY_COMPARE(kunafa->chip()->text(), QStringLiteral("Default"));
        // The header's back button returns to the list.
        auto *back = screen->pageHeader()->findChild<QToolButton *>(QStringLiteral("backToCategories"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(screen->section<PosPrintCategoriesListSection>());
        QVERIFY(!screen->openCategoryId());
    }

    // The search hides and shows the cards it already built; it never builds them again.
    void searchHidesWithoutRebuilding()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner());
        runTask(screen->selectNav(PosSettingsNav::categories));
        QTRY_VERIFY(screen->section<PosPrintCategoriesListSection>());
        // A Latin name, to search it in another case.
        screen->printStore()->itemsForCategory(2, QString()).at(1)->name = QStringLiteral("Falafel");
        screen->openCategory(2);
        QTRY_VERIFY(screen->section<PosPrintCategoryItemsSection>());
        auto *items = screen->section<PosPrintCategoryItemsSection>();
        QTRY_COMPARE(items->builtCards().size(), 3);
        const QList<PosPrintItemCard *> before = items->builtCards();
        // Matched inside the name, whatever the case.
        QTest::keyClicks(items->searchEdit(), QStringLiteral("ALAF"));
        QCOMPARE(items->shownCards().size(), 1);
        QCOMPARE(items->shownCards().first()->row()->id, 202);
        // The header counts what the search shows.
        const auto count = [items](const char *holder, int box) {
            QWidget *parent = items->findChild<QWidget *>(QLatin1String(holder));
            if (box >= 0)
                parent = static_cast<PosMetricsRow *>(parent)->boxes().at(box);
            return parent->findChild<QLabel *>(QStringLiteral("value"))->text();
        };
        QCOMPARE(count("summary", -1), QStringLiteral("1"));
        QCOMPARE(count("metrics", 0), QStringLiteral("1"));
        QVERIFY(items->findChild<QWidget *>(QStringLiteral("noItems")) == nullptr);
        items->searchEdit()->clear();
        items->setSearch(QStringLiteral("zzz"));
        QCOMPARE(items->shownCards().size(), 0);
        QVERIFY(items->findChild<QWidget *>(QStringLiteral("noItems")));
        items->setSearch(QString());
        QCOMPARE(items->shownCards().size(), 3);
        QCOMPARE(items->builtCards(), before);
        QCOMPARE(count("summary", -1), QStringLiteral("3"));
        QCOMPARE(count("metrics", 0), QStringLiteral("3"));
    }

    // Item cards are built as they come into view: none while the section is hidden, those in
    // view (and a few ahead) once it shows, the last item's only when scrolled to.
    void cardsAreBuiltAsTheyComeIntoView()
    {
        PrintConfigDocumentView document;
        document.stations.append(PrinterStationView{QStringLiteral("kitchen"), QStringLiteral("Kitchen"), QString()});
        document.categories.append(PrinterOverrideView{1, QStringLiteral("Mains"), QStringLiteral("kitchen"), {}, {}});
        constexpr int count = 120;
        for (int i = 0; i < count; ++i)
            document.items.append(PrinterOverrideView{100 + i, QStringLiteral("Dish %1").arg(i), std::nullopt, {}, 1});
        PosPrintConfigStore store(nullptr);
        store.applyDocument(document);
        QWidget window;
        window.resize(1024, 768);
        auto *column = new QVBoxLayout(&window);
        auto *items = new PosPrintCategoryItemsSection(&store, 1);
        column->addWidget(items);
        items->setInputs({[] {}, false});
        QVERIFY(items->builtCards().isEmpty());
        QVERIFY(posShowActive(&window));
        QScrollArea *scroll = items->scrollArea();
        const auto builtBelow = [items, scroll](int y) {
            const QList<PosPrintItemCard *> built = items->builtCards();
            if (built.isEmpty())
                return false;
            PosPrintItemCard *last = built.last();
            return last->y() + last->height() > y;
        };
        // Everything in view, then the cards just below it, and no more.
        QTRY_VERIFY(builtBelow(scroll->viewport()->height() + 600));
        const int shown = int(items->builtCards().size());
        QVERIFY2(shown < count / 2, qPrintable(QString::number(shown)));
        for (int i = 0; i < shown; ++i)
            QCOMPARE(items->builtCards().at(i)->row()->id, 100 + i);
        QVERIFY(!items->cardFor(100 + count - 1));
        // Scrolling down builds what comes into view.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                return items->cardFor(100 + count - 1) != nullptr;
            }(),
            20000);
        QCOMPARE(items->builtCards().size(), count);
    }

    // A print section the first time, on a terminal with registers: the configuration is read
    // only after the registers, so the cashier station shows the terminal's own printer.
    void printLoadWaitsForTheRegisters()
    {
        SettingsScreenRig rig;
        rig.bindRegister(7);
        runTask(PosDeviceBinding::saveReceiptPrinter(QStringLiteral("Counter Printer")));
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::owner(), QSize(1366, 768), false, false);
        runTask(screen->selectNav(PosSettingsNav::printStations));
        QVERIFY(screen->controller()->printLoaded());
        QCOMPARE(screen->printStore()->stationByKey(QStringLiteral("cashier"))->printer->text(),
                 QStringLiteral("Counter Printer"));
        rig.waitIdle();
    }

    // Without "pos.settings" as such, nothing is saved.
    void saveNeedsTheRight()
    {
        SettingsScreenRig rig;
        PosSettingsReportsScreen *screen = rig.open(SettingsScreenRig::staff({QStringLiteral("pos.reports")}));
        runTask(screen->savePrint());
        runTask(screen->ensurePrintLoaded());
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), printSectionsPath).isEmpty());
        QCOMPARE(rig.f.gets(printSectionsPath), 0);
    }
};

POS_TEST(TestPrintSections)

#include "test_print_sections.moc"
