#pragma once

#include "core/json.h"
#include "printing/layout/pos_pdf_document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

// Receipt payloads as the server sends them, and ways to read a laid-out receipt.
namespace ReceiptTestPayloads {

// The moment printed when a payload carries none.
QDateTime fixedNow();

// A whole receipt of four lines (a long name with a note, a variant, a fraction, a free line),
// with the breakdown, two currencies, a table note and the paid amounts; Arabic or English.
Json whole(bool arabic);
// The same in a receipt language: "ar", "ku", "fa", "en" or "tr", names and labels in it.
Json wholeIn(const QString &lang);
// The payload with `count` item lines of its restaurant's script in place of its own, every
// seventh with a note.
Json withLines(Json payload, int count);
// Only what a receipt needs to print, with the default layout map.
Json minimal();
Json line(const QString &name, double qty, double unitPrice, double lineTotal);

// The payload with these layout fields changed (the layout map is the default one when missing).
Json withLayout(Json payload, std::initializer_list<std::pair<const char *, Json>> fields);
// The payload with these fields of one member ("receipt", "order", "restaurant") changed.
Json with(Json payload, const char *member, std::initializer_list<std::pair<const char *, Json>> fields);

// The document laid out at fixedNow(); fonts must be loaded.
std::unique_ptr<PosPdfDocument> layOut(const Json &payload);

// The texts of every child of the root column after the lines table that shows any text (the rows
// of the A4 totals box one by one): the total rows, the other currencies, the table note and the
// thanks, one list per row.
QList<QStringList> rowsAfterTable(const PosPdfLaidOut &root);
// "label = amount [symbol]" of such a row (a total row's texts are amount, symbol, label).
QString totalRowText(const QStringList &texts);
// The lines table's rows, as the texts of their cells.
QList<QStringList> tableRows(const PosPdfLaidOut &root);

} // namespace ReceiptTestPayloads
