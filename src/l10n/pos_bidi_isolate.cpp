#include "l10n/pos_bidi_isolate.h"

#include <QStringList>

namespace {

constexpr char16_t kBidiLri = 0x2066;
constexpr char16_t kBidiRli = 0x2067;
constexpr char16_t kBidiFsi = 0x2068;
constexpr char16_t kBidiPdi = 0x2069;

bool bidiIsIsolateOpener(QChar c)
{
    return c == QChar(kBidiLri) || c == QChar(kBidiRli) || c == QChar(kBidiFsi);
}

// True when the text is one isolate from its first to its last character (so "⁦a⁩ b ⁦c⁩" is not).
bool bidiIsWholeIsolate(const QString &text, bool ltrOnly)
{
    if (text.size() < 2 || !bidiIsIsolateOpener(text.front()) || text.back() != QChar(kBidiPdi))
        return false;
    if (ltrOnly && text.front() != QChar(kBidiLri))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (bidiIsIsolateOpener(c))
            ++depth;
        else if (c == QChar(kBidiPdi) && depth > 0 && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}

bool bidiHoldsRtlLetter(const QString &text)
{
    for (const QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

QString bidiWrapLine(const QString &line, bool ltrOnly)
{
    if (line.isEmpty() || bidiIsWholeIsolate(line, ltrOnly))
        return line;
    const char16_t opener = !ltrOnly && bidiHoldsRtlLetter(line) ? kBidiFsi : kBidiLri;
    return QChar(opener) + line + QChar(kBidiPdi);
}

// Every character that ends a paragraph for the bidirectional algorithm (LF, CR, U+001C–U+001E,
// U+0085, U+2029): an isolate left open across one is closed by it, and its own end is left over.
bool bidiIsLineBreak(QChar c)
{
    return c.direction() == QChar::DirB;
}

// An isolate ends with its paragraph, so each line is wrapped on its own.
QString bidiWrap(const QString &value, bool ltrOnly)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (!bidiIsLineBreak(value.at(i)))
            continue;
        out += bidiWrapLine(value.mid(start, i - start), ltrOnly);
        out += value.at(i);
        start = i + 1;
    }
    if (start == 0)
        return bidiWrapLine(value, ltrOnly);
    return out + bidiWrapLine(value.mid(start), ltrOnly);
}

// For each character, whether it lies inside an isolate pair that is closed within its paragraph
// (an opener and its own PDI). An opener left open is no pair.
QList<bool> bidiInsideClosedPair(const QString &text)
{
    QList<bool> inside(text.size(), false);
    QList<qsizetype> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (bidiIsLineBreak(c)) {
            open.clear();
        } else if (bidiIsIsolateOpener(c)) {
            open.append(i);
        } else if (c == QChar(kBidiPdi) && !open.isEmpty()) {
            for (qsizetype j = open.takeLast() + 1; j < i; ++j)
                inside[j] = true;
        }
    }
    return inside;
}

} // namespace

QString PosBidi::isolate(const QString &value)
{
    return bidiWrap(value, false);
}

QString PosBidi::isolateLtr(const QString &value)
{
    return bidiWrap(value, true);
}

QString PosBidi::isolateAmountLine(const QString &line, Qt::LayoutDirection direction)
{
    const QString separator = QStringLiteral(" · ");
    const QList<bool> inside = bidiInsideClosedPair(line);
    // Cut at separators and blanks outside every closed isolate pair: a pair cut in two would
    // leave its opener in one isolate and its end in another.
    const auto outside = [&inside](qsizetype from, qsizetype at) { return !inside.at(from + at); };
    QStringList parts;
    QList<qsizetype> starts;
    qsizetype start = 0;
    for (qsizetype at = line.indexOf(separator); at >= 0; at = line.indexOf(separator, at + 1)) {
        if (at < start || !outside(0, at))
            continue;
        parts << line.mid(start, at - start);
        starts << start;
        start = at + separator.size();
    }
    parts << line.mid(start);
    starts << start;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString &part = parts[i];
        qsizetype blank = -1;
        for (qsizetype at = part.indexOf(QLatin1Char(' ')); at >= 0; at = part.indexOf(QLatin1Char(' '), at + 1)) {
            if (outside(starts.at(i), at)) {
                blank = at;
                break;
            }
        }
        part = blank < 0 ? isolateAmount(part, QString(), direction)
                         : isolateAmount(part.left(blank), part.mid(blank + 1), direction);
    }
    return parts.join(separator);
}

QString PosBidi::isolateAmount(const QString &figure, const QString &currency, Qt::LayoutDirection direction)
{
    const QString unit = currency.trimmed();
    if (unit.isEmpty())
        return isolateLtr(figure);
    if (direction == Qt::RightToLeft)
        return isolateLtr(figure) + QLatin1Char(' ') + unit;
    return isolateLtr(figure + QLatin1Char(' ') + unit);
}
