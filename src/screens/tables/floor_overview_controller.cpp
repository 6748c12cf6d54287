#include "screens/tables/floor_overview_controller.h"

#include <QMetaObject>

FloorOverviewController::FloorOverviewController(QObject *parent)
    : QObject(parent)
{
}

void FloorOverviewController::setLoading(bool value)
{
    if (m_loading == value)
        return;
    m_loading = value;
    touch();
}

void FloorOverviewController::setBusy(bool value)
{
    if (m_busy == value)
        return;
    m_busy = value;
    touch();
}

void FloorOverviewController::setError(std::optional<Error> value)
{
    // Two failures are never equal: a new one always redraws the banner.
    if (!m_error && !value)
        return;
    m_error = std::move(value);
    touch();
}

void FloorOverviewController::setEditing(bool value)
{
    if (m_editing == value)
        return;
    m_editing = value;
    touch();
}

void FloorOverviewController::bump()
{
    ++m_revision;
    touch();
}

void FloorOverviewController::setMenuRefreshing(bool value)
{
    if (m_menuRefreshing == value)
        return;
    m_menuRefreshing = value;
    touch();
}

void FloorOverviewController::touch()
{
    if (m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            emit changed();
        },
        Qt::QueuedConnection);
}
