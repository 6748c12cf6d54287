#pragma once

#include <QString>

#include <exception>
#include <optional>

enum class AppErrorKind { offline, timeout, server, client, unauthorized, notFound, badResponse, unknown };

// Any error sorted for the user; the message is never blank and at most 320 characters plus "…".
struct ClassifiedAppError
{
    AppErrorKind kind = AppErrorKind::unknown;
    std::optional<QString> message;
};

ClassifiedAppError classifyAppError(const std::exception_ptr &error);
ClassifiedAppError classifyAppError(const std::exception &error);

// The textual form of any error: what() for standard exceptions (the translated notice for a busy
// storage or an answer that cannot be read), empty for anything else.
QString posErrorText(const std::exception_ptr &error);
