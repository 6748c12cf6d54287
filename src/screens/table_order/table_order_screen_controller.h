#pragma once

#include <QObject>

#include <exception>

// The table-order screen's change notifiers in one object: two busy flags, the start's loading
// flag and failure, the settlement flag, and three revision counters that tell the menu, the cart
// and whatever depends on the order's presence to rebuild. Each setter notifies only on a change;
// the grouped signals tell the regions that listen to several notifiers at once.
class TableOrderScreenController : public QObject
{
    Q_OBJECT

public:
    explicit TableOrderScreenController(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    bool lineBusy() const { return m_lineBusy; }
    bool loading() const { return m_loading; }
    const std::exception_ptr &loadError() const { return m_loadError; }
    bool settling() const { return m_settling; }
    int menuRevision() const { return m_menuRevision; }
    int cartRevision() const { return m_cartRevision; }
    int orderPresenceRevision() const { return m_orderPresenceRevision; }

    void setBusy(bool busy);
    void setLineBusy(bool lineBusy);
    void setLoading(bool loading);
    void setLoadError(std::exception_ptr error);
    void setSettling(bool settling);

    void notifyMenu();
    void notifyCartUi();
    void notifyOrderPresence();

signals:
    void busyChanged(bool busy);
    void lineBusyChanged(bool lineBusy);
    void loadingChanged(bool loading);
    void loadErrorChanged();
    void settlingChanged(bool settling);
    void menuRevisionChanged(int revision);
    void cartRevisionChanged(int revision);
    void orderPresenceRevisionChanged(int revision);

    // busy, settling.
    void toolbarChanged();
    // orderPresenceRevision, busy, settling, cartRevision.
    void toolbarActionsChanged();
    // lineBusy, cartRevision.
    void cartLineChanged();

private:
    bool m_busy = false;
    bool m_lineBusy = false;
    bool m_loading = true;
    std::exception_ptr m_loadError;
    bool m_settling = false;
    int m_menuRevision = 0;
    int m_cartRevision = 0;
    int m_orderPresenceRevision = 0;
};
