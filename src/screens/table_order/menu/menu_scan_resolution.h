#pragma once

#include "screens/table_order/menu/menu_browser_index.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What a scanned code (already trimmed, digits as ASCII) means on the loaded menu, before anything
// is added: an item's own barcode, a scale label of a known item, or nothing.
struct MenuScanResolution
{
    enum class Kind { NotFound, ExactBarcode, WeightLabel };

    Kind kind = Kind::NotFound;
    int itemRow = -1;
    // A label's quantity; none or not above 0 lets the weight prompt ask.
    std::optional<double> labelKg;

    // Exact barcode first; a scale label only when weight selling is on.
    static MenuScanResolution resolve(const MenuBrowserIndex &index, const QString &code,
                                      bool weightSellingEnabled);
};

// The scanner's double read: the same code again within 1.2 seconds of the last added one.
namespace MenuScanRepeatGuard {
inline constexpr qint64 windowMicroseconds = 1'200'000;
bool isRepeat(const QString &code, const std::optional<QString> &lastCode,
              const std::optional<QDateTime> &lastAt, const QDateTime &now);
} // namespace MenuScanRepeatGuard
