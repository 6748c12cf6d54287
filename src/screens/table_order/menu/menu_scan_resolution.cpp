/*
 * Maps a scanned code to an item row, trying the exact barcode before a decoded weight label, and
 * tells whether a code repeats the last one too soon. Neither function keeps state; the caller
 * passes in the last code and its time.
 */
#include "screens/table_order/menu/menu_scan_resolution.h"

#include "domain/services/weight_barcode_parser.h"

#include <cmath>

MenuScanResolution MenuScanResolution::resolve(const MenuBrowserIndex &index, const QString &code,
                                               bool weightSellingEnabled)
{
    MenuScanResolution result;
    if (const std::optional<int> row = index.findByExactBarcode(code)) {
        result.kind = Kind::ExactBarcode;
        result.itemRow = *row;
        return result;
    }
    if (!weightSellingEnabled)
        return result;
    const std::optional<WeightBarcodeDecode> label = WeightBarcodeParser::tryDecode(code);
    if (!label)
        return result;
    const std::optional<int> row = index.findByPlu(label->plu);
    if (!row)
        return result;
    result.kind = Kind::WeightLabel;
    result.itemRow = *row;
    result.labelKg = label->weightKg;
    // Used only when the label carries no weight: a label price of 12.50 at an item price of 5.00
    // gives 2.5 kg, rounded to three decimals. An item price of 0 leaves labelKg empty.
    const double itemPrice = index.items().at(*row).price();
    if (!result.labelKg && label->price && *label->price > 0 && itemPrice > 0)
        result.labelKg = std::round(*label->price / itemPrice * 1000.0) / 1000.0;
    return result;
}

bool MenuScanRepeatGuard::isRepeat(const QString &code, const std::optional<QString> &lastCode,
                                   const std::optional<QDateTime> &lastAt, const QDateTime &now)
{
    if (!lastCode || !lastAt || *lastCode != code)
        return false;
    // Milliseconds are the finest QDateTime keeps; 1.2 s is a whole number of them.
    const qint64 elapsedMicroseconds = lastAt->msecsTo(now) * 1000;
    // 1199 ms counts as a repeat, 1200 ms does not; a negative span, after the clock was set back,
    // does not either.
    return elapsedMicroseconds >= 0 && elapsedMicroseconds < windowMicroseconds;
}
