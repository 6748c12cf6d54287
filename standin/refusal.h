#pragma once

#include "standin/standin_server.h"

#include <QString>

namespace standin {

// A request the stand-in refuses: the status and the JSON body it answers with. Thrown by the
// restaurant and the route helpers, turned into an answer by the route wrapper.
struct Refusal
{
    int status;
    Json body;

    static Refusal unauthenticated();
    static Refusal forbidden();
    static Refusal notFound(const QString &message);
    // 422 with one field error; the message repeats it, as the client shows the message first.
    static Refusal invalid(const QString &field, const QString &text);
    static Refusal conflict(const QString &message);
};

} // namespace standin
