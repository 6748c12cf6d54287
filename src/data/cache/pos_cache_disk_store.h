#pragma once

#include "core/json.h"
#include "core/json_snapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDebug>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class PosPreferences;

// A queued copy write asks it, right before writing, whether a clear of its domain has overtaken it.
class PosCacheWriteGuard
{
public:
    // Always current.
    PosCacheWriteGuard() = default;
    PosCacheWriteGuard(std::shared_ptr<const std::atomic<quint64>> generation, quint64 expected)
        : m_generation(std::move(generation))
        , m_expected(expected)
    {
    }

    bool current() const { return !m_generation || m_generation->load() == m_expected; }

private:
    std::shared_ptr<const std::atomic<quint64>> m_generation;
    quint64 m_expected = 0;
};

// A copy the preferences file did not take.
class PosCacheDiskException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The cache copies in the preferences store: under a key K the Base64 text of the gzip-compressed
// UTF-8 JSON of one object, and under K + "_ts" its time in milliseconds since the epoch.
//
// The copies live in a preferences file of their own beside the main one, so that rewriting a
// menu copy does not make the other process parse the terminal's settings again. Every operation
// runs on one worker thread of the store's own, in the order it was asked for, with a settings
// object made for that operation; encoding and decoding run there too, never on the UI thread.
class PosCacheDiskStore
{
public:
    // A decoded copy above this size counts as undecodable, so that a damaged or planted value
    // cannot exhaust memory.
    static constexpr qsizetype maxDecodedBytes = qsizetype(64) * 1024 * 1024;
    static inline const QString timestampSuffix = QStringLiteral("_ts");

    // Builds the object to store; runs on the worker, so it may only read shared immutable data.
    using Encoder = std::function<JsonSnapshot()>;

    struct Stats
    {
        qint64 reads = 0;  // value keys looked up
        qint64 writes = 0; // copies written
    };

    explicit PosCacheDiskStore(const QString &filePath);
    ~PosCacheDiskStore();
    PosCacheDiskStore(const PosCacheDiskStore &) = delete;
    PosCacheDiskStore &operator=(const PosCacheDiskStore &) = delete;

    // The process-wide store, over the file "velmora_pos_cache.ini" beside the current preferences
    // file (a new store when a test installs other preferences). UI thread only.
    static std::shared_ptr<PosCacheDiskStore> instance();
    static QString filePathBeside(const QString &preferencesFile);

    QString filePath() const { return m_filePath; }
    Stats stats() const { return Stats{m_reads.load(), m_writes.load()}; }

    // The object under `key` turned into T by `decode`, or none when the text is missing or empty,
    // or holds JSON that is not an object. A text that cannot be decoded, or that `decode` refuses
    // by throwing, is removed (its time key stays) and gives none.
    template<class T>
    QCoro::Task<std::optional<T>> read(QString key, T (*decode)(Json));
    QCoro::Task<std::optional<JsonSnapshot>> readJson(QString key);
    QCoro::Task<std::optional<qint64>> readTimestamp(QString key);

    // Encodes the object and stores it under `key`, then `timeMs` under its time key, unless the
    // guard says a clear overtook the write (false then, nothing written). A copy the file does not
    // take raises PosCacheDiskException.
    QCoro::Task<bool> writeCopy(QString key, Encoder encode, qint64 timeMs, PosCacheWriteGuard guard = {});

    // Each key, then its time key.
    QCoro::Task<void> remove(QStringList keys);

    // The stored text of an object, and back (none when it is not Base64, not gzip, larger than
    // maxDecodedBytes, not UTF-8 or not JSON). Any thread.
    static QByteArray encode(const Json &object);
    static std::optional<Json> decode(QByteArrayView text);
    // Plain gzip, for tests and benchmarks that plant copies.
    static QByteArray gzip(QByteArrayView data);
    static std::optional<QByteArray> gunzip(QByteArrayView data, qsizetype maxBytes = maxDecodedBytes);

private:
    static JsonSnapshot wrapSnapshot(Json json) { return JsonSnapshot(std::move(json)); }
    // Decodes the text under the key and hands the object to `accept`; removes the text when it
    // cannot be decoded or `accept` throws. Runs on the worker.
    void readOnWorker(const QString &key, const std::function<void(Json)> &accept);

    const QString m_filePath;
    std::atomic<qint64> m_reads{0};
    std::atomic<qint64> m_writes{0};
    // Last, so that it is destroyed first: its destructor waits for the queued operations.
    QThreadPool m_worker;
};

template<class T>
QCoro::Task<std::optional<T>> PosCacheDiskStore::read(QString key, T (*decode)(Json))
{
    QFuture<std::optional<T>> done =
        QtConcurrent::run(&m_worker, [this, key, decode]() -> std::optional<T> {
            std::optional<T> out;
            readOnWorker(key, [&](Json json) { out.emplace(decode(std::move(json))); });
            return out;
        });
    co_return co_await done;
}
