/*
 * Formats 16 random bytes as hexadecimal text after fixing the version and variant bits.
 */
#include "core/pos_uuid.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

QString generatePosUuid()
{
    // One draw of 16 bytes from the system's secure generator.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), int(words.size()));
    std::array<quint8, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // The high half of byte 6 becomes the version: 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits of byte 8 become 10: 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append(QLatin1Char('-'));
        out.append(QLatin1Char(hex[bytes[i] >> 4]));
        out.append(QLatin1Char(hex[bytes[i] & 0x0F]));
    }
    return out;
}
