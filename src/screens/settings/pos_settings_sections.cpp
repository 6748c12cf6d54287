#include "screens/settings/pos_settings_sections.h"

#include "l10n/pos_bidi_isolate.h"

QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction)
{
    const qsizetype blank = money.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return PosBidi::isolateAmount(money, QString(), direction);
    return PosBidi::isolateAmount(money.left(blank), money.mid(blank + 1), direction);
}
