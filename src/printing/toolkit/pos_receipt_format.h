#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text of everything printed: amounts, currency symbols, 12-hour dates and times, table labels
// and their prefixes, other-currency amount lines and the cashier's table note.
class PosReceiptFormat
{
public:
    // The dinar symbol as written (dal, full stop, ain).
    static const QString iqdSymbol;

    // "#,##0" for whole values, else "#,##0.##" (en_US: "," between thousands, "." before decimals).
    static QString formatAmount(double value);
    // Trimmed; "ع.د", "د.ع", "IQD" and "iqd" become the dinar symbol.
    static QString normalizeCurrencySymbol(const QString &symbol);
    static bool isIqdSymbol(const QString &symbol);
    // English and Turkish paper shows "IQD" for the dinar (and for no symbol).
    static QString currencySymbolForLang(const QString &symbol, const QString &langCode);

    // A line breaks between words; these runs print whole: the blanks inside a time and its
    // morning or evening word (in any of the five languages, "ص" and "م" too) and between a figure
    // and its currency sign ("د.ع", "$", "€", a three-letter code) become no-break spaces
    // (U+00A0), which print as blanks. Dates (DD-MM-YYYY) and figures are single words already.
    static QString keepRunsWhole(const QString &text);
    // A person's name prints on one line: the blanks between its words become no-break spaces.
    static QString keepNameWhole(const QString &name);

    // DD-MM-YYYY and h:mm with "ص" before noon, else "م", in local time.
    static QPair<QString, QString> dateTimeParts12(const QDateTime &moment);
    static QString formatDateTime12(const QDateTime &moment);

    // The table label without a leading service word ("طاولة 12" gives "12").
    static QString tableDisplay(const QString &label, const QString &prefix);
    // The word printed before a table label; `labels` is the receipt's label map.
    static QString tablePrefixForService(const QString &serviceType, const Json *labels = nullptr,
                                         const QString &fallbackTable = QStringLiteral("طاولة"),
                                         const QString &fallbackTakeaway = QStringLiteral("سفري"));

    // The objects of the list in order, without the lines that only repeat the dinar amount.
    static QList<Json> foreignAmountLines(const Json &lines);
    static bool isRedundantIqdAmountLine(const Json &line);

    // Whether the order's note is printed: never when blank; on a bill before settlement as the
    // layout says; always on the final receipt.
    static bool showTableNoteOnReceipt(bool isDraft, bool showOrderNotes, const QString &note);
    // What the cashier typed: the note's lines trimmed, without blank lines and the server's
    // "[YYYY-MM-DD HH:MM]" entries.
    static QString cashierTableNotes(const std::optional<QString> &notes);
};
