#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class PosElidedLabel;
class PosIconView;

// The light amber band above the table-order toolbar that names a cashier of another terminal
// who edits the same table. It informs and blocks nothing; without a name it takes no space.
class TableSoftLockBanner : public QFrame
{
    Q_OBJECT

public:
    explicit TableSoftLockBanner(QWidget *parent = nullptr);

    // Shows the band for the name, or hides it for none or a blank one; the lead before the name
    // is in the interface language of the moment.
    void setEditor(const QString &tableKey, const std::optional<QString> &editorName);

    const QString &tableKey() const { return m_tableKey; }
    // The band's whole text; empty while hidden.
    QString text() const;
    PosElidedLabel *textLabel() const { return m_text; }

private:
    QString m_tableKey;
    PosIconView *m_icon;
    PosElidedLabel *m_text;
};
