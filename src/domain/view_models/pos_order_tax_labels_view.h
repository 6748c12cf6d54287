#pragma once

#include <QString>

#include <optional>

// The display labels of the order's state and service taxes, as the server names them.
class PosOrderTaxLabelsView
{
public:
    PosOrderTaxLabelsView() = default;
    PosOrderTaxLabelsView(std::optional<QString> stateLabel, std::optional<QString> serviceLabel)
        : m_stateLabel(std::move(stateLabel))
        , m_serviceLabel(std::move(serviceLabel))
    {
    }

    const std::optional<QString> &stateLabel() const { return m_stateLabel; }
    const std::optional<QString> &serviceLabel() const { return m_serviceLabel; }

    // For kind "state" or "service", that label trimmed when it is not empty; else the fallback.
    QString labelFor(QStringView kind, const QString &fallback) const;

    bool operator==(const PosOrderTaxLabelsView &) const = default;

private:
    std::optional<QString> m_stateLabel;
    std::optional<QString> m_serviceLabel;
};
