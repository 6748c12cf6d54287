#pragma once

#include "standin/standin_server.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Small conversions between Qt values and the stand-in's JSON.
namespace standin::ju {

inline std::string s(const QString &v)
{
    return v.toStdString();
}

// A text value, or the empty text when the value is not text.
inline QString text(const Json &v)
{
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

inline Json textOrNull(const QString &v)
{
    return v.isEmpty() ? Json(nullptr) : Json(v.toStdString());
}

template<typename T>
Json optional(const std::optional<T> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

inline Json iso(const QDateTime &t)
{
    return t.isValid() ? Json(t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toStdString()) : Json(nullptr);
}

inline Json strings(const QStringList &list)
{
    Json out = Json::array();
    for (const auto &v : list)
        out.push_back(v.toStdString());
    return out;
}

} // namespace standin::ju
