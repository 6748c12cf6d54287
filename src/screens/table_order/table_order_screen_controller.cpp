#include "screens/table_order/table_order_screen_controller.h"

TableOrderScreenController::TableOrderScreenController(QObject *parent)
    : QObject(parent)
{
    connect(this, &TableOrderScreenController::busyChanged, this, &TableOrderScreenController::toolbarChanged);
    connect(this, &TableOrderScreenController::settlingChanged, this, &TableOrderScreenController::toolbarChanged);
    connect(this, &TableOrderScreenController::orderPresenceRevisionChanged, this,
            &TableOrderScreenController::toolbarActionsChanged);
    connect(this, &TableOrderScreenController::busyChanged, this, &TableOrderScreenController::toolbarActionsChanged);
    connect(this, &TableOrderScreenController::settlingChanged, this,
            &TableOrderScreenController::toolbarActionsChanged);
    connect(this, &TableOrderScreenController::cartRevisionChanged, this,
            &TableOrderScreenController::toolbarActionsChanged);
    connect(this, &TableOrderScreenController::lineBusyChanged, this, &TableOrderScreenController::cartLineChanged);
    connect(this, &TableOrderScreenController::cartRevisionChanged, this, &TableOrderScreenController::cartLineChanged);
}

void TableOrderScreenController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void TableOrderScreenController::setLineBusy(bool lineBusy)
{
    if (m_lineBusy == lineBusy)
        return;
    m_lineBusy = lineBusy;
    emit lineBusyChanged(lineBusy);
}

void TableOrderScreenController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void TableOrderScreenController::setLoadError(std::exception_ptr error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    emit loadErrorChanged();
}

void TableOrderScreenController::setSettling(bool settling)
{
    if (m_settling == settling)
        return;
    m_settling = settling;
    emit settlingChanged(settling);
}

void TableOrderScreenController::setMenu(std::shared_ptr<const MenuBrowserIndex> index)
{
    m_menuIndex = std::move(index);
    m_openCategoryId.reset();
    m_menuQuery.clear();
    emit menuChanged();
}

void TableOrderScreenController::setOpenCategory(std::optional<qint64> categoryId)
{
    m_openCategoryId = categoryId;
    m_menuQuery.clear();
    emit menuChanged();
}

void TableOrderScreenController::setMenuQuery(const QString &query)
{
    if (m_menuQuery == query)
        return;
    m_menuQuery = query;
    emit menuChanged();
}

void TableOrderScreenController::notifyCartUi()
{
    emit cartRevisionChanged(++m_cartRevision);
}

void TableOrderScreenController::notifyOrderPresence()
{
    emit orderPresenceRevisionChanged(++m_orderPresenceRevision);
}
