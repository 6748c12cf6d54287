#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

class CustomerDisplaySnapshot;
class QWidget;
class TableOrderScreenController;

// The customer display of the table-order screen, fed only while counter wording is in use: each
// change of the order publishes its snapshot; the toolbar's control opens the display again.
class TableOrderCustomerDisplay : public QObject
{
    Q_OBJECT

public:
    // `host`: the page the messages show over; it owns this object.
    TableOrderCustomerDisplay(QWidget *host, TableOrderScreenController *controller);

    // After each menu load: opens the display and follows the order from then on.
    void bind();
    // The page ended: a display this page fed is closed.
    void unbind();
    bool bound() const { return m_bound; }
    QCoro::Task<void> reopen();
    CustomerDisplaySnapshot snapshot() const;

private:
    void sync();

    QWidget *m_host;
    TableOrderScreenController *m_controller;
    bool m_bound = false;
    QMetaObject::Connection m_listener;
};
