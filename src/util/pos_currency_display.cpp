/*
 * Gives currency names and symbols from a fixed table, in the language of the interface. Codes are
 * trimmed and put in upper case before the table is searched, and the language is read again at
 * every call, so a change shows at the next one. The two localize methods prefer the table to the
 * stored text and fall back on that text only for a code the table lacks.
 */
#include "util/pos_currency_display.h"

#include "core/pos_api_client.h"

#include <iterator>

namespace {

// Rows are filled by position, so the columns must keep the order of Row's members. Codes must be
// in upper case, because find compares them exactly with what keyOf returns.
const PosCurrencyDisplay::Row kRows[] = {
    {"IQD", "دينار عراقي", "Iraqi Dinar", "دیناری عێراقی", "دینار عراق", "Irak Dinarı", "د.ع"},
    {"USD", "دولار أمريكي", "US Dollar", "دۆلاری ئەمریکی", "دلار آمریکا", "ABD Doları", "$"},
    {"EUR", "يورو", "Euro", "یۆرۆ", "یورو", "Euro", "€"},
    {"GBP", "جنيه إسترليني", "British Pound", "پاوەندی بەریتانی", "پوند انگلیس", "İngiliz Sterlini", "£"},
    {"TRY", "ليرة تركية", "Turkish Lira", "لیرەی تورکی", "لیر ترکیه", "Türk Lirası", "₺"},
    {"AED", "درهم إماراتي", "UAE Dirham", "دیرهەمی ئیماراتی", "درهم امارات", "BAE Dirhemi", "د.إ"},
    {"SAR", "ريال سعودي", "Saudi Riyal", "ڕیاڵی سعوودی", "ریال سعودی", "Suudi Riyali", "ر.س"},
    {"KWD", "دينار كويتي", "Kuwaiti Dinar", "دیناری کوەیتی", "دینار کویت", "Kuveyt Dinarı", "د.ك"},
    {"BHD", "دينار بحريني", "Bahraini Dinar", "دیناری بەحرەینی", "دینار بحرین", "Bahreyn Dinarı", "د.ب"},
    {"OMR", "ريال عماني", "Omani Rial", "ڕیاڵی عومانی", "ریال عمان", "Umman Riyali", "ر.ع"},
    {"QAR", "ريال قطري", "Qatari Riyal", "ڕیاڵی قەتەری", "ریال قطر", "Katar Riyali", "ر.ق"},
    {"JOD", "دينار أردني", "Jordanian Dinar", "دیناری ئوردنی", "دینار اردن", "Ürdün Dinarı", "د.أ"},
    {"EGP", "جنيه مصري", "Egyptian Pound", "پاوەندی میسری", "پوند مصر", "Mısır Lirası", "ج.م"},
    {"LBP", "ليرة لبنانية", "Lebanese Pound", "لیرەی لوبنانی", "لیر لبنان", "Lübnan Lirası", "ل.ل"},
    {"SYP", "ليرة سورية", "Syrian Pound", "لیرەی سووری", "لیر سوریه", "Suriye Lirası", "ل.س"},
    {"CHF", "فرنك سويسري", "Swiss Franc", "فرەنکی سویسری", "فرانک سوئیس", "İsviçre Frangı", "CHF"},
    {"CAD", "دولار كندي", "Canadian Dollar", "دۆلاری کەنەدی", "دلار کانادا", "Kanada Doları", "C$"},
    {"AUD", "دولار أسترالي", "Australian Dollar", "دۆلاری ئوسترالی", "دلار استرالیا", "Avustralya Doları", "A$"},
    {"CNY", "يوان صيني", "Chinese Yuan", "یوانی چینی", "یوان چین", "Çin Yuanı", "¥"},
    {"INR", "روبية هندية", "Indian Rupee", "ڕووپیەی هیندی", "روپیه هند", "Hindistan Rupisi", "₹"},
    {"RUB", "روبل روسي", "Russian Ruble", "ڕۆبڵی ڕووسی", "روبل روسیه", "Rus Rublesi", "₽"},
};

// The result points into the static table, so it stays valid and is not to be deleted; null means
// an unknown code.
const PosCurrencyDisplay::Row *find(const QString &key)
{
    for (const auto &row : kRows) {
        if (key == QLatin1String(row.code))
            return &row;
    }
    return nullptr;
}

QString keyOf(const QString &code)
{
    return code.trimmed().toUpper();
}

} // namespace

const PosCurrencyDisplay::Row *PosCurrencyDisplay::rows(int *count)
{
    if (count)
        *count = int(std::size(kRows));
    return kRows;
}

bool PosCurrencyDisplay::interfaceUsesArabicScript()
{
    const QString lang = PosApiClient::uiLang().trimmed().toLower();
    return lang == QLatin1String("ar") || lang == QLatin1String("ku") || lang == QLatin1String("fa");
}

bool PosCurrencyDisplay::isArabicScript(const QString &text)
{
    // One character of the Arabic block is enough, so a symbol with Latin full stops between its
    // letters counts too.
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    }
    return false;
}

QString PosCurrencyDisplay::name(const QString &code)
{
    const QString key = keyOf(code);
    const Row *row = find(key);
    // An unknown code is returned in its normalized form: " xyz " gives "XYZ".
    if (!row)
        return key;
    const QString lang = PosApiClient::uiLang().trimmed().toLower();
    // Any language not named here gets the English name.
    const char *text = lang == QLatin1String("ar")   ? row->arabicName
                       : lang == QLatin1String("ku") ? row->kurdishName
                       : lang == QLatin1String("fa") ? row->persianName
                       : lang == QLatin1String("tr") ? row->turkishName
                                                     : row->englishName;
    return QString::fromUtf8(text);
}

QString PosCurrencyDisplay::symbol(const QString &code)
{
    const QString key = keyOf(code);
    const Row *row = find(key);
    const QString s = row ? QString::fromUtf8(row->symbol) : key;
    // In an English interface IQD therefore shows as "IQD", while USD keeps "$".
    if (!interfaceUsesArabicScript() && isArabicScript(s))
        return key;
    return s;
}

QString PosCurrencyDisplay::localizeName(const QString &storedName, const QString &code)
{
    const QString key = keyOf(code);
    // The stored name is looked at only when the table lacks the code, so a known currency follows
    // the interface language whatever was stored.
    if (find(key))
        return name(key);
    const QString stored = storedName.trimmed();
    return stored.isEmpty() ? key : stored;
}

QString PosCurrencyDisplay::localizeSymbol(const QString &storedSymbol, const QString &code)
{
    const QString key = keyOf(code);
    if (!key.isEmpty() && find(key))
        return symbol(key);
    const QString s = storedSymbol.trimmed();
    // Reached with an empty or unknown code. A blank symbol and the listed dinar spellings all
    // count as IQD, and go through symbol() so that the interface's script decides between letters
    // and code.
    if (s.isEmpty() || s == QLatin1String("IQD") || s == QLatin1String("iqd") || s == QStringLiteral("د.ع")
        || s == QStringLiteral("ع.د"))
        return symbol(QStringLiteral("IQD"));
    if (interfaceUsesArabicScript() || !isArabicScript(s))
        return s;
    // Only an Arabic symbol in an interface of another script gets this far. It is searched for
    // backwards, from symbol to code: the symbol of the AED row gives "AED". One that no row has
    // is returned as stored.
    for (const auto &row : kRows) {
        if (s == QString::fromUtf8(row.symbol))
            return QString::fromUtf8(row.code);
    }
    return s;
}
