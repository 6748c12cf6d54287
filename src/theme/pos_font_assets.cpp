/*
 * Registers the bundled fonts on the first call and keeps the paths that failed in a static list,
 * where a negative id means failure.
 */
#include "theme/pos_font_assets.h"

#include <QFontDatabase>

QStringList PosFontAssets::allPaths()
{
    return {kufiRegular, kufiBold, sansRegular, sansBold, sansArabicRegular, sansArabicBold};
}

QStringList PosFontAssets::ensureRegistered()
{
    static const QStringList failed = [] {
        QStringList missing;
        for (const QString &path : allPaths()) {
            if (QFontDatabase::addApplicationFont(path) < 0)
                missing << path;
        }
        return missing;
    }();
    return failed;
}
