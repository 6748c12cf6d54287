/*
 * Checks that the hint object shared through instance() emits changed only when a table's editor
 * really changes, using one running signal count over sets, repeats and clears.
 */
#include "application/table_remote_editor_hint.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

// The remote-editor names per table: listeners hear of real changes only.
class TestRemoteEditorHint : public QObject
{
    Q_OBJECT

private slots:
    void notifiesRealChangesOnly()
    {
        TableRemoteEditorHint &hint = TableRemoteEditorHint::instance();
        const QString table = QStringLiteral("hint-test-1");
        QSignalSpy changed(&hint, &TableRemoteEditorHint::changed);
        // Clearing a table that has no editor is not a change.
        hint.setRemoteEditor(table, std::nullopt);
        QCOMPARE(changed.count(), 0);
        hint.setRemoteEditor(table, QStringLiteral("سارة"));
        // The repeated name adds no signal, so the count below is 1.
        hint.setRemoteEditor(table, QStringLiteral("سارة"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), table);
        QCOMPARE(hint.editorFor(table).value_or(QString()), QStringLiteral("سارة"));
        QVERIFY(!hint.editorFor(QStringLiteral("hint-test-2")));
        hint.setRemoteEditor(table, QStringLiteral("Omar"));
        QCOMPARE(changed.count(), 2);
        // An empty name means the same as no editor: it clears the entry once, and repeating it is
        // silent.
        hint.setRemoteEditor(table, QString());
        QCOMPARE(changed.count(), 3);
        QVERIFY(!hint.editorFor(table));
        hint.setRemoteEditor(table, QString());
        QCOMPARE(changed.count(), 3);
    }
};

POS_TEST(TestRemoteEditorHint)
#include "test_remote_editor_hint.moc"
