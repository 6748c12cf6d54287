#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// Per table key, the name of a user of another terminal who holds the table's session, as the
// table-session heartbeat learns it. Process-wide; the table-order screen shows the name of its
// own table in a banner and blocks nothing. UI thread only.
class TableRemoteEditorHint : public QObject
{
    Q_OBJECT

public:
    static TableRemoteEditorHint &instance();

    std::optional<QString> editorFor(const QString &tableKey) const;
    // A non-empty name is recorded (listeners told only when it differs from the recorded one);
    // none or an empty name removes the entry (listeners told only when there was one).
    void setRemoteEditor(const QString &tableKey, const std::optional<QString> &editorName);

signals:
    void changed(const QString &tableKey);

private:
    TableRemoteEditorHint() = default;

    QHash<QString, QString> m_editors;
};
