/*
 * Builds the JSON request headers and decodes answers to JSON objects. safeJsonDecodeMap raises
 * ApiJsonException on a bad answer; posJsonDecodeMap calls it and folds that exception into a
 * message object.
 */
#include "core/api_json.h"

#include "core/pos_api_exception.h"
#include "core/pos_json_decode.h"

PosHeaderList apiJsonHeaders(bool json)
{
    PosHeaderList h;
    h.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (json)
        h.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return h;
}

bool isLikelyHtmlResponse(const QString &body)
{
    for (const QChar c : body) {
        if (c.isSpace())
            continue;
        // The first character that is not a space decides; an empty or blank body gives false.
        return c == QLatin1Char('<');
    }
    return false;
}

Json safeJsonDecodeMap(const QString &body, int status)
{
    // An empty body counts as an empty object, not as an error.
    if (body.isEmpty())
        return Json::object();
    // Checked before decoding, so an HTML page gets a network or firewall text instead of
    // invalidAnswer.
    if (isLikelyHtmlResponse(body))
        throw ApiJsonException(status == 403 ? PosApiTexts::firewall403 : PosApiTexts::unreachableNetwork);
    // Nesting beyond any real answer is refused as text that is not JSON.
    Json parsed = PosJson::decode(body);
    if (parsed.is_discarded())
        throw ApiJsonException(PosApiTexts::invalidAnswer);
    // Valid JSON of another kind, such as [1], ends here.
    if (!parsed.is_object())
        throw ApiJsonException(PosApiTexts::unexpectedAnswer);
    return parsed;
}

Json posJsonDecodeMap(const QString &body, int status, bool *wasNotJson)
{
    if (wasNotJson)
        *wasNotJson = false;
    try {
        return safeJsonDecodeMap(body, status);
    } catch (const ApiJsonException &e) {
        if (wasNotJson)
            *wasNotJson = true;
        return Json{{"message", e.message().toStdString()}};
    }
}
