#pragma once

#include <nlohmann/json.hpp>

// Server JSON keeps the key order and the integer/real distinction as the server sent them.
using Json = nlohmann::ordered_json;
