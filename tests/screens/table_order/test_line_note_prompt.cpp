// The plain line note prompt: save gives the trimmed text, even empty; cancel gives none.
#include "screens/table_order/line_note_prompt.h"
#include "support/test_metatypes.h"
#include "support/test_registry.h"
#include "widgets/widget_test_env.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <memory>
#include <optional>

// Opens the prompt on the note "old", replaces its text, presses save or cancel and compares what
// the awaited call gave back. A coroutine carries that result into a local variable, and the test
// waits for it before comparing.
class TestLineNotePrompt : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("saved, trimmed") << "  no ice \n" << true << std::optional<QString>(QStringLiteral("no ice"));
        // An empty string inside the optional is a real answer that clears the note, and differs
        // from the empty optional of the cancelled row.
        QTest::newRow("saved empty clears") << "   " << true << std::optional<QString>(QString());
        QTest::newRow("cancelled") << "no ice" << false << std::optional<QString>();
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(std::optional<QString>, expected);
        WidgetTestEnv env;
        std::unique_ptr<QWidget> window = posTestWindow(1366, 768);
        std::optional<std::optional<QString>> answer;
        // The output pointer and the window come in as parameters because a capture would live in
        // the lambda, not in the coroutine's frame.
        auto run = [](std::optional<std::optional<QString>> *out, QWidget *context) -> QCoro::Task<void> {
            std::optional<QString> r = co_await LineNotePrompt::show(context, QStringLiteral("old"));
            *out = std::move(r);
        };
        QCoro::Task<void> running = run(&answer, window.get());
        auto *prompt = window->findChild<LineNotePrompt *>();
        QVERIFY(prompt);
        // Proves the old note was loaded, since the next line overwrites it.
        QCOMPARE(prompt->field()->toPlainText(), QStringLiteral("old"));
        prompt->field()->setPlainText(typed);
        QTest::mouseClick(save ? prompt->saveButton() : prompt->cancelButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
        QCOMPARE(*answer, expected);
    }
};

POS_TEST(TestLineNotePrompt)
#include "test_line_note_prompt.moc"
