#pragma once

#include <QString>

#include <stdexcept>

// A validation failure: `key` is the dotted translation key that screens show translated
// ("order.id_required"); `label` is an English text or the offending value (a duplicate floor-plan
// label carries the label itself). what() gives the label.
class PosDomainException : public std::runtime_error
{
public:
    PosDomainException(QString key, QString label);

    const QString &key() const { return m_key; }
    const QString &label() const { return m_label; }

private:
    QString m_key;
    QString m_label;
};
