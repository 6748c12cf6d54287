/*
 * Keeps one name per table key and emits changed only when an entry appears, differs or goes away,
 * so a heartbeat that repeats the same name causes no signal.
 */
#include "application/table_remote_editor_hint.h"

TableRemoteEditorHint &TableRemoteEditorHint::instance()
{
    // Never deleted, so its destructor cannot run during exit after the application object is
    // gone.
    static auto *hint = new TableRemoteEditorHint();
    return *hint;
}

std::optional<QString> TableRemoteEditorHint::editorFor(const QString &tableKey) const
{
    const auto it = m_editors.constFind(tableKey);
    if (it == m_editors.constEnd())
        return std::nullopt;
    return *it;
}

void TableRemoteEditorHint::setRemoteEditor(const QString &tableKey, const std::optional<QString> &editorName)
{
    if (editorName && !editorName->isEmpty()) {
        const auto it = m_editors.constFind(tableKey);
        if (it != m_editors.constEnd() && *it == *editorName)
            return;
        m_editors.insert(tableKey, *editorName);
        emit changed(tableKey);
        return;
    }
    if (m_editors.remove(tableKey) > 0)
        emit changed(tableKey);
}

#include "moc_table_remote_editor_hint.cpp"
