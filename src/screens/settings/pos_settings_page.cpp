/*
 * Keeps the settings pages by id and owns them; adding a second page under an id destroys the
 * first.
 */
#include "screens/settings/pos_settings_page.h"

void PosSettingsPageRegistry::add(std::unique_ptr<PosSettingsPage> page)
{
    const PosSettingsNav id = page->id();
    m_pages[id] = std::move(page);
}

PosSettingsPage *PosSettingsPageRegistry::page(PosSettingsNav id) const
{
    const auto found = m_pages.find(id);
    return found == m_pages.end() ? nullptr : found->second.get();
}
