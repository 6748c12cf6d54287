#pragma once

#include "screens/table_order/menu/menu_browser_index.h"

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// The table-order screen's change notifiers in one object: two busy flags, the start's loading
// flag and failure, the settlement flag, the menu browser's state, and two revision counters that
// tell the cart and whatever depends on the order's presence to rebuild. Each setter notifies only
// on a change; the grouped signals tell the regions that listen to several notifiers at once.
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
    int cartRevision() const { return m_cartRevision; }
    int orderPresenceRevision() const { return m_orderPresenceRevision; }

    void setBusy(bool busy);
    void setLineBusy(bool lineBusy);
    void setLoading(bool loading);
    void setLoadError(std::exception_ptr error);
    void setSettling(bool settling);

    // The menu browser: the loaded menu, the category open (none: the category grid) and the
    // search text.
    const std::shared_ptr<const MenuBrowserIndex> &menuIndex() const { return m_menuIndex; }
    std::optional<qint64> openCategoryId() const { return m_openCategoryId; }
    const QString &menuQuery() const { return m_menuQuery; }
    // A new load: the browser goes back to the categories with an empty search.
    void setMenu(std::shared_ptr<const MenuBrowserIndex> index);
    // Opening a category or going back to the grid empties the search.
    void setOpenCategory(std::optional<qint64> categoryId);
    void setMenuQuery(const QString &query);

    void notifyCartUi();
    void notifyOrderPresence();

signals:
    void busyChanged(bool busy);
    void lineBusyChanged(bool lineBusy);
    void loadingChanged(bool loading);
    void loadErrorChanged();
    void settlingChanged(bool settling);
    void menuChanged();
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
    std::shared_ptr<const MenuBrowserIndex> m_menuIndex = std::make_shared<const MenuBrowserIndex>();
    std::optional<qint64> m_openCategoryId;
    QString m_menuQuery;
    int m_cartRevision = 0;
    int m_orderPresenceRevision = 0;
};
