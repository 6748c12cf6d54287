// Every settings page saves what the owner typed and nothing else: a save that changes nothing
// leaves the restaurant's settings as they were, and an empty tax label stays empty, so that each
// terminal names the tax in its own language.
#include "core/pos_detached.h"
#include "domain/mappers/order_state_mapper.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "printing/receipt/pos_receipt_data.h"
#include "screens/settings/pos_debt_accounts_section.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/pos_item_note_presets_section.h"
#include "screens/settings/pos_print_category_items_section.h"
#include "screens/settings/pos_print_stations_section.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "screens/settings/pos_shift_tax_section.h"
#include "screens/table_order/table_order_figures.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// What the restaurant keeps: its settings (without the shift's figures), its print setup and its
// debt accounts.
Json typedServerState(SettingsScreenRig &rig)
{
    // This is a copy, so erasing the summary leaves the restaurant's own settings alone. The test
    // compares two such snapshots, and nothing may stay in them that can move without a save.
    Json settings = rig.f.restaurant.settings();
    settings.erase("summary");
    // The account list is asked for in a fixed language, so two snapshots can be compared whatever
    // language the screen is in.
    return Json{{"settings", settings},
                {"print", rig.f.restaurant.printConfig()},
                {"accounts", rig.f.restaurant.debtAccounts(false, QStringLiteral("en"))}};
}

// Requests that write: anything but a read.
int typedWrites(const SettingsScreenRig &rig)
{
    // The count starts from whatever the log holds, so callers forget the earlier requests first.
    // Above zero then means that the tapped save has reached the server.
    int writes = 0;
    for (const standin::Request &r : rig.f.server.requests())
        if (r.method != QLatin1String("GET"))
            ++writes;
    return writes;
}

// Selects a section and waits for its body, which appears only after the selection has been
// handled. T has to be the section type that belongs to nav: with any other pair the wait times
// out and the result is null, which each caller turns into a failed save.
template<typename T>
T *typedSection(SettingsScreenRig &rig, PosSettingsNav nav)
{
    runTask(rig.screen->selectNav(nav));
    if (!QTest::qWaitFor([&rig] { return rig.screen->section<T>() != nullptr; }))
        return nullptr;
    return rig.screen->section<T>();
}

// Opens the page and taps its save without changing anything; true once the save has ended.
bool typedSaveUnchanged(SettingsScreenRig &rig, const QString &page)
{
    // Every branch keeps the same order: open the page, wait until its data has been read, forget
    // earlier requests, click save, then wait for a write and for the busy flags to drop. The
    // first wait that times out returns false, which fails the caller's check. A page name that
    // matches none of the branches falls through to the debt account dialog.
    PosSettingsReportsScreen *screen = rig.screen;
    // Serves the pages saved by the screen's shared footer button. The controller and the print
    // store are both waited for, because the lambda is used for the tax page and for the print
    // pages alike.
    const auto footerSaved = [&rig, screen] {
        if (!QTest::qWaitFor([screen] { return screen->footer()->button()->isEnabled(); }))
            return false;
        // Cleared directly before the click, so that nothing sent while the page was opening
        // counts as its save.
        rig.forgetRequests();
        QTest::mouseClick(screen->footer()->button(), Qt::LeftButton);
        return QTest::qWaitFor([&rig, screen] {
            // The write is required as well as the idle flags. Directly after the click the flags
            // may still be down because the save has not begun, and idleness alone would end the
            // wait too early.
            const PosSettingsReportsController *c = screen->controller();
            return typedWrites(rig) > 0 && !c->saving() && !c->loading() && !screen->printStore()->saving()
                   && !screen->printStore()->loading();
        });
    };
    if (page == QLatin1String("shift and taxes"))
        return typedSection<PosShiftTaxSection>(rig, PosSettingsNav::shiftTax) && footerSaved();
    if (page == QLatin1String("print stations"))
        return typedSection<PosPrintStationsSection>(rig, PosSettingsNav::printStations) && footerSaved();
    if (page == QLatin1String("print category")) {
        // The category has to be in the print store before it can be opened by its id, so the list
        // is awaited first.
        runTask(screen->selectNav(PosSettingsNav::categories));
        if (!QTest::qWaitFor([screen] { return screen->printStore()->categoryById(1) != nullptr; }))
            return false;
        screen->openCategory(1);
        return QTest::qWaitFor([screen] { return screen->section<PosPrintCategoryItemsSection>() != nullptr; })
               && footerSaved();
    }
    if (page == QLatin1String("item-note presets")) {
        // The presets are saved by a button of their own and not by the footer, so this branch
        // repeats the wait with the section's own flags.
        auto *notes = typedSection<PosItemNotePresetsSection>(rig, PosSettingsNav::itemNotes);
        if (!notes || !QTest::qWaitFor([notes] { return notes->hasLoaded() && !notes->isLoading(); }))
            return false;
        rig.forgetRequests();
        QTest::mouseClick(notes->saveBar()->button(), Qt::LeftButton);
        return QTest::qWaitFor([&rig, notes] { return typedWrites(rig) > 0 && !notes->isSaving() && !notes->isLoading(); });
    }
    if (page == QLatin1String("receipt layout")) {
        auto *layout = typedSection<PosReceiptLayoutSection>(rig, PosSettingsNav::receiptLayout);
        if (!layout || !QTest::qWaitFor([layout] { return layout->settingsRead() && !layout->loading(); }))
            return false;
        rig.forgetRequests();
        QTest::mouseClick(layout->saveButton(), Qt::LeftButton);
        return QTest::qWaitFor([&rig, layout] { return typedWrites(rig) > 0 && !layout->saving() && !layout->loading(); });
    }
    // A debt account: its edit dialog saved as it opened.
    auto *accounts = typedSection<PosDebtAccountsSection>(rig, PosSettingsNav::debtAccounts);
    if (!accounts || !QTest::qWaitFor([accounts] { return !accounts->isLoading(); }))
        return false;
    // Picks the account whose type the test has removed from the server's offer. Saving it shows
    // whether the dialog keeps a type that it can no longer list.
    std::optional<PosDebtAccountEntity> owner;
    for (const PosDebtAccountEntity &a : accounts->accounts())
        if (a.type() == QLatin1String("owner"))
            owner = a;
    if (!owner)
        return false;
    rig.forgetRequests();
    // The coroutine goes on until the dialog closes, so waiting for it here would block before the
    // save button could be clicked. The section and the account are passed as parameters and not
    // captured: parameters are copied into the coroutine's frame, while captures would go with the
    // temporary lambda.
    posRunDetached(
        [](QPointer<PosDebtAccountsSection> s, std::optional<PosDebtAccountEntity> a) -> QCoro::Task<void> {
            if (s)
                co_await s->addOrEdit(std::move(a));
        }(accounts, owner),
        QStringLiteral("test: "));
    if (!QTest::qWaitFor([screen] { return PosOverlay::openIn(screen).size() == 1; }))
        return false;
    auto *dialog = PosOverlay::openIn(screen).first()->findChild<PosDebtAccountDialog *>();
    if (!dialog)
        return false;
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The save has ended when a write was sent, the dialog has closed and the list is no longer
    // loading. A dialog that stays open after a refused save makes this time out.
    return QTest::qWaitFor([&rig, screen, accounts] {
        return typedWrites(rig) > 0 && PosOverlay::openIn(screen).isEmpty() && !accounts->isLoading();
    });
}

// The service tax under its own name in each language.
QString typedServiceTaxName(PosLocale locale)
{
    // The names are written out here instead of being read from the translations, so that a wrong
    // translation cannot agree with itself. English leaves the switch and takes the return below
    // it.
    switch (locale) {
    case PosLocale::ar:
        return QStringLiteral("ضريبة الخدمة");
    case PosLocale::ku:
        return QStringLiteral("باجی خزمەتگوزاری");
    case PosLocale::fa:
        return QStringLiteral("مالیات خدمات");
    case PosLocale::tr:
        return QStringLiteral("Servis vergisi");
    case PosLocale::en:
        break;
    }
    return QStringLiteral("Service tax");
}

// Gives null while the tax section is not shown or its field is not found, so the test can poll it
// during a rebuild.
QLineEdit *typedServiceLabelEdit(PosSettingsReportsScreen *screen)
{
    auto *section = screen->section<PosShiftTaxSection>();
    auto *field = section ? section->findChild<PosDecoratedField *>(QStringLiteral("serviceTaxLabel")) : nullptr;
    return field ? qobject_cast<QLineEdit *>(field->editor()) : nullptr;
}

// The cart's row for the service tax, as its footer names it now.
QString typedCartServiceRow(const PosTableOrderEntity &order)
{
    // The label is made during this call, so the language has to be set beforehand. Without a
    // service tax row the result is empty, which matches none of the expected names.
    PosOrderStateModel model;
    model.applyState(OrderStateMapper::fromEntity(order), true);
    const std::optional<PosTableOrderEntity> entity = order;
    for (const TableOrderFigures::TotalRow &row :
         TableOrderFigures::totalRows(model, TableOrderFigures::taxesApply(entity, true), 0))
        if (row.kind == TableOrderFigures::TotalRow::Kind::serviceTax)
            return row.label;
    return QString();
}

// The receipt's line for the service tax, in the receipt's language.
QString typedReceiptServiceRow(const JsonSnapshot &sample, double serviceTax)
{
    // The line is found by its amount, since its label is what the test checks. The comparison is
    // exact, which works because the caller takes the amount from the same sample; the first
    // breakdown line with that amount is returned.
    const PosReceiptData receipt =
        PosReceiptData::fromPayload(ReceiptSampleMapper::fromSnapshot(sample).payload, QDateTime::currentDateTime());
    for (const PosReceiptTotal &total : receipt.totals())
        if (total.kind == PosReceiptTotal::Kind::Breakdown && total.amount == serviceTax)
            return total.label;
    return QString();
}

} // namespace

class TestSettingsSavedAsTyped : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // The label test leaves the environment in another language, so each data row starts from
    // English again.
    void init() { m_env->setLocale(PosLocale::en); }

    // Each page saved as it opened: the save reaches the server and the server keeps what it had.
    void unchangedSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("shift and taxes") << QStringLiteral("shift and taxes");
        QTest::newRow("item-note presets") << QStringLiteral("item-note presets");
        QTest::newRow("receipt layout") << QStringLiteral("receipt layout");
        QTest::newRow("print stations and report layout") << QStringLiteral("print stations");
        QTest::newRow("print category") << QStringLiteral("print category");
        QTest::newRow("debt account") << QStringLiteral("debt account");
    }
    void unchangedSaveChangesNothing()
    {
        QFETCH(QString, page);
        SettingsScreenRig rig;
        // The server no longer offers the owner type that one of its accounts still has.
        rig.dropDebtAccountType(QStringLiteral("owner"));
        rig.open(SettingsScreenRig::owner());
        // Taken after opening, so that anything the opening itself changes is not put down to the
        // save.
        const Json before = typedServerState(rig);
        QVERIFY(typedSaveUnchanged(rig, page));
        QCOMPARE(typedServerState(rig), before);
    }

    // An empty service tax label saved in one language stays empty: in another language the page
    // shows the tax's name there as the field's hint, and so do the cart and the receipt. Each
    // language is saved in once and shown once.
    void emptyTaxLabelNamedInEachLanguage_data()
    {
        QTest::addColumn<PosLocale>("saveIn");
        QTest::addColumn<PosLocale>("showIn");
        QTest::newRow("saved in English, shown in Arabic") << PosLocale::en << PosLocale::ar;
        QTest::newRow("saved in Arabic, shown in English") << PosLocale::ar << PosLocale::en;
        QTest::newRow("saved in Kurdish, shown in Persian") << PosLocale::ku << PosLocale::fa;
        QTest::newRow("saved in Persian, shown in Turkish") << PosLocale::fa << PosLocale::tr;
        QTest::newRow("saved in Turkish, shown in Kurdish") << PosLocale::tr << PosLocale::ku;
    }
    void emptyTaxLabelNamedInEachLanguage()
    {
        QFETCH(PosLocale, saveIn);
        QFETCH(PosLocale, showIn);
        // Set before the screen is built, so that the page opens and saves in this language.
        m_env->setLocale(saveIn);
        SettingsScreenRig rig;
        // A precondition: with a label already stored, the test would show nothing about empty
        // ones.
        QVERIFY(rig.f.restaurant.settings()["taxes"]["service"]["label"].get<std::string>().empty());
        // Gives table 3 an order, which is fetched again below to build the cart's service tax
        // row.
        rig.f.openOrder(3, {{101, 1}});
        rig.open(SettingsScreenRig::owner());
        QVERIFY(typedSaveUnchanged(rig, QStringLiteral("shift and taxes")));
        const QList<standin::Request> patches = rig.requestsTo(QStringLiteral("PATCH"), SettingsScreenRig::settingsPath);
        QCOMPARE(patches.size(), 1);
        // The untouched label must be left out of the request. Sending the hint instead would
        // store one language's name for all terminals.
        QVERIFY(!patches.first().json().contains("pos_tax_service_label"));
        QVERIFY(rig.f.restaurant.settings()["taxes"]["service"]["label"].get<std::string>().empty());

        const QString name = typedServiceTaxName(showIn);
        m_env->setLocale(showIn);
        // The page reads the settings again in the new language.
        QLineEdit *edit = nullptr;
        // The pointer is fetched anew on each attempt, because the page may rebuild the field
        // while it reloads and an earlier pointer could dangle.
        QTRY_VERIFY((edit = typedServiceLabelEdit(rig.screen)) && rig.waitIdle());
        QTRY_COMPARE(edit->placeholderText(), name);
        // The name may appear only as the hint. Were it the field's text, the next save would send
        // it as a label.
        QCOMPARE(edit->text(), QString());
        const PosTableOrderEntity order = runTask(rig.f.tablesRepo->fetchTableOrder(QStringLiteral("3")));
        QCOMPARE(typedCartServiceRow(order), name);
        const JsonSnapshot sample = runTask(rig.bundle->useCases->queries.getReceiptSample.execute(PosLocales::code(showIn)));
        // A missing receipt or amount reads as 0, which the next check refuses. A zero amount
        // could also match some other breakdown line in the search that follows.
        const double serviceTax = sample.snapshot().value("receipt", Json::object()).value("tax_service_amount", 0.0);
        QVERIFY(serviceTax > 0);
        QCOMPARE(typedReceiptServiceRow(sample, serviceTax), name);
    }
};

POS_TEST(TestSettingsSavedAsTyped)

#include "test_settings_saved_as_typed.moc"
