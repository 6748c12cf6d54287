/*
 * Stores JSON objects as compressed text in a preferences file and reads them back. A write is
 * encoded, compressed and saved together with its time; a read undoes those steps and hands the
 * object to the caller's decoder. The public coroutines queue this work on the single worker
 * thread and await its future, so a read asked for after a write sees that write's result. Damaged
 * copies are dropped on reading, whereas a failed write reaches the caller as an exception.
 */
#include "data/cache/pos_cache_disk_store.h"

#include "core/pos_json_decode.h"
#include "platform/pos_preferences.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace {

// gzip as the copies have always been written: deflate level 6, window bits 15 with the gzip
// header (+16), memory level 8, default strategy.
constexpr int kCacheGzipLevel = 6;
constexpr int kCacheGzipWindowBits = 15 + 16;
constexpr int kCacheGzipMemLevel = 8;
// Output grows by at most this much per round, so a small value does not cost the full size limit
// in memory.
constexpr uInt kCacheInflateChunk = 256 * 1024;

} // namespace

PosCacheDiskStore::PosCacheDiskStore(const QString &filePath)
    : m_filePath(filePath)
{
    // One worker keeps the operations in the order they were asked for.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("PosCacheDiskStore"));
}

PosCacheDiskStore::~PosCacheDiskStore()
{
    // Queued reads and writes use this object's path and counters, so they must end before it
    // goes.
    m_worker.waitForDone();
}

QString PosCacheDiskStore::filePathBeside(const QString &preferencesFile)
{
    return QFileInfo(preferencesFile).absoluteDir().filePath(QStringLiteral("velmora_pos_cache.ini"));
}

std::shared_ptr<PosCacheDiskStore> PosCacheDiskStore::instance()
{
    static std::shared_ptr<PosCacheDiskStore> store;
    const QString path = filePathBeside(PosPreferences::instance().filePath());
    // A changed preferences path replaces the store. Callers that still hold the old one keep it
    // alive through their shared pointer.
    if (!store || store->filePath() != path)
        store = std::make_shared<PosCacheDiskStore>(path);
    return store;
}

QByteArray PosCacheDiskStore::gzip(QByteArrayView data)
{
    z_stream zs{};
    if (deflateInit2(&zs, kCacheGzipLevel, Z_DEFLATED, kCacheGzipWindowBits, kCacheGzipMemLevel, Z_DEFAULT_STRATEGY)
        != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    // One call must finish the stream, which the buffer sized by deflateBound allows for. The
    // result is checked only after deflateEnd, so that the zlib state is freed before a throw.
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.truncate(written);
    return out;
}

std::optional<QByteArray> PosCacheDiskStore::gunzip(QByteArrayView data, qsizetype maxBytes)
{
    z_stream zs{};
    if (inflateInit2(&zs, kCacheGzipWindowBits) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype used = out.size();
        // The output may grow one byte past the limit, which tells a copy of exactly maxBytes from
        // a larger one. With maxBytes 10 the buffer may reach 11: a 10-byte text ends at size 10
        // and passes, while a longer one reaches 11 and is refused.
        if (used >= maxBytes + 1) {
            rc = Z_MEM_ERROR;
            break;
        }
        const qsizetype room = std::min<qsizetype>(kCacheInflateChunk, maxBytes + 1 - used);
        out.resize(used + room);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        zs.avail_out = uInt(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Keeps only the bytes inflate produced: with used 0, room 262144 and 262044 left over,
        // the size becomes 100.
        out.resize(used + room - qsizetype(zs.avail_out));
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // No progress without more input: the stream is cut short.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break;
    }
    // The stream must have reached its end, where zlib has also checked the gzip checksum, and no
    // input may follow it. A truncated copy or one with extra bytes gives none.
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0 && out.size() <= maxBytes;
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

QByteArray PosCacheDiskStore::encode(const Json &object)
{
    // Text that is not valid UTF-8 gets replacement characters here, where the default handler
    // would throw and lose the whole copy.
    const std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    return gzip(QByteArrayView(text.data(), qsizetype(text.size()))).toBase64();
}

std::optional<Json> PosCacheDiskStore::decode(QByteArrayView text)
{
    // Strict: the lenient default skips characters outside the alphabet and would take a damaged
    // value for a shorter one.
    const QByteArray::FromBase64Result base64 = QByteArray::fromBase64Encoding(
        text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (base64.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    const std::optional<QByteArray> utf8 = gunzip(*base64);
    if (!utf8)
        return std::nullopt;
    // Also refuses text that is not UTF-8, and nesting that no copy of ours holds.
    Json parsed = PosJson::decode(QByteArrayView(*utf8));
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

void PosCacheDiskStore::readOnWorker(const QString &key, const std::function<void(Json)> &accept)
{
    ++m_reads;
    PosPreferences prefs(m_filePath);
    const std::optional<QString> text = prefs.getString(key);
    if (!text || text->isEmpty())
        return;
    std::optional<Json> json = decode(text->toLatin1());
    const char *why = "it cannot be decoded";
    if (json) {
        // JSON of another kind is left in the file; only the failures that reach the end of this
        // function remove the text.
        if (!json->is_object())
            return;
        try {
            // A throw from the caller's decoder lands in the catch below, so a copy of the wrong
            // shape is removed like an undecodable one.
            accept(std::move(*json));
            return;
        } catch (const std::exception &) {
            why = "it does not hold what its key stands for";
        }
    }
    qWarning().noquote() << QStringLiteral("PosCacheDiskStore: copy %1 removed: %2").arg(key, QLatin1String(why));
    prefs.remove(key);
}

QCoro::Task<std::optional<JsonSnapshot>> PosCacheDiskStore::readJson(QString key)
{
    co_return co_await read<JsonSnapshot>(std::move(key), &PosCacheDiskStore::wrapSnapshot);
}

QCoro::Task<std::optional<qint64>> PosCacheDiskStore::readTimestamp(QString key)
{
    // The task captures the path and not the store, since it needs nothing else from it.
    const QString path = m_filePath;
    QFuture<std::optional<qint64>> done = QtConcurrent::run(&m_worker, [path, key]() {
        return PosPreferences(path).getInt(key + timestampSuffix);
    });
    co_return co_await done;
}

QCoro::Task<bool> PosCacheDiskStore::writeCopy(QString key, Encoder encodeObject, qint64 timeMs, PosCacheWriteGuard guard)
{
    struct Outcome
    {
        bool written = false;
        QString failure;
    };
    // The key is copied into the task because the exception text below still needs it. After the
    // wait only locals of the coroutine are used, not the store.
    QFuture<Outcome> done = QtConcurrent::run(&m_worker, [this, key, encodeObject = std::move(encodeObject), timeMs,
                                                          guard = std::move(guard)]() {
        Outcome outcome;
        // This first check spares the encoding when the write is already overtaken in the queue.
        if (!guard.current())
            return outcome;
        QByteArray text;
        try {
            text = encode(encodeObject().snapshot());
        } catch (const std::exception &e) {
            outcome.failure = QString::fromUtf8(e.what());
            return outcome;
        }
        // The encoding took a while: a clear may have come meanwhile.
        if (!guard.current())
            return outcome;
        PosPreferences prefs(m_filePath);
        // The text and its time go in one call, so a single status covers both.
        const QSettings::Status status = prefs.setValues(
            {{key, QString::fromLatin1(text)}, {key + timestampSuffix, QVariant::fromValue<qint64>(timeMs)}});
        if (status != QSettings::NoError) {
            outcome.failure = QStringLiteral("the preferences file refused it (status %1)").arg(int(status));
            return outcome;
        }
        ++m_writes;
        outcome.written = true;
        return outcome;
    });
    const Outcome outcome = co_await done;
    // An empty failure with written still false means that the guard stopped the write, which is
    // no error.
    if (!outcome.failure.isEmpty())
        throw PosCacheDiskException(QStringLiteral("copy %1 not written: %2").arg(key, outcome.failure).toStdString());
    co_return outcome.written;
}

QCoro::Task<void> PosCacheDiskStore::remove(QStringList keys)
{
    const QString path = m_filePath;
    QFuture<void> done = QtConcurrent::run(&m_worker, [path, keys]() {
        QStringList all;
        for (const QString &key : keys)
            all << key << key + timestampSuffix;
        // A refused removal is only logged: the awaiting caller sees a normal completion and
        // cannot tell that the copies are still there.
        const QSettings::Status status = PosPreferences(path).removeKeys(all);
        if (status != QSettings::NoError)
            qWarning().noquote() << QStringLiteral("PosCacheDiskStore: copies %1 not removed (status %2)")
                                        .arg(keys.join(QLatin1Char(',')))
                                        .arg(int(status));
    });
    co_await done;
}
