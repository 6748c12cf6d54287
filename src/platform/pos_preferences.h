#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The terminal's preferences: strings and integers under string keys, kept in an INI file in the
// per-user application-data folder. Shared by the main window and the print agent, so every
// write is flushed at once.
class PosPreferences
{
public:
    explicit PosPreferences(const QString &filePath);
    ~PosPreferences();

    PosPreferences(const PosPreferences &) = delete;
    PosPreferences &operator=(const PosPreferences &) = delete;

    // The process-wide store: the file "velmora_pos.ini" in the application-data folder unless
    // a test installed another.
    static PosPreferences &instance();
    static void setInstance(std::shared_ptr<PosPreferences> prefs);
    static QString defaultFilePath();

    QString filePath() const;

    bool contains(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    // An integer, or none when the key is absent or does not hold a whole number.
    std::optional<qint64> getInt(const QString &key) const;

    // Each write is flushed at once; the result is the store's status after that flush
    // (QSettings::NoError when the file took it).
    QSettings::Status setString(const QString &key, const QString &value);
    QSettings::Status setInt(const QString &key, qint64 value);
    QSettings::Status remove(const QString &key);
    // Several values, or several removals, flushed together: one rewrite of the file.
    QSettings::Status setValues(const QList<std::pair<QString, QVariant>> &values);
    QSettings::Status removeKeys(const QStringList &keys);

private:
    void beginWrite();
    QSettings::Status flush();

    std::unique_ptr<QSettings> m_settings;
};
