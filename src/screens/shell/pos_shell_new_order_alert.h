#pragma once

#include "screens/shell/pos_new_order_overlay.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class PosAppOrderPoller;
class PosRepositories;
class QWidget;

// The new-order toast of the shell's tabbed body, kept in step with the store of online orders.
// A tap on it accepts a dine-in web order and asks for its table; any other order asks for the
// online orders page.
class PosShellNewOrderAlert : public QObject
{
    Q_OBJECT

public:
    PosShellNewOrderAlert(std::shared_ptr<const PosRepositories> repositories, PosAppOrderPoller &orders,
                          PosNewOrderOverlay::Options toastOptions, QObject *parent = nullptr);

    // None while no toast shows.
    PosNewOrderOverlay *toast() const { return m_toast; }
    // Shows, refreshes or removes the toast over `body` from the store's alert; `allowed` is
    // false where the page may show none (market mode, no right to online orders).
    void update(QWidget *body, bool allowed);
    // Puts the toast at its corner of `body`.
    void place(const QWidget *body);
    void remove();
    // The toast was tapped.
    QCoro::Task<void> view();

signals:
    void appOrdersWanted();
    void cashierTableWanted(qint64 tableId);

private:
    const std::shared_ptr<const PosRepositories> m_repositories;
    PosAppOrderPoller &m_orders;
    const PosNewOrderOverlay::Options m_toastOptions;
    QPointer<PosNewOrderOverlay> m_toast;
};
