/*
 * Lays out a money label for a text direction through PosBidi.
 */
#include "screens/settings/pos_settings_sections.h"

#include "l10n/pos_bidi_isolate.h"

QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction)
{
    return PosBidi::isolateAmountLine(money, direction);
}
