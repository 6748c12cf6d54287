// Outside files: the restaurant logo with its failure cases, and the receipt fonts.
#include "standin/asset_files.h"
#include "standin/restaurant_routes.h"

#include <QFile>
#include <QRegularExpression>

#include <array>
#include <cstdlib>

#ifndef STANDIN_FONT_DIR
#define STANDIN_FONT_DIR ""
#endif

namespace standin {

namespace {

// Table-driven CRC-32, as PNG chunks require. The register starts with all bits set and is
// inverted at the end, so empty input gives 0.
quint32 pngCrc(const QByteArray &bytes)
{
    // Built once, on the first call. Each entry is the effect of eight single-bit steps on one
    // byte: 128 is shifted down to 1 in seven steps, and the eighth makes the entry 0xEDB88320.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, whatever the host's byte order: 240 becomes 00 00 00 F0.
void appendPngBigEndian(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

void appendPngChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendPngBigEndian(out, quint32(data.size()));
    // The checksum covers the type and the data but not the length, so the two are joined before
    // pngCrc sees them. The type must have four characters.
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    appendPngBigEndian(out, pngCrc(typed));
}

// The rows must already be in PNG layout: a filter byte, then three bytes per pixel. Nothing
// compares them with width and height, which lets pngBytes declare a size that its data doesn't
// fill.
QByteArray pngOf(quint32 width, quint32 height, const QByteArray &rows)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendPngBigEndian(header, width);
    appendPngBigEndian(header, height);
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    appendPngChunk(out, "IHDR", header);
    appendPngChunk(out, "IDAT", qCompress(rows).mid(4)); // qCompress prefixes the length to a zlib stream
    appendPngChunk(out, "IEND", QByteArray());
    return out;
}

} // namespace

QByteArray assets::pngBytes(quint32 width, quint32 height, int dataRows)
{
    QByteArray rows;
    for (int y = 0; y < dataRows; ++y) {
        // Filter type 0: the row's bytes follow unchanged.
        rows.append(char(0));
        rows.append(QByteArray(int(width) * 3, char(0x80)));
    }
    return pngOf(width, height, rows);
}

QByteArray assets::logoPng()
{
    constexpr int w = 240;
    constexpr int h = 120;
    QByteArray rows;
    for (int y = 0; y < h; ++y) {
        rows.append(char(0));
        for (int x = 0; x < w; ++x) {
            // A black frame, a black "V" and a grey bar under it.
            const bool frame = x < 6 || x >= w - 6 || y < 6 || y >= h - 6;
            const int centre = w / 2;
            // Half the distance between the two strokes: 40 at y = 10, so they start around x = 80
            // and 160, and 0 at y = 90, where they meet at the centre, 120.
            const int reach = (90 - y) * 40 / 80;
            const bool vee = y >= 10 && y <= 90 && (std::abs(x - (centre - reach)) < 6 || std::abs(x - (centre + reach)) < 6);
            const bool bar = y >= 100 && y < 108 && x >= 40 && x < w - 40;
            const char v = frame || vee ? char(0) : bar ? char(0x70) : char(0xFF);
            rows.append(v).append(v).append(v);
        }
    }
    return pngOf(w, h, rows);
}

QByteArray assets::fontFile(const QString &fileName)
{
    // The name comes from the request path. The pattern allows no slash and no dot except the one
    // in ".ttf", so the name can't lead out of the font directory.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9-]+\\.ttf$"));
    if (!safe.match(fileName).hasMatch())
        return {};
    QFile file(QStringLiteral(STANDIN_FONT_DIR) + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void routes::installAssetRoutes(Server &server)
{
    const QString get = QStringLiteral("GET");
    server.route(get, assets::logoPath, [](const Request &) { return Response::raw(200, assets::logoPng(), "image/png"); });
    server.route(get, assets::missingLogoPath, [](const Request &) {
        return Response::raw(404, "Not Found", "text/plain");
    });
    server.route(get, assets::htmlLogoPath, [](const Request &) { return Response::html(200); });
    server.route(get, assets::oversizedLogoPath, [](const Request &) {
        QByteArray body = assets::logoPng();
        // Zero bytes after the image bring the body to exactly 2 MiB plus 1 KiB, 2098176 bytes,
        // whatever the logo compresses to, as long as it is smaller than that.
        body.append(QByteArray(2 * 1024 * 1024 + 1024 - int(body.size()), char(0)));
        return Response::raw(200, body, "image/png");
    });
    server.route(get, assets::hugeHeaderLogoPath, [](const Request &) {
        // The header declares 100000 by 100000 pixels but a single row follows, 300001 bytes
        // before compression, so the response stays small.
        return Response::raw(200, assets::pngBytes(100000, 100000, 1), "image/png");
    });
    // The family segment is matched but not used; the file name alone selects the font. An empty
    // result stands for a refused name, an unreadable file or an empty one, and all three answer
    // 404.
    server.route(get, assets::fontPrefix + QStringLiteral("/{family}/hinted/ttf/{file}"), [](const Request &request) {
        const QByteArray bytes = assets::fontFile(request.params.value(QStringLiteral("file")));
        if (bytes.isEmpty())
            return Response::raw(404, "Not Found", "text/plain");
        return Response::raw(200, bytes, "font/ttf");
    });
}

} // namespace standin
