/*
 * Drives the item-note presets and debt-account pages of the settings screen through a rig whose
 * server can fail, hold or reshape its answers. Helpers navigate to a page and hand back its
 * section once loading ends; tests then type, click or run the section's tasks. Results are
 * checked on several sides: the request body, the server's own state, and the rows and snack text
 * shown afterwards. The language environment is shared by the whole class and set back to English
 * before a test. A fault or a changed type list must be in place before the load it is meant to
 * affect.
 */
#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_debt_accounts_section.h"
#include "screens/settings/pos_item_note_presets_section.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/pos_shift_tax_section.h"
#include "settings_screen_rig.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString notesSettingsPath = QStringLiteral("/api/v1/pos/settings");
const QString accountsPath = QStringLiteral("/api/v1/pos/debt-accounts");

// Opens the item-notes page and returns its section once loading has ended. A failed load also
// ends the wait, so callers that care check hasLoaded() or error() themselves.
PosItemNotePresetsSection *notesSection(SettingsScreenRig &rig)
{
    runTask(rig.screen->selectNav(PosSettingsNav::itemNotes));
    // The result of the wait is dropped: after a timeout the function still returns, with null or
    // with a section that is still loading.
    QTest::qWaitFor([&rig] {
        auto *s = rig.screen->section<PosItemNotePresetsSection>();
        return s && !s->isLoading();
    });
    // Looked up again rather than kept from the lambda, so the pointer is the section the screen
    // holds now.
    return rig.screen->section<PosItemNotePresetsSection>();
}

// Counterpart of notesSection for the debt-accounts page, with the same contract: the section may
// be null or in error when the wait runs out or the load fails.
PosDebtAccountsSection *accountsSection(SettingsScreenRig &rig)
{
    runTask(rig.screen->selectNav(PosSettingsNav::debtAccounts));
    QTest::qWaitFor([&rig] {
        auto *s = rig.screen->section<PosDebtAccountsSection>();
        return s && !s->isLoading();
    });
    return rig.screen->section<PosDebtAccountsSection>();
}

// Replaces the whole text of a field by key events, so the page sees the edit as it would from a
// person. The text typed is sent as given, spaces included.
void notesType(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // keyClicks with an empty string sends no key at all, so clearing the field needs a Backspace
    // on the selection.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Waits until exactly one overlay is open in the screen and returns the account dialog inside it.
// The result is null on a timeout, and also when the open overlay holds no such dialog.
PosDebtAccountDialog *openAccountDialog(SettingsScreenRig &rig)
{
    if (!QTest::qWaitFor([&rig] { return PosOverlay::openIn(rig.screen).size() == 1; }))
        return nullptr;
    return PosOverlay::openIn(rig.screen).first()->findChild<PosDebtAccountDialog *>();
}

} // namespace

// Item-note presets and debt accounts, each saving on its own, against the stand-in.
class TestNotesAndAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;

private slots:
    // Made once for all tests of the class and released after the last one; what a test changes in
    // it, such as the language, lasts until init() sets it again.
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    // Needed because some tests leave the interface in Arabic or Turkish, while others compare
    // with English literals such as "Enter a name".
    void init() { m_env->setLocale(PosLocale::en); }

    // A page on screen takes a new interface language: each text shown is the new language's.
    void pagesFollowTheLanguage_data()
    {
        // The page travels through the data table as an int and is cast back to the enum in the
        // test.
        QTest::addColumn<int>("page");
        QTest::newRow("debt accounts") << int(PosSettingsNav::debtAccounts);
        QTest::newRow("item notes") << int(PosSettingsNav::itemNotes);
        QTest::newRow("tax cards") << int(PosSettingsNav::shiftTax);
    }
    void pagesFollowTheLanguage()
    {
        QFETCH(int, page);
        const auto nav = PosSettingsNav(page);
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        // Pairs of a shown text and the key it must show.
        std::function<QList<std::pair<QString, QString>>()> shown;
        // Each branch opens its page and sets `shown` to a function that reads the texts afresh,
        // so the same function serves before and after the change of language.
        if (nav == PosSettingsNav::debtAccounts) {
            QVERIFY(accountsSection(rig));
            // The section is fetched on each call instead of being captured, so a section replaced
            // or still reloading after the language change is handled here.
            shown = [&rig] {
                auto *s = rig.screen->section<PosDebtAccountsSection>();
                QList<std::pair<QString, QString>> out;
                // An empty list stands for "not ready"; the size comparison after the switch keeps
                // trying until the page has its texts back.
                if (!s || s->isLoading() || !s->addButton())
                    return out;
                out.append({s->addButton()->text(), QStringLiteral("debtAccounts.add")});
                // The summary label is found by its translated text. One left in the old language
                // is not added, so the list comes out shorter and the size check fails instead of
                // the text check.
                if (auto *summary = s->findChild<QWidget *>(QStringLiteral("summary")))
                    for (QLabel *label : summary->findChildren<QLabel *>())
                        if (label->text() == posL10n().t(QStringLiteral("settings.debtAccounts")))
                            out.append({label->text(), QStringLiteral("settings.debtAccounts")});
                for (QWidget *row : s->rows())
                    out.append({row->findChild<QToolButton *>(QStringLiteral("edit"))->toolTip(),
                                QStringLiteral("debtAccounts.edit")});
                // The server's type names, asked again in the new language.
                for (const PosDebtAccountEntity &account : s->accounts())
                    if (account.type() == QLatin1String("person"))
                        out.append({account.typeLabel(), QStringLiteral("debtAccounts.typePerson")});
                return out;
            };
        } else if (nav == PosSettingsNav::itemNotes) {
            PosItemNotePresetsSection *notes = notesSection(rig);
            QVERIFY(notes);
            // Two rows give at least two hint texts, enough for the minimum size checked below
            // whatever number of presets the server holds.
            while (notes->rows().size() < 2)
                notes->addRow();
            // Here the section pointer itself is captured, so this case also relies on the section
            // living through the language change.
            shown = [notes] {
                QList<std::pair<QString, QString>> out;
                for (QLineEdit *edit : notes->rowEdits())
                    out.append({edit->placeholderText(), QStringLiteral("itemNotes.hintExample")});
                for (QToolButton *button : notes->deleteButtons())
                    out.append({button->toolTip(), QStringLiteral("common.delete")});
                return out;
            };
        } else {
            runTask(rig.screen->selectNav(PosSettingsNav::shiftTax));
            QTRY_VERIFY(rig.screen->section<PosShiftTaxSection>());
            shown = [&rig] {
                QList<std::pair<QString, QString>> out;
                auto *s = rig.screen->section<PosShiftTaxSection>();
                if (!s)
                    return out;
                // The tax page yields six pairs: two receipt labels here, then a label and a
                // placeholder for each of the two rate fields.
                for (const char *name : {"stateTaxLabel", "serviceTaxLabel"})
                    out.append({s->findChild<PosDecoratedField *>(QLatin1String(name))->labelView()->text(),
                                QStringLiteral("settings.taxReceiptLabel")});
                for (const char *name : {"stateTaxRate", "serviceTaxRate"}) {
                    auto *field = s->findChild<PosDecoratedField *>(QLatin1String(name));
                    out.append({field->labelView()->text(), QStringLiteral("settings.taxRate")});
                    // The cast is unchecked and holds as long as the editor of a rate field is a
                    // QLineEdit.
                    out.append({static_cast<QLineEdit *>(field->editor())->placeholderText(),
                                QStringLiteral("settings.taxRateHint")});
                }
                return out;
            };
        }
        const QList<std::pair<QString, QString>> before = shown();
        // Guards against an empty pass: with no pairs collected, both comparison loops would run
        // zero times and succeed.
        QVERIFY(before.size() >= 2);
        for (const auto &[text, key] : before)
            QCOMPARE(text, posL10n().t(key));

        m_env->setLocale(PosLocale::ar);
        QVERIFY(rig.waitIdle());
        // The page may reload after the switch, so its texts are read until there are as many as
        // before. Equal sizes also keep the index into `before` valid in the loop below.
        QTRY_VERIFY(shown().size() == before.size());
        const QList<std::pair<QString, QString>> after = shown();
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].first, posL10n().t(after[i].second));
            // Matching the key is not enough: if a lookup gave the same text in both languages, a
            // page that had not changed would pass. The text must also differ from the English
            // one.
            QVERIFY2(after[i].first != before[i].first, qPrintable(after[i].second));
        }
    }

    // Hot with spaces, nothing and Hot are saved as Hot, Hot; the page reads the server again.
    void presetsSavedTrimmedWithoutBlanks()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosItemNotePresetsSection *notes = notesSection(rig);
        QVERIFY(notes && notes->hasLoaded());
        // The two loops bring the page to exactly three rows, however many presets were loaded.
        while (notes->rows().size() < 3)
            notes->addRow();
        // Index 3 is the fourth row, and the ones after it move up: from five rows, index 3 is
        // removed twice and rows 0 to 2 stay.
        while (notes->rows().size() > 3)
            notes->removeRow(3);
        const QList<QLineEdit *> edits = notes->rowEdits();
        notesType(edits.at(0), QStringLiteral(" Hot "));
        notesType(edits.at(1), QString());
        notesType(edits.at(2), QStringLiteral("Hot"));
        // Trimming and dropping blanks are visible before the save. The duplicate is kept: three
        // rows " Hot ", "" and "Hot" give two entries, not one.
        QCOMPARE(notes->filledPresets(), (QStringList{QStringLiteral("Hot"), QStringLiteral("Hot")}));
        // Clears the record so that the request read below can only come from the click that
        // follows.
        rig.forgetRequests();
        QTest::mouseClick(notes->saveBar()->button(), Qt::LeftButton);
        // The request is awaited first; isSaving() alone would also be false before the save had
        // begun.
        QTRY_VERIFY(!rig.requestsTo(QStringLiteral("PATCH"), notesSettingsPath).isEmpty());
        QTRY_VERIFY(!notes->isSaving());
        const Json body = rig.requestsTo(QStringLiteral("PATCH"), notesSettingsPath).last().json();
        QCOMPARE(body, (Json{{"pos_item_note_presets", Json::array({"Hot", "Hot"})}}));
        QCOMPARE(settingsSnackText(rig.screen), posL10n().t(QStringLiteral("itemNotes.saved")));
        // Three rows were on the page when saving; the blank one is gone once the saved list is
        // shown.
        QCOMPARE(notes->rows().size(), 2);
    }

    // With one row delete is off; emptying it and saving clears the presets.
    void singleRowAndClearing()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosItemNotePresetsSection *notes = notesSection(rig);
        // Removes from the front until one row is left, the state in which its delete button must
        // be off.
        while (notes->rows().size() > 1)
            notes->removeRow(0);
        QCOMPARE(notes->deleteButtons().size(), 1);
        QVERIFY(!notes->deleteButtons().first()->isEnabled());
        notesType(notes->rowEdits().first(), QString());
        rig.forgetRequests();
        runTask(notes->save());
        const Json body = rig.requestsTo(QStringLiteral("PATCH"), notesSettingsPath).last().json();
        // Clearing sends the key with an empty array. Leaving the key out would not tell the
        // server to drop the old presets.
        QCOMPARE(body, (Json{{"pos_item_note_presets", Json::array()}}));
        // The empty preview appears only when the page has taken in the cleared list, hence the
        // retry.
        QTRY_VERIFY(notes->findChild<QLabel *>(QStringLiteral("previewEmpty")));
        // With no presets saved there is still one blank row to type in.
        QCOMPARE(notes->rows().size(), 1);
    }

    // The Turkish suggestions replace what was typed and are sent only by the save button.
    void turkishSuggestions()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        // The language is changed before the page is opened, and the suggestions asked for below
        // are those of "tr".
        m_env->setLocale(PosLocale::tr);
        PosItemNotePresetsSection *notes = notesSection(rig);
        rig.forgetRequests();
        // Tapped once the page is laid out again in Turkish, where a person sees the button.
        QWidget *button = notes->suggestionsButton();
        // childAt gives the widget found at the button's centre in window coordinates. It equals
        // the button only when the button is laid out, visible and not covered by something else.
        QTRY_VERIFY(rig.window->childAt(button->mapTo(rig.window.get(), button->rect().center())) == button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(notes->filledPresets(), PosItemNotePresetsSection::suggestions(QStringLiteral("tr")));
        // A literal beside the comparison with suggestions(), which the page and the test share:
        // an empty or wrong list would otherwise agree with itself.
        QCOMPARE(notes->filledPresets().first(), QStringLiteral("Şekersiz"));
        // filledPresets() skips blank rows, so the row count is what shows that no earlier row was
        // left behind.
        QCOMPARE(notes->rows().size(), 10);
        // The record was cleared before the tap, so a PATCH here would mean that filling in the
        // suggestions also saved them.
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), notesSettingsPath).isEmpty());
    }

    // A failed load leaves no row and no save: the typed rows never replace the restaurant's.
    void saveWaitsForALoad()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        // Set after the screen has opened, so that opening is not disturbed and the failure meets
        // the reads that come after it.
        rig.f.server.setFault(QStringLiteral("GET"), notesSettingsPath, standin::Response::json(Json{{"message", "down"}}, 500));
        runTask(rig.bundle->cacheInvalidation.onSettingsUpdated());
        PosItemNotePresetsSection *notes = notesSection(rig);
        QTRY_VERIFY(notes->error());
        QCOMPARE(notes->rows().size(), 0);
        QVERIFY(notes->findChild<QWidget *>(QStringLiteral("errorBanner")));
        // A row can still be added by hand after the failed load, which makes the next checks
        // meaningful: there is something typed that could be sent.
        notes->addRow();
        notesType(notes->rowEdits().first(), QStringLiteral("Typed"));
        QVERIFY(!notes->saveBar()->button()->isEnabled());
        // The disabled button guards the click; this direct call checks that save() refuses by
        // itself as well. Nothing was forgotten from the request record, so the check below covers
        // the whole test.
        runTask(notes->save());
        QVERIFY(rig.requestsTo(QStringLiteral("PATCH"), notesSettingsPath).isEmpty());
    }

    // A new account is a person unless chosen otherwise; a name of spaces sends nothing.
    void newAccountDefaultsAndBlankName()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        QVERIFY(accounts && !accounts->error());
        // The count is taken from the loaded list, so the later check asks for one more account
        // and does not depend on how many the server starts with.
        const qsizetype before = accounts->accounts().size();
        QTest::mouseClick(accounts->addButton(), Qt::LeftButton);
        PosDebtAccountDialog *dialog = openAccountDialog(rig);
        QVERIFY(dialog);
        QCOMPARE(dialog->type(), QStringLiteral("person"));
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("   "));
        rig.forgetRequests();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(settingsSnackText(rig.screen), QStringLiteral("Enter a name"));
        // The dialog stays open after the refusal, so the same one can be corrected and saved
        // below.
        QCOMPARE(PosOverlay::openIn(rig.screen).size(), 1);
        QVERIFY(rig.requestsTo(QStringLiteral("POST"), accountsPath).isEmpty());
        // Without this the new name would be typed after the three spaces already in the field.
        dialog->nameEdit()->clear();
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("Nour"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("POST"), accountsPath).size(), 1);
        // The whole body is compared, so a note left blank must not appear as an extra key.
        QCOMPARE(rig.requestsTo(QStringLiteral("POST"), accountsPath).first().json(),
                 (Json{{"name", "Nour"}, {"type", "person"}}));
        // The new account comes back through a reload of the list, which ends some time after the
        // POST is recorded.
        QTRY_COMPARE(accounts->accounts().size(), before + 1);
        QTRY_COMPARE(settingsSnackText(rig.screen), posL10n().t(QStringLiteral("debtAccounts.saved")));
    }

    // "owner" is kept when the server lists it or sends no labels at all, else the dialog starts
    // at "person".
    void ownerKeptOrReset_data()
    {
        QTest::addColumn<int>("labels"); // 0 none, 1 with owner, 2 without owner
        QTest::addColumn<QString>("type");
        QTest::newRow("server labels with owner") << 1 << QStringLiteral("owner");
        QTest::newRow("no labels") << 0 << QStringLiteral("owner");
        QTest::newRow("labels without owner") << 2 << QStringLiteral("person");
    }
    void ownerKeptOrReset()
    {
        QFETCH(int, labels);
        QFETCH(QString, type);
        SettingsScreenRig rig;
        // Both changes to the server's type list are made before the screen opens, so the first
        // load of the accounts already sees them.
        if (labels == 0)
            rig.f.restaurant.setDebtTypesInAnswer(false);
        if (labels == 2)
            rig.dropDebtAccountType(QStringLiteral("owner"));
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        PosDebtAccountEntity owner;
        for (const PosDebtAccountEntity &a : accounts->accounts())
            if (a.type() == QLatin1String("owner"))
                owner = a;
        // Fails here when the loop found no account of type "owner" and the entity is still the
        // default one.
        QVERIFY(owner.id());
        // The edit is started detached, so the test can go on and inspect the dialog while the
        // task is pending. The section and the entity are passed as arguments, not captured: a
        // coroutine copies its parameters into its frame, while captures would vanish with the
        // temporary lambda.
        posRunDetached(
            [](QPointer<PosDebtAccountsSection> s, PosDebtAccountEntity a) -> QCoro::Task<void> {
                // A filled optional makes this an edit of that account.
                std::optional<PosDebtAccountEntity> edited = a;
                if (s)
                    co_await s->addOrEdit(std::move(edited));
            }(accounts, owner),
            QStringLiteral("test: "));
        PosDebtAccountDialog *dialog = openAccountDialog(rig);
        QVERIFY(dialog);
        // The dialog's own value and the entry selected in the box are both checked, as one could
        // fall back to "person" without the other.
        QCOMPARE(dialog->type(), type);
        QCOMPARE(dialog->typeBox()->currentData().toString(), type);
        // Without labels from the server the box still offers three types of its own.
        if (labels == 0)
            QCOMPARE(dialog->typeBox()->count(), 3);
        // Closes the dialog that the detached edit opened before the rig goes out of scope;
        // nothing is saved.
        PosOverlay::openIn(rig.screen).first()->cancel();
    }

    // An account whose type the server no longer offers keeps it when only its name or note is
    // saved; a type the owner picks is sent.
    void fallbackTypeSentOnlyWhenPicked_data()
    {
        QTest::addColumn<bool>("pick");
        // The type the server must hold at the end. In the untouched case it is still "owner",
        // although the dialog displays "person" throughout.
        QTest::addColumn<QString>("stored");
        QTest::newRow("untouched") << false << QStringLiteral("owner");
        QTest::newRow("picked") << true << QStringLiteral("company");
    }
    void fallbackTypeSentOnlyWhenPicked()
    {
        QFETCH(bool, pick);
        QFETCH(QString, stored);
        SettingsScreenRig rig;
        rig.dropDebtAccountType(QStringLiteral("owner"));
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        // Rows are named by account id, so this is the row of account 3, the same id as in the
        // PATCH path below.
        QWidget *row = accounts->findChild<QWidget *>(QStringLiteral("account_3"));
        QVERIFY(row);
        QTest::mouseClick(row->findChild<QToolButton *>(QStringLiteral("edit")), Qt::LeftButton);
        PosDebtAccountDialog *dialog = openAccountDialog(rig);
        QVERIFY(dialog);
        // The server no longer offers "owner", so the dialog falls back to "person"; this
        // displayed value must not leak into the request.
        QCOMPARE(dialog->type(), QStringLiteral("person"));
        if (pick) {
            // findData gives -1 when the type is not offered, which the next check turns into a
            // failure instead of an endless loop below.
            const int company = dialog->typeBox()->findData(QStringLiteral("company"));
            QVERIFY(company >= 0);
            dialog->typeBox()->setFocus();
            // Stepped by keys because setCurrentIndex does not emit the activated signal that a
            // user's choice does. The direction is worked out anew at each step.
            while (dialog->typeBox()->currentIndex() != company)
                QTest::keyClick(dialog->typeBox(), company > dialog->typeBox()->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(dialog->type(), QStringLiteral("company"));
        }
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral(" Jr"));
        rig.forgetRequests();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/3")).size(), 1);
        const Json body = rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/3")).first().json();
        // The key is present exactly when the type was picked by hand; the changed name alone must
        // not bring it along.
        QCOMPARE(body.contains("type"), pick);
        QTRY_COMPARE(settingsSnackText(rig.screen), posL10n().t(QStringLiteral("debtAccounts.saved")));
        for (const Json &a : rig.f.restaurant.debtAccounts(false)["accounts"])
            if (a["id"] == 3) {
                QCOMPARE(a["type"], Json(stored.toStdString()));
                QVERIFY(a["name"].get<std::string>().ends_with(" Jr"));
            }
    }

    // An inactive account reads "· Disable" after its type and offers "Enable"; the switch sends
    // the active flag alone and reads the list again. Without "type_label" the code shows.
    void inactiveRowAndToggle()
    {
        SettingsScreenRig rig;
        // Every GET of the list passes through this, the first load as well as the reload after
        // the switch, so both text checks see accounts without a label.
        rig.f.server.decorate(QStringLiteral("GET"), accountsPath, [](standin::Response answer) {
            Json body = Json::parse(answer.body.toStdString());
            for (Json &a : body["accounts"])
                a.erase("type_label");
            answer.body = QByteArray::fromStdString(body.dump());
            return answer;
        });
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        QWidget *row = accounts->findChild<QWidget *>(QStringLiteral("account_3"));
        QVERIFY(row);
        // U+2068 and U+2069 are the Unicode first-strong isolate and its closing mark. They keep
        // the direction of the raw type code from reordering the text around it in a right-to-left
        // interface.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("type"))->text(), QString(QChar(0x2068) + QStringLiteral("owner") + QChar(0x2069) + QStringLiteral(" · Disable")));
        QCOMPARE(row->findChild<QToolButton *>(QStringLiteral("toggle"))->toolTip(), QStringLiteral("Enable"));
        // The name is free text; as plain text, any markup in it is displayed as typed and not
        // rendered.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("name"))->textFormat(), Qt::PlainText);
        rig.forgetRequests();
        QTest::mouseClick(row->findChild<QToolButton *>(QStringLiteral("toggle")), Qt::LeftButton);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/3")).size(), 1);
        // The whole body is compared, so the switch must not send name, type or note along.
        QCOMPARE(rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/3")).first().json(),
                 (Json{{"is_active", true}}));
        QTRY_VERIFY(rig.f.gets(accountsPath) >= 1);
        // Found again by name, as the reload may have replaced the widget that `row` points to.
        QTRY_VERIFY(accounts->findChild<QWidget *>(QStringLiteral("account_3")));
        QTRY_COMPARE(accounts->findChild<QWidget *>(QStringLiteral("account_3"))->findChild<QLabel *>(QStringLiteral("type"))->text(),
                     QString(QChar(0x2068) + QStringLiteral("owner") + QChar(0x2069)));
    }

    // Emptying a note in the edit dialog sends it empty, which clears it on the server; the list
    // read again shows the account without it.
    void emptiedNoteIsSentEmpty()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        QWidget *row = accounts->findChild<QWidget *>(QStringLiteral("account_1"));
        QTest::mouseClick(row->findChild<QToolButton *>(QStringLiteral("edit")), Qt::LeftButton);
        PosDebtAccountDialog *dialog = openAccountDialog(rig);
        QVERIFY(dialog);
        // Account 1 must start with a note; otherwise clearing it would prove nothing.
        QVERIFY(!dialog->noteEdit()->toPlainText().isEmpty());
        dialog->noteEdit()->clear();
        rig.forgetRequests();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/1")).size(), 1);
        const Json body = rig.requestsTo(QStringLiteral("PATCH"), accountsPath + QStringLiteral("/1")).first().json();
        // The empty string has to be sent explicitly: a missing key would leave the stored note as
        // it is. The server turns it into null, and the list read back gives an empty string.
        QCOMPARE(body["notes"], Json(""));
        QVERIFY(!body.contains("is_active"));
        // The type of this account is still offered, so it goes along with the save, unlike the
        // fallback type of an account whose type was dropped.
        QCOMPARE(body["type"], Json("person"));
        QTRY_COMPARE(settingsSnackText(rig.screen), posL10n().t(QStringLiteral("debtAccounts.saved")));
        const Json onServer = rig.f.restaurant.debtAccounts(false);
        for (const Json &a : onServer["accounts"])
            if (a["id"] == 1)
                QVERIFY(a["notes"].is_null());
        const auto shown = std::find_if(accounts->accounts().cbegin(), accounts->accounts().cend(),
                                        [](const PosDebtAccountEntity &a) { return a.id() == 1; });
        QVERIFY(shown != accounts->accounts().cend());
        QCOMPARE(shown->notes(), QString());
    }

    // A dialog tapped away while its save runs: the save still lands, and the list shows it
    // without a message.
    void dismissedWhileSavingStillReloads()
    {
        SettingsScreenRig rig;
        rig.open(SettingsScreenRig::owner());
        PosDebtAccountsSection *accounts = accountsSection(rig);
        const qsizetype before = accounts->accounts().size();
        // Holds the answer to the POST, which keeps the save in flight for as long as the test
        // needs to close the dialog.
        rig.f.server.setFault(QStringLiteral("POST"), accountsPath, standin::Response::held(), 1);
        QTest::mouseClick(accounts->addButton(), Qt::LeftButton);
        PosDebtAccountDialog *dialog = openAccountDialog(rig);
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("Late"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isSaving());
        // While the save runs the name cannot be changed, so the text on screen stays the one that
        // was sent.
        QVERIFY(!dialog->nameEdit()->isEnabled());
        PosOverlay::openIn(rig.screen).first()->cancel();
        QTRY_VERIFY(PosOverlay::openIn(rig.screen).isEmpty());
        // The request is still waiting on the server after the dialog has closed, so dismissing it
        // did not stop the save.
        QTRY_COMPARE(rig.f.server.heldCount(), 1);
        rig.f.server.releaseHeld();
        QTRY_COMPARE(accounts->accounts().size(), before + 1);
        // Checked once the list has grown. Before the answer was released, the absence of a
        // message would have proved nothing.
        QVERIFY(settingsSnackText(rig.screen) != posL10n().t(QStringLiteral("debtAccounts.saved")));
    }
};

POS_TEST(TestNotesAndAccounts)

#include "test_notes_and_accounts.moc"
