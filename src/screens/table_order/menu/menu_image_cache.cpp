/*
 * Hands out images by trimmed address without waiting: a request returns a cached copy, or starts
 * a background fetch and returns nothing. When the fetch ends, its callback records either the
 * image or the time of failure, and a success is announced so that callers ask again. The pending,
 * cached and failed containers share the same key.
 */
#include "screens/table_order/menu/menu_image_cache.h"

#include "core/pos_api_client.h"
#include "core/pos_detached.h"
#include "platform/pos_steady_clock.h"
#include "printing/toolkit/pos_receipt_logo.h"

#include <QPointer>
#include <QUrl>

namespace {

// A free coroutine with by-value parameters: they live in its frame across the co_await, and the
// QPointer turns null if the cache is destroyed meanwhile.
QCoro::Task<void> menuImageFetch(QPointer<MenuImageCache> cache, QString address, QString resolved,
                                 std::function<void(QPointer<MenuImageCache>, QString, std::optional<QImage>)> done)
{
    QCoro::Task<std::optional<QImage>> fetching = PosReceiptLogo::fetchImage(resolved, MenuImageCache::keptSide);
    std::optional<QImage> image = co_await std::move(fetching);
    done(cache, address, std::move(image));
}

} // namespace

MenuImageCache &MenuImageCache::instance()
{
    static MenuImageCache *cache = new MenuImageCache;
    return *cache;
}

QString MenuImageCache::resolve(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    QUrl absolute = url;
    // A relative address needs the origin of a built client; with none the result is empty, which
    // image() records as a failure.
    if (url.isRelative()) {
        const std::shared_ptr<PosApiClient> client = PosApiClient::lastBuilt();
        if (!client)
            return {};
        absolute = QUrl(client->origin()).resolved(url);
    }
    // Checked after resolving, so the scheme and host inherited from the origin must pass too.
    const QString scheme = absolute.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || absolute.host().isEmpty())
        return {};
    return absolute.toString();
}

std::optional<QImage> MenuImageCache::image(const QString &address)
{
    const QString key = address.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    if (const QImage *hit = m_images.object(key))
        return *hit;
    if (m_pending.contains(key))
        return std::nullopt;
    // A failure four minutes old still returns nothing; at five minutes the fetch is tried again.
    // The old entry stays during the retry, which is why settled() looks at m_pending first.
    if (const auto failed = m_failedAt.constFind(key);
        failed != m_failedAt.constEnd() && posSteadyMilliseconds() - *failed < failurePauseMs)
        return std::nullopt;
    const QString resolved = resolve(key);
    if (resolved.isEmpty()) {
        // Recording the failure keeps repeated paints from resolving the same bad address each
        // time.
        m_failedAt.insert(key, posSteadyMilliseconds());
        return std::nullopt;
    }
    fetch(key, resolved);
    return std::nullopt;
}

void MenuImageCache::fetch(const QString &address, const QString &resolved)
{
    // Marked before the start: if the fetch ended at once, marking afterwards would leave the key
    // pending for good.
    m_pending.insert(address);
    posRunDetached(menuImageFetch(QPointer<MenuImageCache>(this), address, resolved,
                                  [](QPointer<MenuImageCache> cache, QString key, std::optional<QImage> image) {
                                      if (!cache)
                                          return;
                                      cache->m_pending.remove(key);
                                      if (!image || image->isNull()) {
                                          cache->m_failedAt.insert(key, posSteadyMilliseconds());
                                          return;
                                      }
                                      cache->m_failedAt.remove(key);
                                      // The cost is in kilobytes, at least 1. A 320 by 320 image
                                      // at 4 bytes a pixel costs 400, so about 122 of them fit.
                                      const int cost = std::max(1, int(image->sizeInBytes() / 1024));
                                      cache->m_images.insert(key, new QImage(std::move(*image)), cost);
                                      emit cache->arrived(key);
                                  }),
                   QStringLiteral("MenuImageCache: "));
}

bool MenuImageCache::settled(const QString &address) const
{
    const QString key = address.trimmed();
    return !m_pending.contains(key) && (m_images.contains(key) || m_failedAt.contains(key));
}

void MenuImageCache::clear()
{
    // m_pending stays, so a fetch under way is not started twice and still stores its result.
    m_images.clear();
    m_failedAt.clear();
}

#include "moc_menu_image_cache.cpp"
