/*
 * Turns a refused server answer into the text shown to the user. The constructor keeps the status
 * and body and runs userMessage() over them once for what(); message() derives the same text
 * afresh on each call. refusedRepeat() works on a captured failure, so a caller can ask about it
 * outside its catch block.
 */
#include "core/pos_api_exception.h"

namespace {

QString trimmedText(const Json &body, const char *key)
{
    if (!body.is_object())
        return {};
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

QString jsonValueText(const Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

QString userMessage(int status, const Json &body)
{
    // The order of these tests decides the text: the server's own message wins, then the occupied
    // table, and a status of 500 or more answers before "errors" is looked at.
    if (const QString m = trimmedText(body, "message"); !m.isEmpty())
        return m;
    if (const QString who = trimmedText(body, "occupied_by"); !who.isEmpty())
        return QStringLiteral("الطاولة مشغولة — ") + who;
    if (status >= 500)
        return QStringLiteral("خطأ في الخادم (%1)").arg(status);
    if (body.is_object()) {
        const auto it = body.find("errors");
        if (it != body.end() && it->is_object()) {
            // The first field with a usable text wins: {"a": [], "b": ["x"]} skips the empty list
            // and gives "x".
            for (const auto &[field, value] : it->items()) {
                if (value.is_array() && !value.empty())
                    return jsonValueText(value.front());
                if (value.is_string())
                    return QString::fromStdString(value.get<std::string>());
            }
        }
    }
    return QStringLiteral("خطأ (%1)").arg(status);
}

} // namespace

// m_what must come after m_status and m_body, because message() reads both.
PosApiException::PosApiException(int statusCode, Json body, bool bodyWasNotJson)
    : m_status(statusCode)
    , m_body(std::move(body))
    , m_notJson(bodyWasNotJson)
    , m_what(message().toStdString())
{
}

QString PosApiException::message() const
{
    return userMessage(m_status, m_body);
}

ApiJsonException::ApiJsonException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

bool PosApiException::refusedRepeat(const std::exception_ptr &failure, std::initializer_list<int> statuses)
{
    try {
        // Rethrowing is how the held exception's type is found; the pointer must hold one. Other
        // types end in false.
        std::rethrow_exception(failure);
    } catch (const PosApiException &e) {
        if (!e.answersRepeat())
            return false;
        for (int status : statuses)
            if (e.statusCode() == status)
                return true;
    } catch (...) {
    }
    return false;
}
