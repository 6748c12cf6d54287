/*
 * Rewrites the input in place and reports it as acceptable, so unwanted characters vanish instead
 * of blocking the edit.
 */
#include "widgets/pos_decimal_digits_validator.h"

#include <algorithm>

QValidator::State PosDecimalDigitsValidator::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    // For "12a3" with the cursor at 3, dropping "a" moves it to 2.
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',')
            kept.append(c);
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = std::clamp(newPos, 0, int(kept.size()));
    return Acceptable;
}
