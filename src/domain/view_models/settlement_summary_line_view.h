#pragma once

#include <QMap>
#include <QString>

// One line of the paid summary shown before a settlement is confirmed.
class SettlementSummaryLineView
{
public:
    SettlementSummaryLineView() = default;
    SettlementSummaryLineView(QString key, QMap<QString, QString> args)
        : m_key(std::move(key))
        , m_args(std::move(args))
    {
    }

    // Translation key, such as "order.paidIqdLine".
    const QString &key() const { return m_key; }
    // Placeholder name → value.
    const QMap<QString, QString> &args() const { return m_args; }

    bool operator==(const SettlementSummaryLineView &) const = default;

private:
    QString m_key;
    QMap<QString, QString> m_args;
};
