/*
 * Checks the restaurant settings and the print stations, and turns the settings into an update
 * command. prepareSettingsUpdate sends each given field through its own validator, and small local
 * helpers map absent or blank text to no value. Print configurations take a separate path: the
 * station count first, then for each station its key and its ranges. Nothing is collected on
 * failure: the first failed check throws, so the order of the checks decides which error is
 * reported.
 */
#include "domain/engines/pos_settings_engine.h"

#include "core/pos_json_reader.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/services/shift_time_math.h"

#include <QSet>

namespace {

// Written so that NaN fails too.
bool settingsEngineWithin(double value, double lo, double hi)
{
    // NaN compares false with both bounds. The bounds themselves are inside: 8 and 28 both pass a
    // range of 8 to 28.
    return value >= lo && value <= hi;
}

// Trimmed text, none when blank.
std::optional<QString> settingsEngineLabel(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The rate of a tax when its rate or its flag is given; otherwise none.
std::optional<double> settingsEngineTaxRate(const std::optional<QString> &rate, const std::optional<bool> &enabled,
                                            const QString &which)
{
    // A flag without a rate is checked as the rate "0": switching a tax on alone throws the
    // rate-required error, while switching it off alone gives a rate of 0. A rate without a flag
    // is checked as for a disabled tax, so 0 passes.
    if (!rate && !enabled)
        return std::nullopt;
    return PosSettingsEngine::validateTaxRate(rate.value_or(QStringLiteral("0")), enabled.value_or(false), which).value;
}

// Blank rates are skipped, while any other rate must be valid or the whole update fails. A list
// with nothing but blank rates gives the same result as no list.
std::optional<QMap<QString, double>> settingsEngineExchangeRates(
    const std::optional<QList<std::pair<QString, QString>>> &rates)
{
    if (!rates || rates->isEmpty())
        return std::nullopt;
    QMap<QString, double> out;
    for (const auto &[code, rate] : *rates) {
        if (rate.trimmed().isEmpty())
            continue;
        // Codes are upper-cased here, so "usd" and "USD" share one entry and the later of the two
        // wins.
        out.insert(code.toUpper(), PosSettingsEngine::validateExchangeRate(rate));
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Absent text and blank text both end as no value; the difference that optionalExchangeRateText
// makes between them is dropped here.
std::optional<double> settingsEngineRate(const std::optional<QString> &text)
{
    const std::optional<ExchangeRateValue> rate = PosSettingsEngine::optionalExchangeRateText(text);
    return rate ? rate->value : std::nullopt;
}

} // namespace

// The checks run as start time, end time, USD, EUR, the rate list, state tax, service tax. The tax
// flags, note presets and receipt layout are copied as given.
UpdatePosSettingsCommand PosSettingsEngine::prepareSettingsUpdate(const PosSettingsUpdateInput &input)
{
    std::optional<QString> shiftStart;
    if (input.shiftStart)
        shiftStart = validateShiftTime(*input.shiftStart, QStringLiteral("start")).value;
    std::optional<QString> shiftEnd;
    if (input.shiftEnd)
        shiftEnd = validateShiftTime(*input.shiftEnd, QStringLiteral("end")).value;
    const std::optional<double> usdRate = settingsEngineRate(input.usdRate);
    const std::optional<double> eurRate = settingsEngineRate(input.eurRate);
    const std::optional<QMap<QString, double>> exchangeRates = settingsEngineExchangeRates(input.exchangeRates);
    const std::optional<double> taxStateRate =
        settingsEngineTaxRate(input.taxStateRate, input.taxStateEnabled, QStringLiteral("state"));
    const std::optional<QString> taxStateLabel = settingsEngineLabel(input.taxStateLabel);
    const std::optional<double> taxServiceRate =
        settingsEngineTaxRate(input.taxServiceRate, input.taxServiceEnabled, QStringLiteral("service"));
    const std::optional<QString> taxServiceLabel = settingsEngineLabel(input.taxServiceLabel);
    return UpdatePosSettingsCommand{
        .shiftStart = shiftStart,
        .shiftEnd = shiftEnd,
        .usdRate = usdRate,
        .eurRate = eurRate,
        .exchangeRates = exchangeRates,
        .taxStateEnabled = input.taxStateEnabled,
        .taxStateRate = taxStateRate,
        .taxStateLabel = taxStateLabel,
        .taxServiceEnabled = input.taxServiceEnabled,
        .taxServiceRate = taxServiceRate,
        .taxServiceLabel = taxServiceLabel,
        .itemNotePresets = input.itemNotePresets,
        .receiptLayout = input.receiptLayout,
    };
}

ShiftTimeValue PosSettingsEngine::validateShiftTime(const QString &text, const QString &which)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw PosDomainException(QStringLiteral("settings.shift_") + which + QStringLiteral("_required"),
                                 QStringLiteral("Shift ") + which + QStringLiteral(" time is required"));
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    // The range check reads the first two parts, so "18:30:00" is accepted too; the whole trimmed
    // text then goes to normalize24.
    if (parts.size() >= 2) {
        const std::optional<qint64> hour = PosJson::parseInteger(parts.at(0));
        const std::optional<qint64> minute = PosJson::parseInteger(parts.at(1));
        if (hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59)
            return ShiftTimeValue{ShiftTimeMath::normalize24(trimmed)};
    }
    // Shared exit for text without a colon, parts that are not integers, and values out of range
    // such as "24:00". The message quotes the text untrimmed.
    throw PosDomainException(QStringLiteral("settings.shift_") + which + QStringLiteral("_invalid"),
                             QStringLiteral("Invalid shift ") + which + QStringLiteral(" time: ") + text);
}

TaxRateValue PosSettingsEngine::validateTaxRate(const QString &text, bool enabled, const QString &which)
{
    // parseDecimal gives none for "nan", "inf" and "1e400" too, so they count as 0.
    const double rate = PosJson::parseDecimal(text).value_or(0.0);
    // The range holds for a disabled tax as well: 100 passes, 100.5 and -1 are refused whatever
    // the flag.
    if (rate < 0 || rate > 100)
        throw PosDomainException(QStringLiteral("settings.tax_") + which + QStringLiteral("_rate_invalid"),
                                 QStringLiteral("Tax rate must be between 0 and 100.0"));
    // Negative rates are gone by now, so this catches a rate of exactly 0, including one that came
    // from unreadable text.
    if (enabled && rate <= 0)
        throw PosDomainException(QStringLiteral("settings.tax_") + which + QStringLiteral("_rate_required"),
                                 QStringLiteral("Tax rate is required when tax is enabled"));
    return TaxRateValue{rate};
}

double PosSettingsEngine::validateExchangeRate(const QString &text)
{
    const std::optional<double> rate = PosJson::parseDecimal(text);
    // Unreadable text, zero and negative rates share one error. The negated comparison would
    // refuse NaN as well.
    if (!rate || !(*rate > 0))
        throw PosDomainException(QStringLiteral("settings.fx_rate_invalid"),
                                 QStringLiteral("Exchange rate must be greater than zero"));
    return *rate;
}

std::optional<ExchangeRateValue> PosSettingsEngine::optionalExchangeRateText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    if (text->trimmed().isEmpty())
        return ExchangeRateValue{};
    return ExchangeRateValue{validateExchangeRate(*text)};
}

void PosSettingsEngine::requireStations(qsizetype count)
{
    if (count < 1)
        throw PosDomainException(QStringLiteral("print_config.stations_required"),
                                 QStringLiteral("At least one print station is required"));
}

// The caller owns `seen` and must pass the same set for all stations of one configuration, or
// duplicates go unnoticed. " bar " clashes with "bar", but "Bar" does not.
void PosSettingsEngine::requireUniqueStationKey(const QString &key, qsizetype index, QSet<QString> &seen)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        throw PosDomainException(QStringLiteral("print_config.station_key_required"),
                                 QStringLiteral("Print station key is required at index ") + QString::number(index));
    if (seen.contains(trimmed))
        throw PosDomainException(QStringLiteral("print_config.station_key_duplicate"),
                                 QStringLiteral("Duplicate print station key: ") + trimmed);
    seen.insert(trimmed);
}

void PosSettingsEngine::validatePrintConfigDocument(const PrintConfigDocumentView &document)
{
    requireStations(document.stations.size());
    QSet<QString> seen;
    // A station is checked completely before the next one, so the first bad station is the one
    // reported. The index in the error counts from 0.
    for (qsizetype i = 0; i < document.stations.size(); ++i) {
        const PrinterStationView &station = document.stations.at(i);
        requireUniqueStationKey(station.key, i, seen);
        validateStationView(station);
    }
}

void PosSettingsEngine::validateStationView(const PrinterStationView &station)
{
    if (!settingsEngineWithin(station.fontSize, 8, 28))
        throw PosDomainException(QStringLiteral("print_config.font_size_invalid"),
                                 QStringLiteral("Font size must be between 8.0 and 28.0"));
    // The four margins share one code and message, so the error does not tell which side failed.
    for (double margin : {station.marginTop, station.marginBottom, station.marginLeft, station.marginRight}) {
        if (!settingsEngineWithin(margin, 0, 48))
            throw PosDomainException(QStringLiteral("print_config.margin_invalid"),
                                     QStringLiteral("Print margins must be between 0 and 48"));
    }
    // Negative spacing is allowed down to -12, unlike the margins, which start at 0.
    if (!settingsEngineWithin(station.lineSpacing, -12, 24))
        throw PosDomainException(QStringLiteral("print_config.line_spacing_invalid"),
                                 QStringLiteral("Line spacing must be between -12 and 24"));
}
