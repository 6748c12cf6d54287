/*
 * Converts the settings answer to the form view, and edited values to update inputs. fromEntity
 * uses defaults for missing texts and skips list entries that cannot be used. The input builders
 * go the other way and copy what they are given without parsing or trimming it. Each builder fills
 * only its own fields, and the others keep the state of a fresh input.
 */
#include "domain/mappers/pos_settings_mapper.h"

#include "util/pos_currency_display.h"

namespace {

// A number as it is, anything else by its trimmed text; none when missing, null or unreadable.
std::optional<double> looseNumber(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number())
        return PosJson::numberValue(*v);
    // The text "1500" gives the same rate as the number 1500. Text that is not a decimal gives
    // none, not 0.
    const auto text = PosJson::textOf(*v);
    return text ? PosJson::parseDecimal(*text) : std::nullopt;
}

TaxSettingView taxFrom(const Json *taxes, std::string_view key)
{
    if (!taxes)
        return {};
    const Json *tax = PosJsonReader::tolerant(*taxes).object(key);
    if (!tax)
        return {};
    // Strict from here on, unlike the lookup above: a tax member that is not an object counts as
    // no tax, but a mistyped rate throws instead of passing as a rate of 0.
    const PosJsonReader r = PosJsonReader::strict(*tax);
    return {r.isTrue("enabled"), r.number("rate", 0), r.text("label").value_or(QString())};
}

} // namespace

PosSettingsFormView PosSettingsMapper::fromEntity(const PosSettingsEntity &entity)
{
    const PosJsonReader r = entity.snapshot().reader();
    PosSettingsFormView v;

    // The first of "base_currency", "currency" and IQD that is present wins. The code has to be
    // settled before the symbol and the name below, which are localized for it.
    auto base = r.text("base_currency");
    if (!base)
        base = r.text("currency");
    v.baseCurrency = base.value_or(QStringLiteral("IQD")).toUpper();
    v.shiftStart = r.text("pos_shift_start").value_or(QStringLiteral("00:00"));
    v.shiftEnd = r.text("pos_shift_end").value_or(QStringLiteral("23:59"));
    v.currencySymbol = PosCurrencyDisplay::localizeSymbol(r.text("currency_symbol").value_or(QString()), v.baseCurrency);
    v.baseCurrencyName =
        PosCurrencyDisplay::localizeName(r.text("base_currency_name").value_or(QString()), v.baseCurrency);
    // A missing or unreadable rate stays unset instead of becoming 0.
    v.usdRate = looseNumber(r.value("pos_usd_rate"));
    v.eurRate = looseNumber(r.value("pos_eur_rate"));

    if (const Json *list = r.array("exchange_currencies")) {
        for (const Json &element : *list) {
            if (!element.is_object())
                continue;
            const PosJsonReader e = PosJsonReader::tolerant(element);
            // The code " usd " becomes "USD", and that form is used for the name and symbol as
            // well.
            const QString code = e.text("code").value_or(QString()).toUpper().trimmed();
            const auto rate = looseNumber(e.value("rate"));
            // Written as "not greater than 0" so that NaN is refused along with 0 and negative
            // rates; a "<= 0" test would let NaN through. One bad entry is skipped and the rest
            // are kept.
            if (code.isEmpty() || !rate || !(*rate > 0))
                continue;
            v.exchangeCurrencies.append({code, PosCurrencyDisplay::name(code),
                                         PosCurrencyDisplay::localizeSymbol(e.text("symbol").value_or(QString()), code),
                                         *rate});
        }
    }

    if (const Json *list = r.array("settle_currencies")) {
        for (const Json &element : *list) {
            // Entries are trimmed but, unlike the exchange codes, keep their case. Blank ones are
            // dropped and repeated ones are kept.
            const QString t = PosJson::textOf(element).value_or(QString()).trimmed();
            if (!t.isEmpty())
                v.settleCurrencies.append(t);
        }
    }

    const Json *taxes = r.object("taxes");
    v.stateTax = taxFrom(taxes, "state");
    v.serviceTax = taxFrom(taxes, "service");
    return v;
}

PosSettingsUpdateInput PosSettingsMapper::shiftTaxInput(const QString &shiftStart, const QString &shiftEnd,
                                                        const QString &usdRate, const QString &eurRate,
                                                        const QList<std::pair<QString, QString>> &exchangeRates,
                                                        bool taxStateEnabled, const QString &taxStateRate,
                                                        const QString &taxStateLabel, bool taxServiceEnabled,
                                                        const QString &taxServiceRate, const QString &taxServiceLabel)
{
    // Rates stay as text here: " 1500 " keeps its spaces, and a word is not refused at this point.
    PosSettingsUpdateInput input;
    input.shiftStart = shiftStart;
    input.shiftEnd = shiftEnd;
    input.usdRate = usdRate;
    input.eurRate = eurRate;
    input.exchangeRates = exchangeRates;
    input.taxStateEnabled = taxStateEnabled;
    input.taxStateRate = taxStateRate;
    input.taxStateLabel = taxStateLabel;
    input.taxServiceEnabled = taxServiceEnabled;
    input.taxServiceRate = taxServiceRate;
    input.taxServiceLabel = taxServiceLabel;
    return input;
}

PosSettingsUpdateInput PosSettingsMapper::itemNotePresetsInput(const QStringList &presets)
{
    PosSettingsUpdateInput input;
    input.itemNotePresets = presets;
    return input;
}

// Takes the layout as ready JSON and does not look at its shape.
PosSettingsUpdateInput PosSettingsMapper::receiptLayoutInput(const Json &layout)
{
    PosSettingsUpdateInput input;
    input.receiptLayout = layout;
    return input;
}
