#pragma once

#include <QString>

// One table offered as a line-transfer target.
class PosTablePickerView
{
public:
    PosTablePickerView() = default;
    PosTablePickerView(QString id, QString label, QString displayLabel, bool isOpen)
        : m_id(std::move(id))
        , m_label(std::move(label))
        , m_displayLabel(std::move(displayLabel))
        , m_isOpen(isOpen)
    {
    }

    // The table id as text.
    const QString &id() const { return m_id; }
    // The table's label, trimmed.
    const QString &label() const { return m_label; }
    const QString &displayLabel() const { return m_displayLabel; }
    bool isOpen() const { return m_isOpen; }

    bool operator==(const PosTablePickerView &) const = default;

private:
    QString m_id;
    QString m_label;
    QString m_displayLabel;
    bool m_isOpen = false;
};
