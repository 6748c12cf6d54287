/*
 * Builds refusals from an HTTP status and a JSON body with a "message"; only invalid() adds
 * "errors".
 */
#include "standin/refusal.h"

namespace standin {

Refusal Refusal::unauthenticated()
{
    return {401, Json{{"message", "Unauthenticated."}}};
}

Refusal Refusal::forbidden()
{
    return {403, Json{{"message", "This action is unauthorized."}}};
}

Refusal Refusal::notFound(const QString &message)
{
    return {404, Json{{"message", message.toStdString()}}};
}

// The field holds an array even for one text: "password" and "Wrong" give "errors" as {"password":
// ["Wrong"]}.
Refusal Refusal::invalid(const QString &field, const QString &text)
{
    Json errors = Json::object();
    errors[field.toStdString()] = Json::array({text.toStdString()});
    return {422, Json{{"message", text.toStdString()}, {"errors", errors}}};
}

Refusal Refusal::conflict(const QString &message)
{
    return {409, Json{{"message", message.toStdString()}}};
}

} // namespace standin
