#pragma once

#include "screens/pos_screen_openers.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// How the tables overview reaches the screens it opens that live elsewhere: the table-order screen
// (pushed above the overview; the task ends when it closes) and the invoice-recall dialog (an
// invoice number of at least 1, or none when cancelled). Hosts and tests fill them; the
// placeholders stand in until the real ones are wired.
struct TablesOverviewOpeners
{
    std::function<QCoro::Task<void>(QWidget *from, TableOrderScreenArgs args)> tableOrder;
    std::function<QCoro::Task<std::optional<qint64>>(QWidget *from)> recallInvoice;

    static TablesOverviewOpeners placeholders();
};
