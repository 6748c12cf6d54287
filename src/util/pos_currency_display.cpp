#include "util/pos_currency_display.h"

#include "core/pos_api_client.h"

#include <iterator>

namespace {

const PosCurrencyDisplay::Row kRows[] = {
    {"IQD", "دينار عراقي", "Iraqi Dinar", "د.ع"},
    {"USD", "دولار أمريكي", "US Dollar", "$"},
    {"EUR", "يورو", "Euro", "€"},
    {"GBP", "جنيه إسترليني", "British Pound", "£"},
    {"TRY", "ليرة تركية", "Turkish Lira", "₺"},
    {"AED", "درهم إماراتي", "UAE Dirham", "د.إ"},
    {"SAR", "ريال سعودي", "Saudi Riyal", "ر.س"},
    {"KWD", "دينار كويتي", "Kuwaiti Dinar", "د.ك"},
    {"BHD", "دينار بحريني", "Bahraini Dinar", "د.ب"},
    {"OMR", "ريال عماني", "Omani Rial", "ر.ع"},
    {"QAR", "ريال قطري", "Qatari Riyal", "ر.ق"},
    {"JOD", "دينار أردني", "Jordanian Dinar", "د.أ"},
    {"EGP", "جنيه مصري", "Egyptian Pound", "ج.م"},
    {"LBP", "ليرة لبنانية", "Lebanese Pound", "ل.ل"},
    {"SYP", "ليرة سورية", "Syrian Pound", "ل.س"},
    {"CHF", "فرنك سويسري", "Swiss Franc", "CHF"},
    {"CAD", "دولار كندي", "Canadian Dollar", "C$"},
    {"AUD", "دولار أسترالي", "Australian Dollar", "A$"},
    {"CNY", "يوان صيني", "Chinese Yuan", "¥"},
    {"INR", "روبية هندية", "Indian Rupee", "₹"},
    {"RUB", "روبل روسي", "Russian Ruble", "₽"},
};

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
    if (!row)
        return key;
    return QString::fromUtf8(interfaceUsesArabicScript() ? row->arabicName : row->englishName);
}

QString PosCurrencyDisplay::symbol(const QString &code)
{
    const QString key = keyOf(code);
    const Row *row = find(key);
    const QString s = row ? QString::fromUtf8(row->symbol) : key;
    if (!interfaceUsesArabicScript() && isArabicScript(s))
        return key;
    return s;
}

QString PosCurrencyDisplay::localizeName(const QString &storedName, const QString &code)
{
    const QString key = keyOf(code);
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
    if (s.isEmpty() || s == QLatin1String("IQD") || s == QLatin1String("iqd") || s == QStringLiteral("د.ع")
        || s == QStringLiteral("ع.د"))
        return symbol(QStringLiteral("IQD"));
    if (interfaceUsesArabicScript() || !isArabicScript(s))
        return s;
    for (const auto &row : kRows) {
        if (s == QString::fromUtf8(row.symbol))
            return QString::fromUtf8(row.code);
    }
    return s;
}
