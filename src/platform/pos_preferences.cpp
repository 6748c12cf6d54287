/*
 * Keeps preferences in an INI file that other processes may change too, so reads sync before they
 * look and writes sync before they return. Every write follows the same path: beginWrite clears
 * the way for a truthful status, the values change in memory, and flush stores them and reports
 * the outcome. One shared instance is created on first use unless another was installed before.
 */
#include "platform/pos_preferences.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Guards only the pointer below, not calls on the store it leads to.
QMutex g_instanceMutex;
std::shared_ptr<PosPreferences> g_instance;
} // namespace

PosPreferences::PosPreferences(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

PosPreferences::~PosPreferences() = default;

QString PosPreferences::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("velmora_pos.ini"));
}

PosPreferences &PosPreferences::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<PosPreferences>(defaultFilePath());
    return *g_instance;
}

void PosPreferences::setInstance(std::shared_ptr<PosPreferences> prefs)
{
    QMutexLocker lock(&g_instanceMutex);
    // The old store is destroyed here if nobody else shares it, which ends references that
    // instance() gave out. After a null pointer the next instance() call creates the default store
    // again.
    g_instance = std::move(prefs);
}

QString PosPreferences::filePath() const
{
    return m_settings->fileName();
}

bool PosPreferences::contains(const QString &key) const
{
    // Another process may have written since we last looked.
    m_settings->sync();
    return m_settings->contains(key);
}

std::optional<QString> PosPreferences::getString(const QString &key) const
{
    m_settings->sync();
    const QVariant v = m_settings->value(key);
    // Only an absent key gives none; a stored empty string comes back as an empty string.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> PosPreferences::getInt(const QString &key) const
{
    m_settings->sync();
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    // Parsed from text because values read back from an INI file are strings, while one just set
    // may still be a number. " 42 " gives 42; "4.5" gives none.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

void PosPreferences::beginWrite()
{
    // QSettings keeps the first error it met for good; a fresh object reports this write alone.
    // Changes that an earlier flush could not write stay pending in the shared file state.
    if (m_settings->status() != QSettings::NoError) {
        const QString path = m_settings->fileName();
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
}

QSettings::Status PosPreferences::flush()
{
    m_settings->sync();
    return m_settings->status();
}

QSettings::Status PosPreferences::setString(const QString &key, const QString &value)
{
    beginWrite();
    m_settings->setValue(key, value);
    return flush();
}

QSettings::Status PosPreferences::setInt(const QString &key, qint64 value)
{
    beginWrite();
    m_settings->setValue(key, value);
    return flush();
}

QSettings::Status PosPreferences::remove(const QString &key)
{
    beginWrite();
    // QSettings also removes the keys beneath this one: removing "a" takes "a/b" with it.
    m_settings->remove(key);
    return flush();
}

QSettings::Status PosPreferences::setValues(const QList<std::pair<QString, QVariant>> &values)
{
    beginWrite();
    for (const auto &[key, value] : values)
        m_settings->setValue(key, value);
    return flush();
}

QSettings::Status PosPreferences::removeKeys(const QStringList &keys)
{
    beginWrite();
    for (const QString &key : keys)
        m_settings->remove(key);
    return flush();
}
