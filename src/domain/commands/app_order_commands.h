#pragma once

// Online orders, debt accounts and reopening.

#include <QString>

#include <optional>

struct PollAppOrdersCommand
{
    // 0 or more.
    const qint64 sinceId = 0;
    // −1 when the caller knows no count.
    const qint64 knownCount = -1;
    const QString kitchenSig;
};

struct AcceptOrderCommand
{
    const qint64 orderId = 0;
};

struct RejectOrderCommand
{
    const qint64 orderId = 0;
    const std::optional<QString> reason;
};

// The history is always asked for in pages of 200.
class AppOrdersHistoryQuery
{
public:
    static constexpr qint64 pageLimit = 200;

    AppOrdersHistoryQuery(std::optional<QString> from, std::optional<QString> to, QString status)
        : from(std::move(from))
        , to(std::move(to))
        , status(std::move(status))
    {
    }

    const std::optional<QString> from;
    const std::optional<QString> to;
    const QString status;
    const qint64 limit = pageLimit;
};

struct ReopenPosOrderCommand
{
    const qint64 orderId = 0;
};

struct CreateDebtAccountCommand
{
    const QString name;
    const QString type;
    const std::optional<QString> notes;
};

// A field that is none stays unchanged.
struct UpdateDebtAccountCommand
{
    const qint64 id = 0;
    const std::optional<QString> name;
    const std::optional<QString> type;
    const std::optional<QString> notes;
    const std::optional<bool> isActive;
};
