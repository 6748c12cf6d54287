#pragma once

#include "core/json.h"
#include "printing/reports/pos_report_document.h"

#include <QDateTime>

class PosL10n;

// The daily sales report ("تقرير مبيعات" unless the server names another title): completed
// invoices and sales, the cash drawer, hospitality, and the ten best sellers in a small table.
// Fonts must be loaded before building.
class PosDailyReport
{
public:
    // The report print payload, on the paper of its layout. `now` stands in for a missing
    // "printed_at"; a server period label is written in the language of `l10n` (else the
    // interface's). A summary number given as text raises PosJsonTypeError.
    static PosReportDocument build(const Json &payload, const QDateTime &now, const PosL10n *l10n = nullptr);

    // Price, quantity, name and total of the first ten entries under a bold header, in a full
    // grid. Quantities and revenues may be numeric text; an entry that is not an object, has no
    // quantity, or whose figures do not read is left out, and counted in `unreadable` when given.
    static PosPdfNode topItemsTable(const Json &topItems, double s, int *unreadable = nullptr);
};
