/*
 * Checks the printer picker against two sources of printers: a private CUPS scheduler, and a fake
 * service that counts how often it is asked. A test puts its source in place first, then builds
 * fields over text holders, shows them and waits for the reading to end before checking anything.
 * The locale environment lasts for the whole class, while the scheduler and the service instance
 * are dropped after each test.
 */
#include "support/private_cups.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_printer_picker_field.h"

#include <QCoroSignal>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Answers the printer list a turn later and counts how often it was asked.
class CountingPrintingService : public PosPrintingService
{
public:
    int asked = 0;
    QList<PosPrinterInfo> printers{{QStringLiteral("Kitchen"), false}, {QStringLiteral("Cashier"), true}};

    QCoro::Task<QList<PosPrinterInfo>> listPrinters() override
    {
        // Counted before the first suspension, so a request still waiting for its answer is
        // already included.
        ++asked;
        QTimer timer;
        timer.setSingleShot(true);
        // The 5 ms wait keeps the first request open while the other fields ask, so requests that
        // overlap are really tried.
        timer.start(5);
        co_await qCoro(&timer, &QTimer::timeout);
        QList<PosPrinterInfo> answer = printers;
        co_return answer;
    }
    QCoro::Task<void> printPdf(QString, QByteArray, QString, PosPrintPaper) override { co_return; }
    QCoro::Task<void> sendRaw(QString, QByteArray, QString) override { co_return; }
};

struct PickerUnderTest
{
    std::unique_ptr<QWidget> window = posTestWindow(480, 600);
    PosEditableText holder;
    int changes = 0;
    PosPrinterPickerField *field = nullptr;

    explicit PickerUnderTest(const QString &text)
        : holder(text)
    {
        auto *column = new QVBoxLayout(window.get());
        // The callback captures this, so the struct must stay where it was built. The layout gives
        // the field to the window, which deletes it.
        field = new PosPrinterPickerField(&holder, QStringLiteral("Printer"), QStringLiteral("hint"), [this] { ++changes; });
        column->addWidget(field);
        column->addStretch(1);
    }
    bool showAndRead()
    {
        // wait() accepts only a signal that arrives after it is called, so this relies on
        // printersLoaded coming from the event loop and not from inside show(). It gives false
        // after ten seconds.
        QSignalSpy loaded(field, &PosPrinterPickerField::printersLoaded);
        window->show();
        return loaded.wait(10000);
    }
};

} // namespace

// The printer picker: which printer it selects, when it turns to typing, and what choosing writes.
class TestPrinterPickerField : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    // A member and not a local, so that cleanup() can end the scheduler at a known point, even
    // when a failed check leaves the test early.
    std::unique_ptr<PrivateCups> m_cups;

private slots:
    void initTestCase() { m_env = std::make_unique<WidgetTestEnv>(PosLocale::en); }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup()
    {
        m_cups.reset();
        // The CUPS tests set no instance of their own, so a fake left here would still be
        // installed when they run.
        PosPrintingService::setInstance(nullptr);
    }

    // Through a private CUPS: a name with spaces around selects the installed printer and a choice
    // writes it bare; an unknown name, or one differing only in case, turns to the text input; "no
    // printer" empties the holder; the popup tags the default, the closed box does not.
    void againstCups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("manual");
        QTest::newRow("spaces around") << QStringLiteral("  Kitchen  ") << false;
        QTest::newRow("unknown") << QStringLiteral("Upstairs") << true;
        QTest::newRow("other case") << QStringLiteral("kitchen") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void againstCups()
    {
        QFETCH(QString, text);
        QFETCH(bool, manual);
        const QString missing = PrivateCups::missingTools();
        // An empty string means nothing is missing; otherwise the text becomes the reason for the
        // skip.
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_cups = std::make_unique<PrivateCups>();
        QVERIFY2(m_cups->start().isEmpty(), "cupsd did not start");
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Kitchen")), qPrintable(m_cups->lastError()));
        QVERIFY2(m_cups->addRawQueue(QStringLiteral("Cashier")), qPrintable(m_cups->lastError()));
        // The default differs from the printer named in the data, so selecting Kitchen cannot come
        // from falling back to the default.
        QVERIFY(m_cups->setDefault(QStringLiteral("Cashier")));
        PickerUnderTest p(text);
        QVERIFY(p.showAndRead());
        QCOMPARE(p.field->isManual(), manual);
        // Loading alone must not rewrite the holder: "  Kitchen  " keeps its spaces until a choice
        // is made.
        QCOMPARE(p.holder.text(), text);
        if (manual) {
            QVERIFY(p.field->textInput()->isVisible());
            QCOMPARE(p.field->textInput()->text(), text);
            QVERIFY(p.field->pickFromListButton()->isVisible());
            QVERIFY(!p.field->refreshButton()->isVisible());
            return;
        }
        QComboBox *box = p.field->dropdown();
        QVERIFY(box->isVisible());
        // Entry 0 is "no printer", 1 is Cashier and 2 is Kitchen, although Kitchen was added
        // first.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(1), QStringLiteral("Cashier · Default"));
        QCOMPARE(box->currentIndex(), text.isEmpty() ? 0 : 2);
        // activated is emitted by hand because setting the index from code does not emit it.
        emit box->activated(2);
        QCOMPARE(p.holder.text(), QStringLiteral("Kitchen"));
        emit box->activated(0);
        QCOMPARE(p.holder.text(), QString());
        // One change for each of the two choices, so loading and preselecting reported none.
        QCOMPARE(p.changes, 2);
    }

    // A stopped scheduler gives no list: the text input with "No printers found".
    void stoppedCupsShowsTextInput()
    {
        const QString missing = PrivateCups::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_cups = std::make_unique<PrivateCups>();
        QVERIFY2(m_cups->start().isEmpty(), "cupsd did not start");
        m_cups->stop();
        PickerUnderTest p(QStringLiteral("Kitchen"));
        QVERIFY(p.showAndRead());
        // Kitchen would be a valid name, but without a list there is nothing to match it with.
        QVERIFY(p.field->isManual());
        QVERIFY(p.field->textInput()->isVisible());
        QVERIFY(p.field->noneFoundLine()->isVisible());
        QCOMPARE(p.field->noneFoundLine()->text(), QStringLiteral("No printers found. Install one in Windows, then refresh."));
        QVERIFY(!p.field->pickFromListButton()->isVisible());
    }

    // Fields shown together read the list once.
    void fieldsShownTogetherShareOneReading()
    {
        auto service = std::make_shared<CountingPrintingService>();
        PosPrintingService::setInstance(service);
        auto window = posTestWindow(480, 600);
        auto *column = new QVBoxLayout(window.get());
        PosEditableText a, b, c;
        QList<PosPrinterPickerField *> fields;
        for (PosEditableText *holder : {&a, &b, &c}) {
            fields << new PosPrinterPickerField(holder, QStringLiteral("Printer"), QString());
            column->addWidget(fields.last());
        }
        window->show();
        QTRY_VERIFY(std::none_of(fields.cbegin(), fields.cend(), [](auto *f) { return f->isLoading(); }));
        QCOMPARE(service->asked, 1);
        for (PosPrinterPickerField *f : fields) {
            QVERIFY2(!f->error(), qPrintable(f->error().value_or(QString())));
            QCOMPARE(f->printers().size(), 2);
        }
        // A later refresh reads again.
        runTask(fields.first()->loadPrinters());
        // The count goes from 1 to 2, so the shared answer does not stand in for an explicit
        // reload.
        QCOMPARE(service->asked, 2);
    }
};

POS_TEST(TestPrinterPickerField)

#include "test_printer_picker_field.moc"
