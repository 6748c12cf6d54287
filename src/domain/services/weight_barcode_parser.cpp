#include "domain/services/weight_barcode_parser.h"

QString WeightBarcodeParser::toAsciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return out;
}

QString WeightBarcodeParser::onlyAsciiDigits(const QString &text)
{
    // QChar::isDigit also takes other scripts' digits, which no parse below can read.
    const QString ascii = toAsciiDigits(text);
    QString out;
    out.reserve(ascii.size());
    for (const QChar c : ascii) {
        if (c >= u'0' && c <= u'9')
            out.append(c);
    }
    return out;
}

QString WeightBarcodeParser::withoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits.at(i) == u'0')
        ++i;
    return i == digits.size() ? QStringLiteral("0") : digits.mid(i);
}

std::optional<QString> WeightBarcodeParser::labelDigits(const QString &text)
{
    // A label is digits, grouped at most by single blanks or dashes as printed under the bars;
    // anything else (letters, tabs, control characters, other scripts' digits) is no label, not
    // a label to pick digits out of.
    constexpr qsizetype kLongestLabel = 14 + 13;
    const QString trimmed = text.trimmed();
    if (trimmed.size() > kLongestLabel)
        return std::nullopt;
    const QString ascii = toAsciiDigits(trimmed);
    QString digits;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        const QChar c = ascii.at(i);
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
            continue;
        }
        const bool separator = c == u' ' || c == u'-';
        if (!separator || i == 0 || i + 1 == ascii.size() || !ascii.at(i - 1).isDigit() || !ascii.at(i + 1).isDigit())
            return std::nullopt;
    }
    return digits;
}

std::optional<WeightBarcodeDecode> WeightBarcodeParser::tryDecode(const QString &text)
{
    const std::optional<QString> label = labelDigits(text);
    if (!label)
        return std::nullopt;
    QString digits = *label;
    if (digits.size() < 12 || digits.size() > 14)
        return std::nullopt;
    if (digits.size() == 14)
        digits.remove(0, 1);
    else if (digits.size() == 12)
        digits.prepend(u'0');

    const int prefix = digits.left(2).toInt();
    if (prefix < 20 || prefix > 29)
        return std::nullopt;

    // Five ASCII digits always parse; the check digit (13th) is neither read nor verified.
    const int grams = digits.mid(7, 5).toInt();
    if (grams <= 0)
        return std::nullopt;

    WeightBarcodeDecode decode;
    decode.plu = withoutLeadingZeros(digits.mid(2, 5));
    // Whole grams: the nearest double to the 3-decimal kilograms.
    decode.weightKg = grams / 1000.0;
    return decode;
}

bool WeightBarcodeParser::pluMatchesItemBarcode(const QString &plu, const std::optional<QString> &itemBarcode)
{
    const QString itemDigits = itemBarcode ? onlyAsciiDigits(*itemBarcode) : QString();
    if (itemDigits.isEmpty())
        return false;
    const QString p = withoutLeadingZeros(onlyAsciiDigits(plu));
    if (p == u"0")
        return false;
    const QString itemSignificant = withoutLeadingZeros(itemDigits);
    if (itemSignificant == p)
        return true;
    if (p.size() <= 3)
        return false;
    return itemDigits.endsWith(p) || itemSignificant.endsWith(p);
}

bool WeightBarcodeParser::pluIsItemBarcode(const QString &plu, const std::optional<QString> &itemBarcode)
{
    const QString itemDigits = itemBarcode ? onlyAsciiDigits(*itemBarcode) : QString();
    if (itemDigits.isEmpty())
        return false;
    const QString p = withoutLeadingZeros(onlyAsciiDigits(plu));
    return p != u"0" && withoutLeadingZeros(itemDigits) == p;
}
