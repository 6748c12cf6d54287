#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// One cash register of the restaurant as the registers endpoint lists it.
class PosRegisterInfo
{
public:
    PosRegisterInfo() = default;
    PosRegisterInfo(qint64 id, QString name, QString code, std::optional<QString> counterTableLabel, qint64 sortOrder)
        : m_id(id)
        , m_name(std::move(name))
        , m_code(std::move(code))
        , m_counterTableLabel(std::move(counterTableLabel))
        , m_sortOrder(sortOrder)
    {
    }

    // An "id" or "sort_order" that is present and not a number raises PosJsonTypeError.
    static PosRegisterInfo fromJson(const Json &map);
    // The registers to list: object elements with an id above 0, by sortOrder (equal ones keep
    // the answer's order).
    static QList<PosRegisterInfo> listFromJson(const Json &list);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &code() const { return m_code; }
    const std::optional<QString> &counterTableLabel() const { return m_counterTableLabel; }
    qint64 sortOrder() const { return m_sortOrder; }
    // The name, or the code when the name is empty.
    QString displayName() const { return m_name.isEmpty() ? m_code : m_name; }

    bool operator==(const PosRegisterInfo &) const = default;

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_code;
    std::optional<QString> m_counterTableLabel;
    qint64 m_sortOrder = 0;
};
