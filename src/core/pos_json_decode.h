#pragma once

#include "core/json.h"

#include <QByteArrayView>
#include <QString>

#include <string_view>

// The one way bytes from outside (server answers, feed frames, replay pages, disk copies, files
// handed over by another process) become JSON. Copying, comparing and writing out a JSON value
// recurse once per level of nesting, so a value nested deeper than any real answer would exhaust
// the stack long after parsing: such text is refused like text that is not JSON at all.
namespace PosJson {

// Objects and arrays nested deeper than this are refused; no answer of the server comes near it.
inline constexpr int maxNestingDepth = 64;

// The parsed value, or a discarded value (is_discarded()) when the text is not JSON, is not
// UTF-8 or nests deeper than maxNestingDepth.
Json decode(std::string_view utf8);
Json decode(QByteArrayView utf8);
Json decode(const QString &text);

} // namespace PosJson
