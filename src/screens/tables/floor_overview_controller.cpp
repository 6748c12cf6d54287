#include "screens/tables/floor_overview_controller.h"

FloorOverviewController::FloorOverviewController(QObject *parent)
    : QObject(parent)
    , m_batch(this, [this] { emit changed(); })
{
}

void FloorOverviewController::setLoading(bool value)
{
    m_batch.assign(m_loading, value);
}

void FloorOverviewController::setBusy(bool value)
{
    m_batch.assign(m_busy, value);
}

void FloorOverviewController::setError(std::optional<Error> value)
{
    // Two failures are never equal: a new one always redraws the banner.
    if (!m_error && !value)
        return;
    m_error = std::move(value);
    m_batch.touch();
}

void FloorOverviewController::setEditing(bool value)
{
    m_batch.assign(m_editing, value);
}

void FloorOverviewController::bump()
{
    m_batch.bump();
}

void FloorOverviewController::setMenuRefreshing(bool value)
{
    m_batch.assign(m_menuRefreshing, value);
}
