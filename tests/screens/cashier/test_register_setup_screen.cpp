/*
 * Runs the register setup page on a page stack and checks what it lists, what it preselects, what
 * a save stores and with which result the page leaves. A case first sets the stored binding and
 * the server's list, then calls push(), which returns once loading has ended, and only then works
 * the buttons. The outcome of the page arrives in m_result through a detached coroutine, while
 * binding() loads the stored state again, so the checks do not rest on what the page itself
 * reports. Setup and teardown rebuild environment, fixture, window and stack for a case.
 */
#include "../../data/data_fixture.h"
#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_preferences.h"
#include "screens/cashier/pos_register_setup_screen.h"
#include "support/async_test.h"
#include "support/read_only_file.h"
#include "support/test_registry.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_page_stack.h"
#include "widgets/widget_test_env.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kRegistersPath = QStringLiteral("/api/v1/pos/registers");

// Builds one entry of the server's list. Without a label argument counter_table_label is sent as
// JSON null, not left out.
Json setupRegister(qint64 id, const char *name, int sortOrder, Json label = nullptr)
{
    return Json{{"id", id}, {"name", name}, {"code", "C"}, {"counter_table_label", label}, {"sort_order", sortOrder}};
}

// What a label shows: one with a buddy takes "&x" for a shortcut marker before x and "&&" for "&".
QString setupShownText(const QLabel *label)
{
    const QString text = label->text();
    if (!label->buddy())
        return text;
    QString shown;
    // At an "&" with something after it the loop steps on and takes the next character as it is.
    // "A && B" gives "A & B", while "A & B" loses its sign and gives "A" and "B" with two blanks
    // between. An "&" at the very end has nothing to mark and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

} // namespace

// The register setup page against the stand-in over loopback, pushed on a page stack over a first
// page as the cashier tab pushes it, with the binding in a real preferences file.
class TestRegisterSetupScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<DataFixture> m_f;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child: resetting the window deletes the stack, and this pointer is
    // stale until init() sets it again.
    PosPageStack *m_stack = nullptr;
    // The outer optional is empty while the page is still up. The inner one is what the push gave
    // back: true after a save, false after back or cancel.
    std::shared_ptr<std::optional<std::optional<bool>>> m_result;

    // Has to be called before the page is created and loads, or the page reads the fixture's own
    // list instead.
    void answerRegisters(const Json &list)
    {
        m_f->server.setFault(QStringLiteral("GET"), kRegistersPath, standin::Response::json(Json{{"registers", list}}));
    }

    // Pushes the page over a first page and waits until it has loaded.
    PosRegisterSetupScreen *push(bool offerCancel)
    {
        auto *page = new PosRegisterSetupScreen(m_f->api, offerCancel);
        // A new holder for this push, made before the coroutine starts and handed to it by value,
        // so the result of an earlier push cannot be taken for this one's.
        m_result = std::make_shared<std::optional<std::optional<bool>>>();
        auto run = [](PosPageStack *stack, QWidget *pushed, std::shared_ptr<std::optional<std::optional<bool>>> out) -> QCoro::Task<void> {
            *out = co_await stack->push(pushed);
        };
        posRunDetached(run(m_stack, page, m_result), QStringLiteral("TestRegisterSetupScreen: "));
        // A load that does not end in time gives nullptr, which the caller's QVERIFY reports. A
        // load that failed counts as ended: the page comes back and hasError() tells.
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }))
            return nullptr;
        return page;
    }

    std::optional<PosDeviceBinding> binding() { return runTask(PosDeviceBinding::load()); }

private slots:
    void init()
    {
        m_env = std::make_unique<WidgetTestEnv>();
        m_f = std::make_unique<DataFixture>();
        m_window = posTestWindow(1024, 700);
        m_stack = new PosPageStack(m_window.get());
        m_stack->resize(m_window->size());
        // A child added to a window that is already visible starts out hidden, and the cases need
        // visible widgets to tap.
        m_stack->show();
        // The page beneath, which gives a pushed setup page somewhere to go back to when it
        // leaves.
        m_stack->push(new QWidget);
    }

    void cleanup()
    {
        m_window.reset();
        m_f.reset();
        m_env.reset();
    }

    // The counter label is added after " · " unless it is blank or equals the name once both are
    // trimmed. Trimming serves the comparison only: "Front " with the label " Front" is shown as
    // "Front ", its trailing blank kept.
    void label_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("counterLabel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no label") << QStringLiteral("Front") << std::optional<QString>() << QStringLiteral("Front");
        QTest::newRow("blank label") << QStringLiteral("Front") << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("Front");
        QTest::newRow("same as name, trimmed") << QStringLiteral("Front ") << std::optional<QString>(QStringLiteral(" Front"))
                                               << QStringLiteral("Front ");
        QTest::newRow("other label") << QStringLiteral("Front") << std::optional<QString>(QStringLiteral("C1"))
                                     << QStringLiteral("Front · C1");
    }

    void label()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, counterLabel);
        QFETCH(QString, expected);
        QCOMPARE(PosRegisterSetupScreen::registerLabel(PosRegisterInfo(5, name, QStringLiteral("C"), counterLabel, 0)), expected);
    }

    void listedBySortOrderWithoutIdZero()
    {
        m_f->bind(std::nullopt);
        // Five entries out of order, of which three may be listed. The one with id 0 and the one
        // without an id are dropped, though their sort_order of 0 would put them at the top.
        // "First" has a label equal to its name and so shows it once, while "Third" gets its " ·
        // T1".
        answerRegisters(Json::array({setupRegister(30, "Third", 3, "T1"), setupRegister(10, "First", 1, "First"),
                                     setupRegister(0, "Nobody", 0), Json{{"name", "No id"}, {"sort_order", 0}},
                                     setupRegister(20, "Second", 2)}));
        PosRegisterSetupScreen *page = push(false);
        QVERIFY(page);
        QComboBox *dropdown = page->registerDropdown();
        QVERIFY(dropdown);
        QCOMPARE(dropdown->count(), 3);
        QCOMPARE(dropdown->itemText(0), QStringLiteral("First"));
        QCOMPARE(dropdown->itemText(1), QStringLiteral("Second"));
        QCOMPARE(dropdown->itemText(2), QStringLiteral("Third · T1"));
        // Nothing bound: the first is preselected; no cancel offered.
        QCOMPARE(page->selectedRegisterId(), std::optional<qint64>(10));
        QVERIFY(!page->cancelButton());
        QVERIFY(page->saveButton()->isEnabled());
    }

    // A bound id found in the list stays selected. 99 is not in it, so the choice falls to 10, the
    // first by sort_order, although the server names 20 first.
    void vanishedRegisterPreselectsFirst_data()
    {
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<qint64>("selected");
        QTest::newRow("bound exists") << qint64(20) << qint64(20);
        QTest::newRow("bound vanished") << qint64(99) << qint64(10);
    }

    void vanishedRegisterPreselectsFirst()
    {
        QFETCH(qint64, bound);
        QFETCH(qint64, selected);
        m_f->bind(bound);
        answerRegisters(Json::array({setupRegister(20, "Second", 2), setupRegister(10, "First", 1)}));
        PosRegisterSetupScreen *page = push(false);
        QVERIFY(page);
        QCOMPARE(page->selectedRegisterId(), std::optional<qint64>(selected));
        // The dropdown carries the register id as item data, and it has to agree with what the
        // page reports as selected.
        QCOMPARE(page->registerDropdown()->currentData().toLongLong(), selected);
    }

    void savesTrimmedPrinterAndLeavesWithTrue()
    {
        m_f->bind(std::nullopt);
        // Stored before the page is pushed, because the page takes the printer for its field from
        // the binding while it loads.
        runTask(PosDeviceBinding::saveReceiptPrinter(QStringLiteral("Old printer")));
        answerRegisters(Json::array({setupRegister(10, "First", 1), setupRegister(20, "Second", 2)}));
        PosRegisterSetupScreen *page = push(false);
        QVERIFY(page);
        QCOMPARE(page->printerText(), QStringLiteral("Old printer"));
        // Index 1 is the second by sort order, id 20. The save has to store its name along with
        // the id, and the printer without the blanks around it.
        page->registerDropdown()->setCurrentIndex(1);
        page->setPrinterText(QStringLiteral("  Counter printer  "));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(m_result->has_value());
        QCOMPARE(**m_result, std::optional<bool>(true));
        const std::optional<PosDeviceBinding> stored = binding();
        QVERIFY(stored);
        QCOMPARE(stored->registerId, std::optional<qint64>(20));
        QCOMPARE(stored->registerName, QStringLiteral("Second"));
        QCOMPARE(stored->receiptPrinter, QStringLiteral("Counter printer"));
    }

    // A profile that does not take the save: the page stays and says so in the error colour, and
    // nothing of the save is stored, in this run or in the file. Once the profile takes it again,
    // the same tap saves and leaves.
    void aRefusedSaveSaysSoAndStays()
    {
        m_f->bind(10);
        answerRegisters(Json::array({setupRegister(10, "First", 1), setupRegister(20, "Second", 2)}));
        PosRegisterSetupScreen *page = push(false);
        QVERIFY(page);
        page->registerDropdown()->setCurrentIndex(1);
        page->setPrinterText(QStringLiteral("Counter printer"));
        // Taken from the running preferences, so that the lock below and the readers after it work
        // on the very file the page saves to.
        const QString file = PosPreferences::instance().filePath();
        {
            // The lock lasts to the end of this block, and the second save further down depends on
            // its being gone. Where the file cannot be made read-only the save would go through
            // and prove nothing, so the case is skipped with the reason.
            const ReadOnlyFile locked(file);
            if (!locked.active())
                QSKIP(qPrintable(locked.failure()));
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
            // The checks that the page stayed mean something only once the save has ended; before
            // that a page about to leave would look the same.
            QTRY_VERIFY(!page->isSaving());
            QCOMPARE(m_stack->current(), page);
            QVERIFY(!m_result->has_value());
            QTRY_VERIFY(page->saveErrorText()->isVisible());
            QCOMPARE(page->saveErrorText()->text(), posL10n().t(QStringLiteral("binding.saveFailed")));
            QCOMPARE(binding()->registerId, std::optional<qint64>(10));
            QCOMPARE(binding()->receiptPrinter, QString());
        }
        // A second reader opened on the same path gives what is on the disk. binding() above goes
        // through the preferences of this run, and the two could differ after a failed write.
        const PosPreferences onDisk(file);
        QCOMPARE(onDisk.getInt(PosDeviceBinding::registerIdKey), std::optional<qint64>(10));
        // The expected optional holds a value: the key is there with an empty text, which is not
        // the same as a missing key.
        QCOMPARE(onDisk.getString(PosDeviceBinding::receiptPrinterKey), std::optional<QString>(QString()));
        // Nothing is chosen again here: the page must have kept the refused choice, so this tap
        // stores register 20.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(m_result->has_value());
        QCOMPARE(**m_result, std::optional<bool>(true));
        QCOMPARE(PosPreferences(file).getInt(PosDeviceBinding::registerIdKey), std::optional<qint64>(20));
    }

    // The printer's caption reads "Receipt & drawer printer" wherever it stands, the list's
    // caption too (a label naming its field would read the "&" as a shortcut marker).
    void printerCaptionsShowTheirAmpersand()
    {
        m_f->bind(std::nullopt);
        answerRegisters(Json::array({setupRegister(10, "First", 1)}));
        PosRegisterSetupScreen *page = push(false);
        QVERIFY(page);
        const QString caption = posL10n().t(QStringLiteral("register.receiptPrinter"));
        QCOMPARE(caption, QStringLiteral("Receipt & drawer printer"));
        QWidget *field = page->findChild<QWidget *>(QStringLiteral("printerField"));
        QVERIFY(field);
        // findChildren also returns labels that are hidden at the moment, so captions belonging to
        // other states of the printer field are counted as well.
        int captions = 0;
        bool named = false;
        // Captions are found with the "&" removed and blanks collapsed, so "Receipt & drawer
        // printer" and "Receipt && drawer printer" both match as "Receipt drawer printer". What
        // such a label really shows is then compared exactly: with a buddy, a single "&" would
        // vanish from view and fail.
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            // The captions, whichever way they read the "&"; not the hint, which names the printer too.
            if (QString(label->text()).remove(u'&').simplified() != QString(caption).remove(u'&').simplified())
                continue;
            ++captions;
            named = named || label->buddy();
            QCOMPARE(setupShownText(label), caption);
        }
        // The card's title, the field's captions while loading, typed and picked from the list.
        QVERIFY2(captions >= 3, qPrintable(QString::number(captions)));
        // At least one caption must have a buddy, or the shortcut reading of "&" would not have
        // been exercised at all.
        QVERIFY(named);
    }

    void onlyPageStaysAfterSave()
    {
        m_f->bind(std::nullopt);
        answerRegisters(Json::array({setupRegister(10, "First", 1)}));
        // One page must be left after the pop. replace() then puts the setup page in its place, so
        // a save finds no page beneath to go back to.
        m_stack->pop();
        QTRY_COMPARE(m_stack->count(), 1);
        auto *page = new PosRegisterSetupScreen(m_f->api, false);
        m_stack->replace(page);
        QTRY_VERIFY(!page->isLoading());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Nothing was bound and nothing chosen, so the preselected register 10 is what gets
        // stored. The wait for isSaving() follows because leaving the stack could still come after
        // the storing.
        QTRY_COMPARE(binding()->registerId, std::optional<qint64>(10));
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(m_stack->current(), page);
        QCOMPARE(binding()->receiptPrinter, QString());
    }

    // An empty list and a failed read leave the page with the same buttons; hasError() is what
    // tells them apart. Whether cancel is there depends on offerCancel alone.
    void noRegisters_data()
    {
        QTest::addColumn<bool>("offerCancel");
        QTest::addColumn<bool>("failing");
        QTest::newRow("empty, cancel offered") << true << false;
        QTest::newRow("empty, no cancel") << false << false;
        QTest::newRow("failing, cancel offered") << true << true;
    }

    void noRegisters()
    {
        QFETCH(bool, offerCancel);
        QFETCH(bool, failing);
        // A register that the server's answer does not contain: neither loading nor leaving may
        // replace or clear it.
        m_f->bind(42);
        if (failing)
            m_f->server.setFault(QStringLiteral("GET"), kRegistersPath, standin::Response::json(Json{{"message", "Down"}}, 500));
        else
            answerRegisters(Json::array());
        PosRegisterSetupScreen *page = push(offerCancel);
        QVERIFY(page);
        QCOMPARE(page->hasError(), failing);
        QVERIFY(!page->saveButton());
        QVERIFY(!page->registerDropdown());
        QVERIFY(page->retryButton());
        QVERIFY(page->backButton());
        QCOMPARE(bool(page->cancelButton()), offerCancel);

        // Retry reads the list again.
        const int before = m_f->server.requestsTo(QStringLiteral("GET"), kRegistersPath).size();
        // Counted from the number read just before, so it does not matter how many reads came
        // earlier. The buttons are asked for again after the reload, not kept from before it.
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(m_f->server.requestsTo(QStringLiteral("GET"), kRegistersPath).size(), before + 1);
        QTRY_VERIFY(!page->isLoading());

        // Back or cancel leave with false; the binding stays.
        QTest::mouseClick(offerCancel ? static_cast<QAbstractButton *>(page->cancelButton()) : page->backButton(), Qt::LeftButton);
        // The page has to leave with an explicit false; an inner optional without a value would
        // fail the comparison.
        QTRY_VERIFY(m_result->has_value());
        QCOMPARE(**m_result, std::optional<bool>(false));
        QCOMPARE(binding()->registerId, std::optional<qint64>(42));
    }
};

POS_TEST(TestRegisterSetupScreen)

#include "test_register_setup_screen.moc"
