#pragma once

#include <QString>

// Currency names and symbols for the screen, by ISO code, in the script of the interface language
// (the server client's request language).
class PosCurrencyDisplay
{
public:
    struct Row
    {
        const char *code;
        const char *arabicName;
        const char *englishName;
        const char *symbol;
    };

    // The 21 known currencies in their fixed order.
    static const Row *rows(int *count);

    static QString name(const QString &code);
    // A Latin interface shows the code instead of an Arabic-script symbol ("IQD", not "د.ع").
    static QString symbol(const QString &code);
    static QString localizeName(const QString &storedName, const QString &code);
    static QString localizeSymbol(const QString &storedSymbol, const QString &code);

    static bool interfaceUsesArabicScript();
    // True when the text holds a character of U+0600 … U+06FF.
    static bool isArabicScript(const QString &text);
};
