#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// A present server value of the wrong kind where a reader expects a definite kind (a text where a
// number belongs, an array element that is not an object). Its text names the key and both kinds,
// short enough for a snack bar.
class PosJsonTypeError : public std::runtime_error
{
public:
    PosJsonTypeError(const std::string &key, const std::string &expected, const std::string &actual);

    const std::string &key() const { return m_key; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    std::string m_key;
};
