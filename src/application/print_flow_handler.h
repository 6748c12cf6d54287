#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PosApi;
class PosRepositories;
struct TableFlowOptions;

// Printing the receipt of the table's order, whole or selected lines, and opening the cash drawer.
class PrintFlowHandler : public std::enable_shared_from_this<PrintFlowHandler>
{
public:
    PrintFlowHandler(std::shared_ptr<const PosRepositories> repositories, std::shared_ptr<PosApi> api,
                     std::shared_ptr<const TableFlowOptions> options);

    // The job "receipt:" + order id is marked syncing, then synced or failed; failures propagate.
    // True when the receipt went to a printer, false when the print dialog was cancelled.
    QCoro::Task<bool> printReceipt(std::optional<QList<qint64>> lineIds, qint64 orderId, QString receiptLang,
                                   std::optional<QString> settleCurrency);
    // Completes or fails exactly as the drawer pulse does.
    QCoro::Task<void> openCashDrawer();

private:
    std::shared_ptr<const PosRepositories> m_repositories;
    std::shared_ptr<PosApi> m_api;
    std::shared_ptr<const TableFlowOptions> m_options;
};
