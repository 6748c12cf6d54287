#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// One order line on the customer display.
class CustomerDisplayLine
{
public:
    struct Fields
    {
        QString name;
        double qty = 0;
        double lineTotal = 0;
        std::optional<QString> subtitle;

        bool operator==(const Fields &) const = default;
    };

    CustomerDisplayLine() = default;
    explicit CustomerDisplayLine(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // Missing values read as empty / 0 / no subtitle; a quantity or an amount that does not read
    // raises PosJsonTypeError (CustomerDisplaySnapshot::fromJson).
    static CustomerDisplayLine fromJson(const Json &object);
    Json toJson() const;

    const Fields &fields() const { return m_f; }
    const QString &name() const { return m_f.name; }
    double qty() const { return m_f.qty; }
    double lineTotal() const { return m_f.lineTotal; }
    const std::optional<QString> &subtitle() const { return m_f.subtitle; }

    bool operator==(const CustomerDisplayLine &) const = default;

private:
    Fields m_f;
};
