#pragma once

#include <optional>

#include <QtGlobal>

// The order facts the table-order engine validates against. Without an order: no id, both 0.
struct TableOrderView
{
    const std::optional<qint64> orderId;
    const qint64 activeLineCount = 0;
    const qint64 stateVersion = 0;
};
