#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A wait for a lock scope that ran past the guard's limit. The holding action is not disturbed.
class PosConcurrencyException : public std::runtime_error
{
public:
    PosConcurrencyException(QString scope, std::optional<QString> holder);

    const QString &scope() const { return m_scope; }
    // The owner that held the scope when the wait was given up; none when it was not known.
    const std::optional<QString> &holder() const { return m_holder; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_scope;
    std::optional<QString> m_holder;
};
