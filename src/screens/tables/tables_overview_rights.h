#pragma once

#include "screens/tables/tables_overview_inputs.h"

// What the signed-in user may do on the tables overview, read from the rights, the section and
// market mode at the moment of asking.
class TablesOverviewRights
{
public:
    explicit TablesOverviewRights(const TablesOverviewInputs &inputs)
        : m_in(inputs)
    {
    }

    // Recalling an invoice: the reopen right, in the dine-in section.
    bool recall() const;
    bool reports() const;
    bool settings() const;
    bool shiftSummary() const;
    // Opening the editor: the explicit floor-plan right, or market mode (park tables only).
    bool edit() const;
    bool counterTables() const;
    // Changing the layout: the explicit floor-plan right.
    bool layout() const;

private:
    const TablesOverviewInputs &m_in;
};
