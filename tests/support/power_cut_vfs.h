#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a power cut would leave of SQLite files: a file system of SQLite's, over its default one,
// that every connection of the process opens through once it is installed. It keeps, for each file
// under a watched folder, the image the last sync made durable: writes and truncations reach that
// image only when the file is synced, as they reach the disk. Files elsewhere pass straight
// through. Needs the SQLite library that Qt's driver uses (the system's, on Linux).
namespace PowerCutVfs {

// Installs it as the default (once per process; it stays, passing through what is not watched).
// False when SQLite could not take it.
bool install();
// Files opened under `folder` from now on are watched; files opened before are not.
void watch(const QString &folder);
void unwatch(const QString &folder);
// The durable image of a watched file that is open now; none when it is not open through this
// file system. A file never synced since it was opened empty has an empty image.
std::optional<QByteArray> durableImage(const QString &path);
// Writes the durable images of the database `path` and of its write-ahead journal into `folder`,
// under the same names: the file as it would open after a power cut now. Gives the copy's path;
// empty when the database is not open through this file system.
QString copyAfterPowerCut(const QString &path, const QString &folder);

} // namespace PowerCutVfs
