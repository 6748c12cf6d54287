/*
 * Points the shared PosPreferences instance at an INI file in a temporary folder and clears it on
 * destruction.
 */
#include "support/temp_preferences.h"

TempPreferences::TempPreferences()
    : m_prefs(std::make_shared<PosPreferences>(m_dir.filePath(QStringLiteral("velmora_pos.ini"))))
{
    PosPreferences::setInstance(m_prefs);
}

TempPreferences::~TempPreferences()
{
    PosPreferences::setInstance(nullptr);
}

QString TempPreferences::path() const
{
    return m_prefs->filePath();
}
