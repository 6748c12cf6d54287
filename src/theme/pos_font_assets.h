#pragma once

#include <QString>
#include <QStringList>

// The fonts compiled into the program's resources: the interface font and the receipt fonts.
namespace PosFontAssets {
inline const QString kufiFamily = QStringLiteral("Noto Kufi Arabic");
inline const QString sansFamily = QStringLiteral("Noto Sans");
inline const QString sansArabicFamily = QStringLiteral("Noto Sans Arabic");

inline const QString kufiRegular = QStringLiteral(":/fonts/NotoKufiArabic-Regular.ttf");
inline const QString kufiBold = QStringLiteral(":/fonts/NotoKufiArabic-Bold.ttf");
inline const QString sansRegular = QStringLiteral(":/fonts/NotoSans-Regular.ttf");
inline const QString sansBold = QStringLiteral(":/fonts/NotoSans-Bold.ttf");
inline const QString sansArabicRegular = QStringLiteral(":/fonts/NotoSansArabic-Regular.ttf");
inline const QString sansArabicBold = QStringLiteral(":/fonts/NotoSansArabic-Bold.ttf");

QStringList allPaths();

// Registers every bundled font with the application's font database once; later calls do nothing.
// Gives the resource paths that could not be registered.
QStringList ensureRegistered();
} // namespace PosFontAssets
