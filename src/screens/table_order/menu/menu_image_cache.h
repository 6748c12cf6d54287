#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The menu's images by address, for every grid of the process: fetched once through the receipt
// logo's fetch and checks (http(s) only, no headers of ours, size-capped, dimensions read from the
// header), kept scaled to a tile's largest side in a bounded cache. An address relative to the
// server is resolved against the server's origin. A failed address waits a while before it is
// asked again; meanwhile, and on any failure, the tile shows its placeholder.
class MenuImageCache : public QObject
{
    Q_OBJECT

public:
    // Larger images are scaled down to this side when they arrive.
    static constexpr int keptSide = 320;
    // Kilobytes of pixels kept; the least recently used images go first.
    static constexpr int maxKilobytes = 48 * 1024;
    static constexpr qint64 failurePauseMs = 5 * 60 * 1000;

    static MenuImageCache &instance();

    // The image when it is here; otherwise starts its fetch (once at a time) and gives none.
    std::optional<QImage> image(const QString &address);
    // The address as fetched: absolute http(s) as it is, a relative one against the server's
    // origin; empty for anything else.
    static QString resolve(const QString &address);
    // True once the address's fetch has ended (with an image or without).
    bool settled(const QString &address) const;
    void clear();

signals:
    // An image arrived: grids that show it repaint.
    void arrived(const QString &address);

private:
    MenuImageCache() = default;
    void fetch(const QString &address, const QString &resolved);

    QCache<QString, QImage> m_images{maxKilobytes};
    QSet<QString> m_pending;
    QHash<QString, qint64> m_failedAt;
};
