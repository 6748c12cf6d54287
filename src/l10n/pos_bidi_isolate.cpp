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

bool bidiIsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar(QChar::ParagraphSeparator);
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
    QStringList parts = line.split(separator);
    for (QString &part : parts) {
        const qsizetype blank = part.indexOf(QLatin1Char(' '));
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
