#pragma once

#include <QString>

#include <optional>

// The kind of a queued table change, written by its wire name.
class PosMutationType
{
public:
    enum Value { createOrder, updateOrder, settleOrder, transferTable, printJob };

    constexpr PosMutationType(Value v) : m_value(v) {}

    // The kind whose wire name equals the text exactly; none for anything else, empty text included.
    static std::optional<PosMutationType> parse(const QString &text);

    constexpr Value value() const { return m_value; }
    QString wireName() const;

    friend constexpr bool operator==(PosMutationType a, PosMutationType b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
