#pragma once

#include "l10n/pos_locale.h"
#include "support/temp_preferences.h"

#include <QWidget>

#include <memory>

class PosLocaleController;

// What every widget test of the kit needs: a temporary preferences file, the process-wide locale
// controller loaded in the given language, the application theme applied and the application's
// direction following the language, as the program sets them up. Undone at the end.
class WidgetTestEnv
{
public:
    explicit WidgetTestEnv(PosLocale locale = PosLocale::en);
    ~WidgetTestEnv();

    PosLocaleController &controller();
    void setLocale(PosLocale locale);

private:
    TempPreferences m_prefs;
};

// A top-level window of the given size, shown, exposed and active (keys and focus reach it).
std::unique_ptr<QWidget> posTestWindow(int width, int height);
// Shows and activates a window made by the test.
bool posShowActive(QWidget *window);
