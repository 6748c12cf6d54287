#pragma once

#include <QString>

#include <optional>

// What a shop scale's label carries: the PLU and either a weight or a price.
struct WeightBarcodeDecode
{
    // Digits without leading zeros ("0" when all are zeros).
    QString plu;
    // Kilograms, above 0, rounded to 3 decimals.
    std::optional<double> weightKg;
    // Whole units, above 0; the standard layout never carries one.
    std::optional<double> price;

    bool operator==(const WeightBarcodeDecode &) const = default;
};

// Reads scale labels (prefix 20-29, PLU in digits 3-7, grams in 8-12) and matches a PLU with an
// item's barcode. Stateless; never throws.
class WeightBarcodeParser
{
public:
    // Arabic-Indic and Persian digits become ASCII 0-9 (scanners behind such keyboard layouts send
    // them); everything else is kept as it is.
    static QString toAsciiDigits(const QString &text);
    // None when the text is no readable label.
    static std::optional<WeightBarcodeDecode> tryDecode(const QString &text);
    static bool pluMatchesItemBarcode(const QString &plu, const std::optional<QString> &itemBarcode);
    // True when the barcode, leading zeros aside, is the PLU itself (not only ends with it).
    static bool pluIsItemBarcode(const QString &plu, const std::optional<QString> &itemBarcode);

private:
    static std::optional<QString> labelDigits(const QString &text);
    static QString onlyAsciiDigits(const QString &text);
    static QString withoutLeadingZeros(const QString &digits);
};
