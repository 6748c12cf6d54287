#include "util/pos_menu_color.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The Latin keys must stay in lower case, because the lookup lowers its text first. Values are
// plain RRGGBB without alpha.
const QHash<QString, QRgb> &colourWords()
{
    static const QHash<QString, QRgb> words = {
        {QStringLiteral("red"), 0xE9252E},     {QStringLiteral("green"), 0x16A34A},
        {QStringLiteral("blue"), 0x2563EB},    {QStringLiteral("black"), 0x111827},
        {QStringLiteral("white"), 0xF9FAFB},   {QStringLiteral("yellow"), 0xEAB308},
        {QStringLiteral("orange"), 0xF97316},  {QStringLiteral("pink"), 0xEC4899},
        {QStringLiteral("purple"), 0x9333EA},  {QStringLiteral("brown"), 0x92400E},
        {QStringLiteral("gray"), 0x9CA3AF},    {QStringLiteral("grey"), 0x9CA3AF},
        {QStringLiteral("beige"), 0xD6C4B0},   {QStringLiteral("navy"), 0x1E3A5F},
        {QStringLiteral("gold"), 0xD4AF37},    {QStringLiteral("silver"), 0xC0C0C0},
        {QStringLiteral("أحمر"), 0xE9252E},    {QStringLiteral("أخضر"), 0x16A34A},
        {QStringLiteral("أزرق"), 0x2563EB},    {QStringLiteral("اسود"), 0x111827},
        {QStringLiteral("أسود"), 0x111827},    {QStringLiteral("ابيض"), 0xF3F4F6},
        {QStringLiteral("أبيض"), 0xF3F4F6},    {QStringLiteral("اصفر"), 0xEAB308},
        {QStringLiteral("أصفر"), 0xEAB308},    {QStringLiteral("برتقالي"), 0xF97316},
        {QStringLiteral("وردي"), 0xEC4899},    {QStringLiteral("بنفسجي"), 0x9333EA},
        {QStringLiteral("بني"), 0x92400E},     {QStringLiteral("رمادي"), 0x9CA3AF},
        {QStringLiteral("كحلي"), 0x1E3A5F},    {QStringLiteral("ذهبي"), 0xD4AF37},
        {QStringLiteral("فضي"), 0xC0C0C0},
    };
    return words;
}

} // namespace

std::optional<QColor> menuColorFromString(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // "Red" and " RED " both end up as the key "red".
    const auto it = colourWords().constFind(trimmed.toLower());
    // The table value gets full alpha: 0xE9252E becomes 0xFFE9252E.
    if (it != colourWords().constEnd())
        return QColor::fromRgb(*it | 0xFF000000u);
    return tryParseHexColor(trimmed);
}

std::optional<QColor> tryParseHexColor(const QString &text)
{
    static const QRegularExpression six(QStringLiteral("^[0-9a-fA-F]{6}$"));
    static const QRegularExpression eight(QStringLiteral("^[0-9a-fA-F]{8}$"));
    if (text.isEmpty())
        return std::nullopt;
    // Trimming comes before the "#" test, so " #16A34A" is accepted; only one "#" is removed.
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    // Six digits gain an opaque alpha in front, "16A34A" becoming "FF16A34A"; eight already carry
    // theirs, and any other length is refused.
    if (six.match(hex).hasMatch())
        hex.prepend(QStringLiteral("FF"));
    else if (!eight.match(hex).hasMatch())
        return std::nullopt;
    // Eight checked hex digits fit 32 bits, so the conversion needs no failure flag. fromRgba
    // keeps the alpha: "80FF0000" is red at alpha 128.
    return QColor::fromRgba(QRgb(hex.toUInt(nullptr, 16)));
}
