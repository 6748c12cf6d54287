#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Texts from a careless or hostile server that no font sets on one line of ordinary height and
// width: combining marks stacked on one letter, above or below, and single graphemes wider than
// a narrow cell. Tagged for _data rows.
namespace HostileText {

// "a" carrying `count` acute accents (U+0301), which stack upwards.
inline QString marksAbove(int count)
{
    return QStringLiteral("a") + QString(count, QChar(0x0301));
}

// "a" carrying `count` dots below (U+0323), which stack downwards.
inline QString marksBelow(int count)
{
    return QStringLiteral("a") + QString(count, QChar(0x0323));
}

// `count` men joined by zero-width joiners: one grapheme, as wide as all of them.
inline QString joinedEmoji(int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += QChar(0x200D);
        out += QString::fromUcs4(U"\U0001F468");
    }
    return out;
}

inline QList<QPair<const char *, QString>> all()
{
    return {{"10-marks-above", marksAbove(10)},   {"100-marks-above", marksAbove(100)},
            {"1000-marks-above", marksAbove(1000)}, {"100-marks-below", marksBelow(100)},
            {"joined-emoji", joinedEmoji(200)},     {"wide-letter", QStringLiteral("中")}};
}

} // namespace HostileText
