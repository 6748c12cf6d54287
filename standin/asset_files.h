#pragma once

#include <QByteArray>
#include <QString>

// Files the terminal fetches from outside the API: a restaurant logo (and its broken cases) and
// the receipt fonts. Any host may serve a logo, so the stand-in's own origin does.
namespace standin::assets {

inline const QString logoPath = QStringLiteral("/assets/logo.png");
inline const QString missingLogoPath = QStringLiteral("/assets/logo-missing.png");
inline const QString htmlLogoPath = QStringLiteral("/assets/logo-page.png");
// A body just over the terminal's 2 MB cap.
inline const QString oversizedLogoPath = QStringLiteral("/assets/logo-oversized.png");
// A small PNG whose header claims 100000 × 100000 pixels.
inline const QString hugeHeaderLogoPath = QStringLiteral("/assets/logo-huge-header.png");
// Served as "/fonts/<Family>/hinted/ttf/<File>.ttf", like the public font host.
inline const QString fontPrefix = QStringLiteral("/fonts");

// The logo: a 240 × 120 RGB PNG.
QByteArray logoPng();
// A PNG of the given size with one grey scan line of data; the header may claim more than the
// data holds.
QByteArray pngBytes(quint32 width, quint32 height, int dataRows);
// The font file of that name from the program's assets; empty when there is none.
QByteArray fontFile(const QString &fileName);

} // namespace standin::assets
