#include "support/test_data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kFolderPrefix = QStringLiteral("velmora-pos-tests-");
const QString kOwnerFile = QStringLiteral(".owner.lock");

// Folders whose owner has ended without removing them. One still being made has no owner file
// yet and is left alone.
void removeLeftFolders(const QDir &base)
{
    for (const QString &name : base.entryList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir folder(base.filePath(name));
        if (!QFileInfo::exists(folder.filePath(kOwnerFile)))
            continue;
        QLockFile owner(folder.filePath(kOwnerFile));
        // Taken only from a process that no longer runs.
        owner.setStaleLockTime(0);
        if (!owner.tryLock(0))
            continue;
        owner.unlock();
        folder.removeRecursively();
    }
}

} // namespace

PosTestDataFolder::PosTestDataFolder()
{
    const QDir base(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    base.mkpath(QStringLiteral("."));
    removeLeftFolders(base);
    m_dir = std::make_unique<QTemporaryDir>(base.filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
    if (!m_dir->isValid())
        qFatal("no data folder for the test process in %s", qPrintable(base.path()));
    m_owner = std::make_unique<QLockFile>(QDir(m_dir->path()).filePath(kOwnerFile));
    m_owner->setStaleLockTime(0);
    if (!m_owner->tryLock(0))
        qFatal("the test data folder %s is taken", qPrintable(m_dir->path()));
    // The application-data folder is the generic one and the application's name.
    QCoreApplication::setApplicationName(QFileInfo(m_dir->path()).fileName());
}

PosTestDataFolder::~PosTestDataFolder()
{
    m_owner->unlock();
}

QString PosTestDataFolder::path() const
{
    return m_dir->path();
}
