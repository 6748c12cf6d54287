#pragma once

#include <QString>

// Currency names and symbols for the screen, by ISO code: names in the interface language, symbols
// in its script (the server client's request language).
class PosCurrencyDisplay
{
public:
    struct Row
    {
        const char *code;
        const char *arabicName;
        const char *englishName;
        // Each right-to-left language writes the name in its own spelling, Turkish in Turkish.
        const char *kurdishName;
        const char *persianName;
        const char *turkishName;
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
