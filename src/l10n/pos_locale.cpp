/*
 * Maps each PosLocale to its code, its own name and its text direction, and a code back to its
 * PosLocale. The other lookups rest on code(): fromCode compares against it, and materialLocale
 * and toolkitLocale pass it on. A new language needs a case in both switches and an entry in
 * PosLocales::all, or fromCode will not find it.
 */
#include "l10n/pos_locale.h"

QString PosLocales::code(PosLocale locale)
{
    switch (locale) {
    case PosLocale::ar: return QStringLiteral("ar");
    case PosLocale::ku: return QStringLiteral("ku");
    case PosLocale::fa: return QStringLiteral("fa");
    case PosLocale::en: return QStringLiteral("en");
    case PosLocale::tr: return QStringLiteral("tr");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("ar");
}

QString PosLocales::nativeName(PosLocale locale)
{
    switch (locale) {
    case PosLocale::ar: return QStringLiteral("العربية");
    case PosLocale::ku: return QStringLiteral("کوردی");
    case PosLocale::fa: return QStringLiteral("فارسی");
    case PosLocale::en: return QStringLiteral("English");
    case PosLocale::tr: return QStringLiteral("Türkçe");
    }
    return {};
}

bool PosLocales::isRightToLeft(PosLocale locale)
{
    return locale == PosLocale::ar || locale == PosLocale::ku || locale == PosLocale::fa;
}

Qt::LayoutDirection PosLocales::textDirection(PosLocale locale)
{
    return isRightToLeft(locale) ? Qt::RightToLeft : Qt::LeftToRight;
}

PosLocale PosLocales::fromCode(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return PosLocale::ar;
    // " EN " becomes "en" and matches; "en-US" equals no code and ends as Arabic, as does text of
    // blanks alone.
    const QString c = code->trimmed().toLower();
    for (PosLocale l : all)
        if (PosLocales::code(l) == c)
            return l;
    return PosLocale::ar;
}

QString PosLocales::materialLocale(PosLocale locale)
{
    return locale == PosLocale::ku ? QStringLiteral("ar") : code(locale);
}

QString PosLocales::toolkitLocale(PosLocale locale)
{
    return code(locale);
}
