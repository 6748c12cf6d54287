#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class FloorOverviewController;

// The header's actions on the tables overview: the menu refresh, invoice recall, settings and
// reports, the register's setup and, in market mode, the register's counter tables. Each checks its
// right again and ignores repeats while it runs.
class TablesOverviewActions : public QObject
{
    Q_OBJECT

public:
    explicit TablesOverviewActions(FloorOverviewController *controller);

    QCoro::Task<void> addParkTable();
    QCoro::Task<void> removeParkTable();
    QCoro::Task<void> recallInvoice();
    QCoro::Task<void> refreshMenu();
    void openSettingsReports();
    void openRegisterSetup();

signals:
    // The menu refresh failed on the network: its own line, not the generic one.
    void menuRefreshFailed(const QString &text);

private:
    QCoro::Task<std::optional<qint64>> boundRegister();
    QCoro::Task<void> changeParkTables(std::optional<qint64> removeTableId);
    // The reopened order's table opened, then the floors reloaded and the recall told.
    QCoro::Task<void> showRecalled(qint64 number, std::optional<qint64> tableId, QString tableLabel);

    FloorOverviewController *m_c;
    bool m_recalling = false;
};
