/*
 * Fetches receipt logos over the network, decodes them within limits and wraps them as PDF nodes.
 * load answers from memory first, then refuses an address that failed a short while ago, and only
 * then awaits fetchImage. Images and failure times live in one state shared by the whole process,
 * both keyed by the trimmed address. A failure is an empty result, not an exception, so a receipt
 * can go on without its logo.
 */
#include "printing/toolkit/pos_receipt_logo.h"

#include "core/pos_api_client.h"
#include "platform/pos_steady_clock.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QUrl>

#include <algorithm>

namespace {

struct ReceiptLogoState
{
    QHash<QString, QImage> cache;
    // The time of the last failure, in milliseconds of receiptLogoNow; it stays until a success or
    // clearCache.
    QHash<QString, qint64> failedAt;
    PosReceiptLogo::Clock clock;
};

ReceiptLogoState &receiptLogoState()
{
    static ReceiptLogoState state;
    return state;
}

qint64 receiptLogoNow()
{
    const ReceiptLogoState &st = receiptLogoState();
    // A clock given to setClock must count milliseconds too, as load compares its difference with
    // failurePause in them.
    return st.clock ? st.clock() : posSteadyMilliseconds();
}

// The header is read first: an image that claims huge dimensions is refused before any pixel
// memory is taken.
std::optional<QImage> decodeReceiptLogo(const QByteArray &bytes, int keptSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A format that cannot tell its size without decoding gives an invalid one and is refused as
    // well.
    if (!size.isValid() || size.isEmpty() || size.width() > PosReceiptLogo::maxHeaderSide
        || size.height() > PosReceiptLogo::maxHeaderSide)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Only shrinks, keeping the proportions: 400 x 200 with a kept side of 100 becomes 100 x 50.
    if (image.width() > keptSide || image.height() > keptSide)
        image = image.scaled(keptSide, keptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

void PosReceiptLogo::setClock(Clock clock)
{
    receiptLogoState().clock = std::move(clock);
}

// The address is taken by value, since the coroutine may still need it after the caller's string
// is gone.
QCoro::Task<std::optional<QImage>> PosReceiptLogo::load(QString url)
{
    const QString key = url.trimmed();
    if (key.isEmpty())
        co_return std::nullopt;
    ReceiptLogoState &st = receiptLogoState();
    if (const auto hit = st.cache.constFind(key); hit != st.cache.constEnd())
        co_return *hit;
    if (const auto failed = st.failedAt.constFind(key);
        failed != st.failedAt.constEnd()
        && receiptLogoNow() - *failed < std::chrono::duration_cast<std::chrono::milliseconds>(failurePause).count())
        co_return std::nullopt;

    QCoro::Task<std::optional<QImage>> fetching = fetchImage(key);
    const std::optional<QImage> image = co_await std::move(fetching);

    // Other loads or clearCache may have run during the wait, so nothing looked up before it is
    // used from here on.
    ReceiptLogoState &after = receiptLogoState();
    if (!image) {
        after.failedAt.insert(key, receiptLogoNow());
        co_return std::nullopt;
    }
    after.failedAt.remove(key);
    after.cache.insert(key, *image);
    co_return image;
}

QCoro::Task<std::optional<QImage>> PosReceiptLogo::fetchImage(QString url, int keptSide)
{
    std::optional<QImage> image;
    try {
        const QUrl address(url.trimmed(), QUrl::StrictMode);
        // Held in the coroutine's own frame, so the client lives until the answer is in.
        std::shared_ptr<PosApiClient> client = PosApiClient::lastBuilt();
        if (!client)
            client = PosApiClient::create();
        PosExternalOptions options;
        options.sizeLimit = maxBytes;
        options.timeout = fetchLimit;
        options.retryTransient = false;
        const PosRawResponse answer = co_await client->getExternal(address, options);
        // A side of at least 1 keeps the scaling from producing an empty image.
        if (answer.status == 200 && !answer.body.isEmpty())
            image = decodeReceiptLogo(answer.body, std::max(1, keptSide));
    } catch (...) {
        // Any failure leaves the image out.
    }
    co_return image;
}

PosPdfNode PosReceiptLogo::centered(const std::optional<QImage> &image, double size)
{
    PosPdfNode logo = boxed(image, size);
    // A missing image stays a null node and is never handed to align.
    return logo ? PosPdf::align(std::move(logo), PosPdfAlign::Center) : nullptr;
}

PosPdfNode PosReceiptLogo::boxed(const std::optional<QImage> &image, double size)
{
    if (!image || image->isNull())
        return nullptr;
    // A size of 10 is drawn at 24, one of 200 at 120.
    return PosPdf::image(*image, std::clamp(size, 24.0, 120.0));
}

bool PosReceiptLogo::isCached(const QString &url)
{
    return receiptLogoState().cache.contains(url.trimmed());
}

void PosReceiptLogo::clearCache()
{
    // Failures go too, so the next load of a failed address tries at once.
    receiptLogoState().cache.clear();
    receiptLogoState().failedAt.clear();
}
