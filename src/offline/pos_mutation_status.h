#pragma once

#include <QString>

// The state of a queued mutation, written by its wire name.
class PosMutationStatus
{
public:
    enum Value { pending, syncing, synced, failed };

    constexpr PosMutationStatus(Value v) : m_value(v) {}

    // The state whose wire name equals the text exactly; anything else reads as pending.
    static PosMutationStatus parse(const QString &text);

    constexpr Value value() const { return m_value; }
    QString wireName() const;

    friend constexpr bool operator==(PosMutationStatus a, PosMutationStatus b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
