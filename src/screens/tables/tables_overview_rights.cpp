/*
 * Works out each right afresh from the permissions, section and market mode behind a held
 * reference, so the inputs must outlive this object.
 */
#include "screens/tables/tables_overview_rights.h"

bool TablesOverviewRights::recall() const
{
    return m_in.permissions.canReopen() && m_in.section == QLatin1String("dine_in");
}

bool TablesOverviewRights::reports() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.reports"));
}

bool TablesOverviewRights::settings() const
{
    return m_in.permissions.canOpenSettingsMenu();
}

bool TablesOverviewRights::shiftSummary() const
{
    // No permission is consulted: being in the dine-in section outside market mode is enough.
    return !m_in.marketCounter && m_in.section == QLatin1String("dine_in");
}

bool TablesOverviewRights::edit() const
{
    // Market mode alone suffices here while layout() stays false.
    return m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan")) || m_in.marketCounter;
}

bool TablesOverviewRights::counterTables() const
{
    return m_in.marketCounter && m_in.permissions.canTables();
}

bool TablesOverviewRights::layout() const
{
    return m_in.permissions.hasExplicit(QStringLiteral("pos.floor_plan"));
}
