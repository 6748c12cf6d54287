#pragma once

#include <QMetaType>
#include <QString>
#include <qnamespace.h>

#include <array>
#include <optional>

// The five interface languages, in this order; Arabic is the default and every lookup's fall-back.
enum class PosLocale { ar = 0, ku = 1, fa = 2, en = 3, tr = 4 };
Q_DECLARE_METATYPE(PosLocale)

namespace PosLocales {
inline constexpr std::array<PosLocale, 5> all = {PosLocale::ar, PosLocale::ku, PosLocale::fa, PosLocale::en,
                                                  PosLocale::tr};

QString code(PosLocale locale);
QString nativeName(PosLocale locale);
bool isRightToLeft(PosLocale locale);
// Right to left for Arabic, Kurdish and Persian.
Qt::LayoutDirection textDirection(PosLocale locale);
// None, empty or unknown gives Arabic; the code is trimmed and lower-cased first.
PosLocale fromCode(const std::optional<QString> &code);
// The toolkit's own texts: Arabic for Kurdish, else the locale's own code.
QString materialLocale(PosLocale locale);
QString toolkitLocale(PosLocale locale);
} // namespace PosLocales
