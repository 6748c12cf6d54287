#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Server JSON keeps the key order and the integer/real distinction as the server sent them.
using Json = nlohmann::ordered_json;

// A text as a JSON string (UTF-8).
inline Json posJsonText(const QString &value)
{
    return Json(value.toStdString());
}
