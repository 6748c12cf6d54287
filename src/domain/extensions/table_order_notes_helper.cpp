/*
 * Cleans texts that come as JSON. cashierTableNotes splits the notes into lines and drops those
 * isAuditLine recognises, and parseNotePresets turns an array into a list of trimmed texts. Both
 * read values with PosJson::textOf and skip what gives no text.
 */
#include "domain/extensions/table_order_notes_helper.h"

#include "core/pos_json_reader.h"

namespace {

// QChar::isDigit would also accept the digits of other scripts, such as Arabic-Indic ones.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool TableOrderNotesHelper::isAuditLine(QStringView line)
{
    // "[dddd-dd-dd dd:dd]"; only ASCII digits count.
    static constexpr char shape[] = "[dddd-dd-dd dd:dd]";
    // sizeof counts the closing zero byte, so 1 is taken off, which leaves 18 characters.
    constexpr qsizetype length = sizeof shape - 1;
    if (line.size() < length)
        return false;
    // "[2024-05-01 12:30] Moved" passes, as text after the stamp is not looked at. "[2024-5-01
    // 12:30] Moved" fails at index 7, where a digit is due. Ranges are not checked, so month 13
    // passes.
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = line[i];
        if (shape[i] == 'd' ? !isAsciiDigit(c) : c != QLatin1Char(shape[i]))
            return false;
    }
    return true;
}

QString TableOrderNotesHelper::cashierTableNotes(const Json *value)
{
    if (!value)
        return {};
    const std::optional<QString> text = PosJson::textOf(*value);
    if (!text || text->isEmpty())
        return {};
    QStringList kept;
    for (QStringView line : QStringView(*text).split(QLatin1Char('\n'))) {
        // Trimming comes before the test, so an indented stamp is still found and the carriage
        // return of a CRLF line end goes away.
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || isAuditLine(trimmed))
            continue;
        // The views point into text, which ends with this function, so kept lines are copied.
        kept.append(trimmed.toString());
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList TableOrderNotesHelper::parseNotePresets(const Json *value)
{
    QStringList presets;
    if (!value || !value->is_array())
        return presets;
    for (const Json &element : *value) {
        const std::optional<QString> text = PosJson::textOf(element);
        if (!text)
            continue;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            presets.append(trimmed);
    }
    return presets;
}
