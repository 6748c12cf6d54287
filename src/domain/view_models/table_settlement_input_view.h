/*
 * Holds one settlement choice as a value that is read through getters and edited by making a
 * changed copy. The data sits in the open struct Fields, which the class keeps in a private
 * member. New values come in through the constructor or through copyWith, which uses that
 * constructor.
 */
#pragma once

#include <QString>

#include <optional>

// The settlement choice as the payment dialogs hold it; the fields of TableSettlementDetails.
class TableSettlementInputView
{
public:
    // TableSettlementMapper::fromDetails fills this struct by position, so a member moved or
    // inserted here must be matched there.
    struct Fields
    {
        QString settlementType = QStringLiteral("cash");
        std::optional<QString> settleCurrency;
        std::optional<double> paidIqd;
        std::optional<double> paidUsd;
        std::optional<double> paidEur;
        std::optional<double> receivedIqd;
        std::optional<double> changeIqd;
        qint64 debtAccountId = 0;
        std::optional<QString> debtAccountName;

        bool operator==(const Fields &) const = default;
    };

    TableSettlementInputView() = default;
    explicit TableSettlementInputView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // The edit receives a mutable copy of the fields and its return value is ignored. Setting
    // paidUsd to 5 gives a view with 5 there and the other fields carried over, while this object
    // stays as it was.
    template<class Edit>
    TableSettlementInputView copyWith(Edit &&edit) const
    {
        Fields f = m_f;
        edit(f);
        return TableSettlementInputView(std::move(f));
    }

    const Fields &fields() const { return m_f; }
    const QString &settlementType() const { return m_f.settlementType; }
    const std::optional<QString> &settleCurrency() const { return m_f.settleCurrency; }
    std::optional<double> paidIqd() const { return m_f.paidIqd; }
    std::optional<double> paidUsd() const { return m_f.paidUsd; }
    std::optional<double> paidEur() const { return m_f.paidEur; }
    std::optional<double> receivedIqd() const { return m_f.receivedIqd; }
    std::optional<double> changeIqd() const { return m_f.changeIqd; }
    qint64 debtAccountId() const { return m_f.debtAccountId; }
    const std::optional<QString> &debtAccountName() const { return m_f.debtAccountName; }

    bool operator==(const TableSettlementInputView &) const = default;

private:
    Fields m_f;
};
