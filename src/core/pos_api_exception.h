#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <initializer_list>
#include <stdexcept>

// A server answer outside 2xx: its status, its decoded body, and the user text derived from them.
class PosApiException : public std::exception
{
public:
    PosApiException(int statusCode, Json body, bool bodyWasNotJson = false);

    int statusCode() const { return m_status; }
    const Json &body() const { return m_body; }
    // True when the answer was not a JSON object and the body is the folded {"message": …}.
    bool bodyWasNotJson() const { return m_notJson; }
    // True when it answered a second send of a change whose first went out whole without an
    // answer: the server may have taken the first, and refused the second for that.
    bool answersRepeat() const { return m_answersRepeat; }
    void setAnswersRepeat(bool repeat) { m_answersRepeat = repeat; }
    // The failure is such an answer to a second send, with one of the statuses.
    static bool refusedRepeat(const std::exception_ptr &failure, std::initializer_list<int> statuses);

    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_status;
    Json m_body;
    bool m_notJson;
    bool m_answersRepeat = false;
    std::string m_what;
};

// An answer that is not a JSON object; carries the Arabic user text. The decoder folds it into an
// answer body, so it never reaches callers of the client.
class ApiJsonException : public std::exception
{
public:
    explicit ApiJsonException(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
