#pragma once

#include "l10n/pos_l10n.h"

#include <QString>
#include <QTime>

// Shift times ("HH:mm") for screens. The picker dialog is ShiftTimePickerDialog (widgets).
class ShiftTimeFormat
{
public:
    // Missing or unreadable parts count as 0; the hour is held to 0 … 23 and the minute to 0 … 59.
    static QTime from24(const QString &text);
    static QString to24(const QTime &time);
    // 12-hour form with the translator's "time.am" and "time.pm" words.
    static QString to12Arabic(const QString &text, const PosL10n &l10n);
};
