#include "core/pos_json_decode.h"

namespace PosJson {

Json decode(std::string_view utf8)
{
    // The callback sees every container as it opens, with the number of containers around it; the
    // parser itself does not recurse, so the check costs no stack of its own.
    bool tooDeep = false;
    const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t event, Json &) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= maxNestingDepth) {
            tooDeep = true;
            return false; // skipped: nothing below it is built
        }
        return true;
    };
    Json parsed = Json::parse(utf8.begin(), utf8.end(), limitDepth, /*allow_exceptions=*/false);
    if (tooDeep)
        return Json(Json::value_t::discarded);
    return parsed;
}

Json decode(QByteArrayView utf8)
{
    return decode(std::string_view(utf8.data(), size_t(utf8.size())));
}

Json decode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return decode(QByteArrayView(utf8));
}

} // namespace PosJson
