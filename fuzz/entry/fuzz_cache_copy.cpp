#include "fuzz/entry/pos_fuzz_entry.h"

#include "data/cache/pos_cache_disk_store.h"
#include "data/cache/pos_cache_entity_codec.h"

#include <functional>

namespace {

void cacheCopyStep(const std::function<void()> &step)
{
    // A copy that does not hold what its key stands for is removed; an exception says so.
    try {
        step();
    } catch (const std::exception &) {
    }
}

QString cacheCopyOutcome(QByteArrayView stored)
{
    const std::optional<Json> json = PosCacheDiskStore::decode(stored);
    if (!json)
        return QStringLiteral("refused");
    if (!json->is_object())
        return QStringLiteral("not an object");
    cacheCopyStep([&] { PosCacheEntityCodec::settingsFromJson(*json); });
    cacheCopyStep([&] { PosCacheEntityCodec::floorPlanFromJson(*json); });
    cacheCopyStep([&] { PosCacheEntityCodec::printConfigFromJson(*json); });
    cacheCopyStep([&] { PosCacheEntityCodec::debtAccountsMetaFromJson(*json); });
    cacheCopyStep([&] {
        // A menu copy is written back out as it was read.
        PosCacheDiskStore::encode(PosCacheEntityCodec::menuToJson(PosCacheEntityCodec::menuFromJson(*json)));
    });
    return QStringLiteral("accepted");
}

} // namespace

QString PosFuzzEntry::cacheCopy(QByteArrayView bytes)
{
    const QString stored = cacheCopyOutcome(bytes);
    const QByteArray wrapped = PosCacheDiskStore::gzip(bytes).toBase64();
    return QStringLiteral("stored %1; wrapped %2").arg(stored, cacheCopyOutcome(wrapped));
}
