#pragma once

#include "core/json_snapshot.h"

#include <QString>

#include <optional>

// One debt account.
class PosDebtAccountEntity
{
public:
    PosDebtAccountEntity() = default;
    PosDebtAccountEntity(std::optional<qint64> id, QString name, QString type, bool isActive, JsonSnapshot raw)
        : m_id(id)
        , m_name(std::move(name))
        , m_type(std::move(type))
        , m_isActive(isActive)
        , m_raw(std::move(raw))
    {
    }

    const std::optional<qint64> &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &type() const { return m_type; }
    bool isActive() const { return m_isActive; }
    const Json &raw() const { return m_raw.snapshot(); }

    // "type_label" as text, or the type when it is missing or null.
    QString typeLabel() const;
    // "notes" as text, or empty.
    QString notes() const;

private:
    std::optional<qint64> m_id;
    QString m_name;
    QString m_type;
    bool m_isActive = false;
    JsonSnapshot m_raw;
};
