#pragma once

#include "printing/layout/pos_pdf_element.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The restaurant logo of a receipt, fetched by its address and kept per address for the life of
// the process. A logo that cannot be had is no logo: the receipt prints without it.
class PosReceiptLogo
{
public:
    // Larger bodies are abandoned.
    static constexpr qint64 maxBytes = 2 * 1024 * 1024;
    // Width or height above this in the image header: refused before decoding.
    static constexpr int maxHeaderSide = 4096;
    // One attempt, no repetition: a logo host that hangs must not hold the print queue.
    static constexpr std::chrono::milliseconds fetchLimit{4000};
    // A failed address is not asked again before this.
    static constexpr std::chrono::minutes failurePause{5};
    // Kept at most this many pixels wide and high: the logo box is at most 120 points.
    static constexpr int keptSide = 360;

    // Milliseconds of a steady clock; tests move it by hand.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

    // The logo of the address through the client of the latest server facade (or a new client),
    // or none.
    static QCoro::Task<std::optional<QImage>> load(QString url);
    // The same fetch and checks without the logo's cache and pause (menu images share them): http(s)
    // only, no headers of ours, at most maxBytes, dimensions read from the header and refused above
    // maxHeaderSide, scaled down to `keptSide`. None on any failure.
    static QCoro::Task<std::optional<QImage>> fetchImage(QString url, int keptSide = PosReceiptLogo::keptSide);
    // The image centred across the width, fitted inside a square whose side is `size` held to
    // 24 … 120 points; null without an image.
    static PosPdfNode centered(const std::optional<QImage> &image, double size);
    // The image fitted inside and centred in that square, where its parent places it; null
    // without an image.
    static PosPdfNode boxed(const std::optional<QImage> &image, double size);

    static bool isCached(const QString &url);
    static void clearCache();
};
