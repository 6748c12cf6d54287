#pragma once

#include <QString>

// Shift times of day as "HH:MM" texts, held to 00:00 … 23:59.
class ShiftTimeMath
{
public:
    // "13:7" → "1:07" and the PM word; the hour shows 0 and 12 as 12, without a leading zero.
    static QString to12Arabic(const QString &text, const QString &am, const QString &pm);
    static QString to24From12(int hour12, int minute, bool pm);
    // Without a colon the answer is "00:00".
    static QString normalize24(const QString &text);

    // The hour or minute field of a time text: an integer, 0 when it is not one, held to lo … hi.
    static int readField(const QString &part, int lo, int hi);
    static QString twoDigits(int value);
};
