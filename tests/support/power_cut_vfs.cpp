/*
 * Sits between SQLite and the platform's file system and tracks which bytes would survive a loss
 * of power. Once install has made the layer SQLite's default, shimOpen wraps each real file and
 * gives those in watched folders an image. Writes and truncations reach the real file at once, but
 * wait in the image until a successful sync folds them into its durable bytes. copyAfterPowerCut
 * writes those bytes out as a database that can be opened. Folders and images are shared by all
 * connections under one mutex, and a folder has to be watched before its files are opened.
 */
#include "support/power_cut_vfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace {

// One file as the disk holds it: what the last sync made durable, and what was written since.
struct FileImage
{
    struct Write
    {
        qint64 offset = 0;
        QByteArray bytes;
        std::optional<qint64> truncateTo; // a truncation instead of a write
    };
    QByteArray durable;
    // Kept in the order SQLite made them: a truncation cuts what earlier writes left, and a later
    // write may grow the file again.
    std::vector<Write> pending;
    // Connections to the same path share one image; this count tells shimClose when the last of
    // them is gone.
    int handles = 0;

    // Replays the pending changes in order onto the durable bytes. The caller holds the watch
    // mutex.
    void sync()
    {
        for (const Write &w : pending) {
            if (w.truncateTo) {
                durable.truncate(*w.truncateTo);
                continue;
            }
            // A write past the end leaves a gap of zeros, as in a real file: with 4 durable bytes,
            // 2 bytes at offset 6 end at 8, so 4 zeros are added and the last two are then
            // overwritten.
            const qint64 end = w.offset + w.bytes.size();
            if (durable.size() < end)
                durable.append(QByteArray(end - durable.size(), '\0'));
            std::memcpy(durable.data() + w.offset, w.bytes.constData(), size_t(w.bytes.size()));
        }
        pending.clear();
    }
};

struct Watch
{
    // Guards the folders, the files and the contents of each image.
    QMutex mutex;
    QStringList folders;
    QHash<QString, FileImage> files; // by full path
};

Watch &watchState()
{
    static Watch w;
    return w;
}

// A path as SQLite and the tests both name it: its folder's links resolved.
QString normalPath(const QString &path)
{
    // Only the folder is resolved, because the file itself may not exist yet. When the folder
    // cannot be resolved either, the plain absolute path is used.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

sqlite3_vfs *rootVfs = nullptr;
sqlite3_vfs shimVfs;

struct ShimFile
{
    // Must stay first: SQLite passes a pointer to this member, and the shim casts it back to the
    // whole ShimFile.
    sqlite3_file base;
    sqlite3_file *real;
    QString *path; // watched file's path; null when not watched
};

// The real file lies right after the shim's, aligned for it.
constexpr int kShimSize = int((sizeof(ShimFile) + 15) / 16 * 16);

sqlite3_file *realOf(sqlite3_file *f)
{
    return reinterpret_cast<ShimFile *>(f)->real;
}

// Call it with the watch mutex held and drop the pointer before unlocking, since another open or
// close can move or erase the entry. Null when the file is not watched.
FileImage *imageOf(sqlite3_file *f)
{
    QString *path = reinterpret_cast<ShimFile *>(f)->path;
    if (!path)
        return nullptr;
    auto it = watchState().files.find(*path);
    return it == watchState().files.end() ? nullptr : &*it;
}

int shimClose(sqlite3_file *f)
{
    auto *shim = reinterpret_cast<ShimFile *>(f);
    const int rc = shim->real->pMethods ? shim->real->pMethods->xClose(shim->real) : SQLITE_OK;
    if (shim->path) {
        Watch &w = watchState();
        QMutexLocker lock(&w.mutex);
        auto it = w.files.find(*shim->path);
        // The image goes with its last handle, pending writes included. The next open starts a new
        // one from whatever the real file then holds.
        if (it != w.files.end() && --it->handles <= 0)
            w.files.erase(it);
        delete shim->path;
        shim->path = nullptr;
    }
    return rc;
}

// Reads come from the real file, so a running connection sees its unsynced writes as usual; only
// the image tells them apart.
int shimRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buf, amt, offset);
}

int shimWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 offset)
{
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), buf, amt, offset);
    if (rc == SQLITE_OK) {
        QMutexLocker lock(&watchState().mutex);
        // Recorded only after the real write succeeded. The bytes are copied, because the buffer
        // belongs to SQLite and may be reused after the call.
        if (FileImage *image = imageOf(f))
            image->pending.push_back({offset, QByteArray(static_cast<const char *>(buf), amt), std::nullopt});
    }
    return rc;
}

int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    const int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    if (rc == SQLITE_OK) {
        QMutexLocker lock(&watchState().mutex);
        // A truncation also waits for the next sync: until then the durable bytes keep their old
        // length.
        if (FileImage *image = imageOf(f))
            image->pending.push_back({0, QByteArray(), size});
    }
    return rc;
}

// The one place where pending changes become durable. A failed real sync leaves them pending, and
// so does a SQLite setting that skips syncs.
int shimSync(sqlite3_file *f, int flags)
{
    const int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    if (rc == SQLITE_OK) {
        QMutexLocker lock(&watchState().mutex);
        if (FileImage *image = imageOf(f))
            image->sync();
    }
    return rc;
}

int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int shimLock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}

int shimUnlock(sqlite3_file *f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}

int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}

int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int shimSectorSize(sqlite3_file *f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}

int shimDeviceCharacteristics(sqlite3_file *f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

int shimShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}

int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}

void shimShmBarrier(sqlite3_file *f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}

int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

int shimFetch(sqlite3_file *f, sqlite3_int64 offset, int amt, void **out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amt, out);
}

int shimUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// The shim's methods, of the version of the real file's (each version adds methods at the end).
const sqlite3_io_methods *methodsFor(int version)
{
    // Indexed by version, so entry 0 stays unused. SQLite reads iVersion to know which methods it
    // may call; those for shared memory need 2, those for memory-mapped reads need 3.
    static sqlite3_io_methods byVersion[4];
    static bool made = false;
    if (!made) {
        for (int v = 1; v <= 3; ++v) {
            sqlite3_io_methods &m = byVersion[v];
            m = sqlite3_io_methods{};
            m.iVersion = v;
            m.xClose = shimClose;
            m.xRead = shimRead;
            m.xWrite = shimWrite;
            m.xTruncate = shimTruncate;
            m.xSync = shimSync;
            m.xFileSize = shimFileSize;
            m.xLock = shimLock;
            m.xUnlock = shimUnlock;
            m.xCheckReservedLock = shimCheckReservedLock;
            m.xFileControl = shimFileControl;
            m.xSectorSize = shimSectorSize;
            m.xDeviceCharacteristics = shimDeviceCharacteristics;
            if (v >= 2) {
                m.xShmMap = shimShmMap;
                m.xShmLock = shimShmLock;
                m.xShmBarrier = shimShmBarrier;
                m.xShmUnmap = shimShmUnmap;
            }
            if (v >= 3) {
                m.xFetch = shimFetch;
                m.xUnfetch = shimUnfetch;
            }
        }
        made = true;
    }
    // A newer real file, say version 4, gets the table of version 3, whose iVersion keeps SQLite
    // from calling anything the shim does not wrap.
    return &byVersion[qBound(1, version, 3)];
}

bool isWatched(const QString &path)
{
    // The added slash keeps a watched /tmp/a from matching /tmp/ab/x.db, while files in subfolders
    // of /tmp/a still match. The caller holds the mutex.
    for (const QString &folder : watchState().folders)
        if (path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *shim = reinterpret_cast<ShimFile *>(f);
    // SQLite allocates szOsFile bytes in one block for both files. With 8-byte pointers ShimFile
    // takes 24 bytes, which rounds up to 32, so the real file starts at byte 32.
    shim->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + kShimSize);
    shim->path = nullptr;
    f->pMethods = nullptr;
    // The real VFS gets its own object, not the shim's, since its functions may read private data
    // from it.
    const int rc = rootVfs->xOpen(rootVfs, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK || !shim->real->pMethods)
        return rc;
    f->pMethods = methodsFor(shim->real->pMethods->iVersion);
    // SQLite opens temporary files without a name; they work through the shim but have no image.
    if (!name)
        return rc;
    const QString path = normalPath(QString::fromUtf8(name));
    Watch &w = watchState();
    QMutexLocker lock(&w.mutex);
    if (!isWatched(path))
        return rc;
    auto it = w.files.find(path);
    if (it == w.files.end()) {
        FileImage image;
        // What is on the disk when it is first opened counts as durable.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image.durable = file.readAll();
        it = w.files.insert(path, std::move(image));
    }
    ++it->handles;
    // On the heap because SQLite hands over raw memory in which no constructor runs; shimClose
    // deletes it.
    shim->path = new QString(path);
    return rc;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const int rc = rootVfs->xDelete(rootVfs, name, syncDir);
    if (rc == SQLITE_OK && name) {
        const QString path = normalPath(QString::fromUtf8(name));
        QMutexLocker lock(&watchState().mutex);
        auto it = watchState().files.find(path);
        if (it != watchState().files.end()) {
            // A deletion counts as durable at once, without a sync. The entry itself stays,
            // because open handles still refer to it by path and count on it.
            it->durable.clear();
            it->pending.clear();
        }
    }
    return rc;
}

int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return rootVfs->xAccess(rootVfs, name, flags, out);
}

int shimFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return rootVfs->xFullPathname(rootVfs, name, n, out);
}

void *shimDlOpen(sqlite3_vfs *, const char *name)
{
    return rootVfs->xDlOpen(rootVfs, name);
}

void shimDlError(sqlite3_vfs *, int n, char *out)
{
    rootVfs->xDlError(rootVfs, n, out);
}

void (*shimDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return rootVfs->xDlSym(rootVfs, handle, symbol);
}

void shimDlClose(sqlite3_vfs *, void *handle)
{
    rootVfs->xDlClose(rootVfs, handle);
}

int shimRandomness(sqlite3_vfs *, int n, char *out)
{
    return rootVfs->xRandomness(rootVfs, n, out);
}

int shimSleep(sqlite3_vfs *, int microseconds)
{
    return rootVfs->xSleep(rootVfs, microseconds);
}

int shimCurrentTime(sqlite3_vfs *, double *out)
{
    return rootVfs->xCurrentTime(rootVfs, out);
}

int shimGetLastError(sqlite3_vfs *, int n, char *out)
{
    // A VFS may leave this method out.
    return rootVfs->xGetLastError ? rootVfs->xGetLastError(rootVfs, n, out) : 0;
}

int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return rootVfs->xCurrentTimeInt64(rootVfs, out);
}

} // namespace

bool PowerCutVfs::install()
{
    // Runs once, so later calls return the first result, even a failure.
    static const bool installed = [] {
        // Looked up before the shim is registered: afterwards the default would be the shim
        // itself, and its calls would never end.
        rootVfs = sqlite3_vfs_find(nullptr);
        if (!rootVfs)
            return false;
        shimVfs = sqlite3_vfs{};
        // Version 2 at most: the system-call hooks of the real one are not wrapped.
        shimVfs.iVersion = qMin(rootVfs->iVersion, 2);
        shimVfs.szOsFile = kShimSize + rootVfs->szOsFile;
        shimVfs.mxPathname = rootVfs->mxPathname;
        shimVfs.zName = "pos_power_cut";
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        shimVfs.xAccess = shimAccess;
        shimVfs.xFullPathname = shimFullPathname;
        shimVfs.xDlOpen = shimDlOpen;
        shimVfs.xDlError = shimDlError;
        shimVfs.xDlSym = shimDlSym;
        shimVfs.xDlClose = shimDlClose;
        shimVfs.xRandomness = shimRandomness;
        shimVfs.xSleep = shimSleep;
        shimVfs.xCurrentTime = shimCurrentTime;
        shimVfs.xGetLastError = shimGetLastError;
        if (shimVfs.iVersion >= 2)
            shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
        // The 1 makes it the default, so connections that name no VFS go through it from now on.
        // Those already open keep the VFS they were opened with.
        return sqlite3_vfs_register(&shimVfs, 1) == SQLITE_OK;
    }();
    return installed;
}

void PowerCutVfs::watch(const QString &folder)
{
    Watch &w = watchState();
    QMutexLocker lock(&w.mutex);
    // The folder must exist, because its links are resolved here to match normalPath. Files
    // already open in it stay without an image.
    w.folders.append(QDir(folder).canonicalPath());
}

void PowerCutVfs::unwatch(const QString &folder)
{
    Watch &w = watchState();
    QMutexLocker lock(&w.mutex);
    // Removes one entry, so a folder watched twice needs two calls. Files already open keep their
    // images until they are closed.
    w.folders.removeOne(QDir(folder).canonicalPath());
}

// Gives nothing when no watched handle is open on the path; an empty array means the file is open
// but none of its bytes are durable.
std::optional<QByteArray> PowerCutVfs::durableImage(const QString &path)
{
    Watch &w = watchState();
    QMutexLocker lock(&w.mutex);
    auto it = w.files.find(normalPath(path));
    if (it == w.files.end())
        return std::nullopt;
    return it->durable;
}

QString PowerCutVfs::copyAfterPowerCut(const QString &path, const QString &folder)
{
    const QString name = QFileInfo(path).fileName();
    const QString copy = QDir(folder).filePath(name);
    // Both images are taken at one moment: a sync between them would pair a journal with a file
    // of another moment.
    std::optional<QByteArray> db;
    std::optional<QByteArray> wal;
    {
        Watch &w = watchState();
        QMutexLocker lock(&w.mutex);
        const QString full = normalPath(path);
        auto it = w.files.find(full);
        if (it != w.files.end())
            db = it->durable;
        it = w.files.find(full + QStringLiteral("-wal"));
        if (it != w.files.end())
            wal = it->durable;
    }
    // Without an image of the database there is nothing to copy. A missing log is no failure.
    if (!db)
        return QString();
    auto write = [](const QString &to, const QByteArray &bytes) {
        QFile file(to);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    // Leftovers of an earlier copy must go first: SQLite would otherwise read an old log or its
    // index together with the new database. It rebuilds the -shm file from the log.
    QFile::remove(copy + QStringLiteral("-shm"));
    QFile::remove(copy + QStringLiteral("-wal"));
    if (!write(copy, *db))
        return QString();
    if (wal && !write(copy + QStringLiteral("-wal"), *wal))
        return QString();
    return copy;
}
