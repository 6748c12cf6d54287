#pragma once

#include "platform/pos_preferences.h"

#include <QTemporaryDir>

#include <memory>

// Installs a fresh preferences file in a temporary folder as the process-wide store for the
// lifetime of the object.
class TempPreferences
{
public:
    TempPreferences();
    ~TempPreferences();

    PosPreferences &prefs() { return *m_prefs; }
    QString path() const;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<PosPreferences> m_prefs;
};
