// Every input that once crashed a decoder, reached undefined behaviour or was taken as it stood,
// replayed through the same entry the fuzz target calls; each must end in the normal refusal or
// a clamped value.
#include "fuzz/entry/pos_fuzz_entry.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <map>

namespace {

const QString kRegressionRoot = QStringLiteral(":/corpus/regression");

const std::map<QString, std::function<QString(QByteArrayView)>> &hostileEntries()
{
    static const std::map<QString, std::function<QString(QByteArrayView)>> entries{
        {QStringLiteral("server_answer"), &PosFuzzEntry::serverAnswer},
        {QStringLiteral("realtime_feed"), &PosFuzzEntry::realtimeFeed},
        {QStringLiteral("cache_copy"), &PosFuzzEntry::cacheCopy},
        {QStringLiteral("scale_input"), &PosFuzzEntry::scaleInput},
        {QStringLiteral("print_payload"), &PosFuzzEntry::printPayload},
    };
    return entries;
}

// What each input must come to, as a pattern over the entry's account. An input without an
// entry here fails the suite: a new finding comes with what it must turn into.
const std::map<QString, QString> &hostileExpectations()
{
    static const std::map<QString, QString> expected{
        // 100,000 levels inside an order line: the answer is no JSON, as any malformed answer.
        {QStringLiteral("server_answer/deep-order-answer.json"), QStringLiteral("^refused: استجابة غير صالحة من الخادم\\.$")},
        // A quantity of 1e300, or a line or order id outside 64 bits: no till holds it, so the order
        // is unreadable (no line ends up with id 0, no count is held to a range).
        {QStringLiteral("server_answer/huge-quantity-order.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/huge-line-id-order.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/huge-order-id.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        // The same for a table or a line of the table a transfer went to.
        {QStringLiteral("server_answer/transfer-huge-table-id.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/transfer-huge-destination-line-ids.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        // Two tables of ids outside 64 bits would both read as having none: the plan is unreadable.
        {QStringLiteral("server_answer/floor-plan-huge-table-ids.json"), QStringLiteral("^accepted; items 0; floors refused; online 0; latest none; display 0$")},
        // An online order with a quantity or an id no till holds: the list or poll answer is
        // unreadable where it is read, so no card meets it while it draws.
        {QStringLiteral("server_answer/online-order-huge-quantity.json"), QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-unsigned-quantity.json"),
         QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-huge-ids.json"), QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-huge-line-ids.json"), QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/online-poll-huge-quantity.json"), QStringLiteral("^accepted; items 0; floors 0; online 0; latest refused; display 0$")},
        // A quantity sent as text is an ordinary online order.
        {QStringLiteral("server_answer/online-order-text-quantity.json"), QStringLiteral("^accepted; items 0; floors 0; online 1; latest none; display 0$")},
        // The same ids outside 64 bits sent as integer text are refused as the numbers are, never
        // read as none (two lines, tables or orders of id 0).
        {QStringLiteral("server_answer/text-huge-line-ids-order.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/text-huge-order-id.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/text-huge-table-id.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/floor-plan-text-huge-table-ids.json"),
         QStringLiteral("^accepted; items 0; floors refused; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-text-huge-ids.json"), QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        // "1e400" as text is a number no till holds, as 1e300 is: the order, the list and the poll
        // are refused alike, none of them reads it as 1.
        {QStringLiteral("server_answer/text-overflow-quantity.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        // Quantities that are no number ("NaN", "0x10", "") are refused as a quantity no till holds
        // is, on the order, the list and the poll alike: no line counts 1 of something.
        {QStringLiteral("server_answer/no-number-quantities.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/unit-quantities.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        // Digits of any script are digits, and "٫" or a comma the point: 3 + 3 + 1.5 + 1.5 items.
        {QStringLiteral("server_answer/quantities-in-any-script.json"), QStringLiteral("^accepted; items 9; floors 0; online 1; latest 4; display 0$")},
        // The number 1e-400 reads 0, and so does its text.
        {QStringLiteral("server_answer/underflow-quantities.json"), QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0$")},
        // Ids in exponent or decimal text, or other text that is no integer, are refused as the
        // ids beyond 64 bits are, wherever they come: no two lines of id 0.
        {QStringLiteral("server_answer/exponent-text-line-ids.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/no-integer-line-ids.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/exponent-text-order-id.json"), QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/exponent-text-table-id.json"), QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-exponent-floor-table.json"),
         QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/floor-plan-exponent-table-ids.json"), QStringLiteral("^accepted; items 0; floors refused; online 0; latest none; display 0$")},
        // Floor-plan ids as integer text read as order and line ids do: tables 5, 7, 9 and -1.
        {QStringLiteral("server_answer/floor-plan-integer-text-table-ids.json"),
         QStringLiteral("^accepted; items 0; floors 1 \\[5 7 9 -1\\]; online 0; latest none; display 0$")},
        // Online orders of totals 9.3e18 and 1e30, and a price of 1e300: beyond what a till holds,
        // as on a receipt, so each card says its order cannot be read (no figure of the binary
        // value's digits, no wrapped-around 64-bit number).
        {QStringLiteral("server_answer/online-order-huge-totals.json"), QStringLiteral("^accepted; items 0; floors 0; online refused; latest refused; display 0$")},
        // Ids given as reals that are not whole are refused as ids beyond 64 bits are: lines 5, 5.5
        // and 5.99 are not three lines of id 5, order 7.9 is not order 7, online order 7.5 never
        // shows as "#7", tables 5 and 5.5 do not share id 5, a waiting order 44.9 is not order 44,
        // and a variant 2.5 is not variant 2.
        {QStringLiteral("server_answer/non-whole-line-ids.json"),
         QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/non-whole-order-id.json"),
         QStringLiteral("^accepted; items none; floors 0; online refused; latest refused; display 0$")},
        {QStringLiteral("server_answer/floor-plan-non-whole-table-ids.json"),
         QStringLiteral("^accepted; items 0; floors refused; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/floor-plan-non-whole-pending-order.json"),
         QStringLiteral("^accepted; items 0; floors refused; online 0; latest none; display 0$")},
        {QStringLiteral("server_answer/online-order-non-whole-floor-table.json"),
         QStringLiteral("^accepted; items 0; floors 0; online refused; latest none; display 0$")},
        {QStringLiteral("server_answer/non-whole-variant-ids.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 0$")},
        // The customer display reads quantities as every order line does ("٣", "2" and "1,5" are
        // 3, 2 and 1.5, never 0); a quantity that is no number or beyond 2^53, or a total beyond
        // 10^15, refuses the snapshot (the display keeps what it showed).
        {QStringLiteral("server_answer/display-quantity-text.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 3 \\[3 2 1\\.5\\]$")},
        {QStringLiteral("server_answer/display-unit-quantity.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display refused$")},
        {QStringLiteral("server_answer/display-huge-quantity.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display refused$")},
        {QStringLiteral("server_answer/display-huge-total.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display refused$")},
        // Event ids by the one rule of ids: 2.2 and 2.7 name no event (neither is event 2), "3"
        // is event 3.
        {QStringLiteral("realtime_feed/non-whole-event-ids.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 3; read \\[id none table 0 order 0 alert none, id none table 5 order 0 alert none, "
                        "id none table 7 order 90 alert none, id 3 table 8 order 0 alert none\\]$")},
        // A web-table alert whose order (44.9) or figures (a total of 1e300, counts of -5 and
        // -2,500) do not read is not raised; one that reads is, its figures given as text too.
        {QStringLiteral("realtime_feed/web-alert-non-whole-order.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 0; read \\[id 41 table 4 order 0 alert refused\\]$")},
        {QStringLiteral("realtime_feed/web-alert-huge-total.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 0; read \\[id 42 table 4 order 44 alert refused\\]$")},
        {QStringLiteral("realtime_feed/web-alert-negative-counts.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 2; read \\[id none table 0 order 0 alert none, id 43 table 4 order 44 alert refused, "
                        "id 44 table 4 order 45 alert refused\\]$")},
        {QStringLiteral("realtime_feed/web-alert-readable.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 0; read \\[id 45 table 4 order 46 alert 3 items at 4501\\]$")},
        // Report rows take order ids by the one id rule: an invoice of 1e19, 2^64 or 5.5 is left
        // out of its list (and counted), never read 0 beside a real order 0 or 5 beside the real
        // order 5; the debts and the shift summary's rows are refused whole; 5.0 and "7" read.
        {QStringLiteral("server_answer/report-order-id-1e19.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[0\\], voids read, "
                        "stations read, debts refused, shift read$")},
        {QStringLiteral("server_answer/report-order-id-2-64.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[0\\], voids read, "
                        "stations read, debts refused, shift read$")},
        {QStringLiteral("server_answer/report-order-id-not-whole.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[5\\], voids read, "
                        "stations read, debts refused, shift refused$")},
        {QStringLiteral("server_answer/report-order-ids-whole.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[0 5 7\\], voids read, "
                        "stations read, debts \\[9\\], shift read$")},
        // Amounts of 1e300 (a 401-digit figure) refuse the kitchen-voids, station-sales and debts
        // answers, and leave the invoice out of its list: a till holds 10^15 at most.
        {QStringLiteral("server_answer/report-huge-amounts.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[\\], voids refused, "
                        "stations refused, debts refused, shift read$")},
        // Counts that are not whole or beyond a till (2.5 invoices, 1e19 lines) refuse their
        // answers, never cut to a whole count.
        {QStringLiteral("server_answer/report-counts-not-whole.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily refused, invoices \\[\\], voids refused, "
                        "stations read, debts refused, shift refused$")},
        // Report quantities by the one quantity rule: any script's digits, "٫" or a comma read;
        // "12kg" and "NaN" refuse the answer.
        {QStringLiteral("server_answer/report-quantities-in-any-script.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[\\], voids read, "
                        "stations read, debts \\[\\], shift read$")},
        {QStringLiteral("server_answer/report-unreadable-quantities.json"),
         QStringLiteral("^accepted; items 0; floors 0; online 0; latest none; display 0; reports daily read, invoices \\[\\], voids refused, "
                        "stations refused, debts \\[\\], shift read$")},
        // A kitchen send's answer whose order holds a quantity "12kg" or a line id "1e19": the order
        // is unreadable, and the send it answers leaves the table no copy (the table is read
        // again) rather than failing before the send is marked delivered.
        {QStringLiteral("server_answer/kitchen-send-unit-quantity.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display refused; kitchen send copy none$")},
        {QStringLiteral("server_answer/kitchen-send-exponent-line-id.json"),
         QStringLiteral("^accepted; items none; floors 0; online 0; latest none; display 2 \\[1 1\\]; kitchen send copy none$")},
        // 200,000 levels in a bridge frame under the frame limit: dropped by every transport.
        {QStringLiteral("realtime_feed/deep-bridge-frame.json"), QStringLiteral("^bridge 0; pusher 0; replay refused; read \\[\\]$")},
        // Events above 128 KiB are decoded on a worker and still come out, once, by their transport.
        {QStringLiteral("realtime_feed/large-bridge-event.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 0; read \\[id 41 table 4 order 88 alert none\\]$")},
        {QStringLiteral("realtime_feed/large-pusher-event.json"),
         QStringLiteral("^bridge 1; pusher 1; replay 0; read \\[id none table 0 order 0 alert none, id 42 table 4 order 88 alert none\\]$")},
        // An ordinary event for every transport; what its id may do to the cursor is the real-time
        // client's test.
        {QStringLiteral("realtime_feed/huge-event-id.json"),
         QStringLiteral("^bridge 1; pusher 0; replay 0; read \\[id 9223372036854775000 table 4 order 88 alert none\\]$")},
        // 1.3 KB that inflate to 200,000 levels: the copy is refused (and so removed).
        {QStringLiteral("cache_copy/deep-cache-value.txt"), QStringLiteral("^stored refused; wrapped refused$")},
        // 1e300 or 2^63 - 1 on a ticket and a receipt: beyond what a till holds, so neither prints
        // (the job fails and shows as unprinted) rather than printing a number nobody ordered.
        {QStringLiteral("print_payload/huge-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket refused; receipt refused; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/int64-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket refused; receipt refused; handoff none; unprinted Grill$")},
        // A price of 1e300 or a total of 1e30 on a receipt: beyond what any restaurant is owed, so
        // it does not print (no figure of hundreds of digits, nor the binary value's own digits).
        {QStringLiteral("print_payload/huge-price-receipt.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d+ pt; receipt refused; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/huge-total-receipt.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d+ pt; receipt refused; handoff none; unprinted Grill$")},
        // A quantity sent as text reads as the order screen reads it.
        {QStringLiteral("print_payload/text-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 3 × on \\d+ pt; receipt 3; handoff none; unprinted Grill$")},
        // Text that is no number fails the ticket and the receipt alike (the job shows as
        // unprinted), never "1 ×".
        {QStringLiteral("print_payload/no-number-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket refused; receipt refused; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/unit-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket refused; receipt refused; handoff none; unprinted Grill$")},
        // Three in Arabic-Indic and Persian digits, one and a half with "٫" and with a comma.
        {QStringLiteral("print_payload/quantity-in-any-script-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 3 ×,3 ×,1.5 ×,1.5 × on \\d+ pt; receipt 3,3,1.5,1.5; handoff none; unprinted Grill$")},
        // The number 1e-400 and its text print alike.
        {QStringLiteral("print_payload/underflow-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 0 ×,0 × on \\d+ pt; receipt 0,0; handoff none; unprinted Grill$")},
        // "1e400" as text is beyond a till on both, as 1e300 is; never "1 ×" on the ticket.
        {QStringLiteral("print_payload/text-overflow-quantity-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket refused; receipt refused; handoff none; unprinted Grill$")},
        // Sizes of 1e300, 1e6 and -5 are held to the receipt's range: a ticket of a few inches at
        // the largest size and at the smallest, never a blank page or metres of paper.
        {QStringLiteral("print_payload/huge-font-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on 2\\d\\d pt; receipt ; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/metre-font-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on 2\\d\\d pt; receipt ; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/negative-font-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on [5-9]\\d pt; receipt ; handoff none; unprinted Grill$")},
        // 200,000 levels in a stored job's payload: the unprinted sign names no station, nothing crashes.
        {QStringLiteral("print_payload/deep-unprinted-payload.json"), QStringLiteral("^refused; handoff none; unprinted -$")},
        // The printer "a" is in "Bar" and "Cashier Printer", and is neither.
        {QStringLiteral("print_payload/greedy-printer-name.json"),
         QStringLiteral("^printer none; ticket 2 × on \\d+ pt; receipt ; handoff none; unprinted .*$")},
        // Marks stacked on one letter (1,000 above, 100 below), 200 emoji joined into one grapheme
        // and a wide letter in an item's name and note: the ticket and the receipt print them in
        // their cells (the printing tests check the ink), the ticket taller by the marks' room (at
        // most a line above and below), the grapheme never set smaller than type is set.
        {QStringLiteral("print_payload/marks-above-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on 1[4-9]\\d pt; receipt 1; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/marks-below-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on 1[4-9]\\d pt; receipt 1; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/joined-emoji-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on [12]\\d\\d pt; receipt 1; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/wide-letter-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d{3} pt; receipt 1; handoff none; unprinted Grill$")},
        // 200 line feeds in a note: its first lines and an ellipsis, never metres of paper.
        {QStringLiteral("print_payload/line-feed-note-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d{3} pt; receipt 1; handoff none; unprinted Grill$")},
        // Thousands of lines: the first of them within five metres of roll; the receipt likewise.
        {QStringLiteral("print_payload/many-lines-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket (1 ×,){2499}1 × on 1[0-4]\\d{3} pt; receipt ; handoff none; unprinted Grill$")},
        {QStringLiteral("print_payload/many-lines-receipt.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d+ pt; receipt (1,){1499}1; handoff none; unprinted Grill$")},
        // A receipt too long for any paper without a single line (1,200 other-currency lines) is
        // refused: the job fails and shows as unprinted, no metres of paper.
        {QStringLiteral("print_payload/long-amounts-receipt.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d+ pt; receipt refused; handoff none; unprinted Grill$")},
        // Direction overrides, embeddings and isolates in a ticket's and a receipt's texts (the
        // table, the item, the note, the phone, the currency): dropped before layout, no text is
        // laid out of its logical order ("12", never "21"; the printing tests read the page).
        {QStringLiteral("print_payload/direction-override-ticket.json"),
         QStringLiteral("^printer Kitchen; ticket 1 × on \\d+ pt; receipt 1; handoff none; unprinted Grill$")},
        // The printed daily report's top items by the one quantity rule: 3, 3 and 1.5; an item of
        // "12kg" or "NaN" is left out (and counted) rather than printed 0 at a price equal to the
        // revenue.
        {QStringLiteral("print_payload/report-quantities-in-any-script.json"),
         QStringLiteral("^printer none; ticket  on \\d+ pt; receipt ; handoff none; unprinted -; reports daily 3,3,1\\.5, stations read, "
                        "voids read$")},
        {QStringLiteral("print_payload/report-unreadable-quantities.json"),
         QStringLiteral("^printer none; ticket  on \\d+ pt; receipt ; handoff none; unprinted -; reports daily , stations read, "
                        "voids read$")},
        // Amounts of 1e300 on the daily, station-sales and kitchen-voids paper: refused, never a
        // figure of 401 digits wrapped over seven lines.
        {QStringLiteral("print_payload/report-huge-amounts.json"),
         QStringLiteral("^printer none; ticket  on \\d+ pt; receipt ; handoff none; unprinted -; reports daily refused, stations refused, "
                        "voids refused$")},
        // 1e19 orders and 2.5 free invoices on the daily report, 2.5 voided lines: refused.
        {QStringLiteral("print_payload/report-counts-not-whole.json"),
         QStringLiteral("^printer none; ticket  on \\d+ pt; receipt ; handoff none; unprinted -; reports daily refused, stations read, "
                        "voids refused$")},
        // Scale frames that are no weight give none, never the figures inside them: an error, an
        // overload, an unstable or a negative reading, noise; and a label with letters is no label.
        {QStringLiteral("scale_input/error-frame.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
        {QStringLiteral("scale_input/overload-word.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
        {QStringLiteral("scale_input/unstable-reading.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
        {QStringLiteral("scale_input/negative-reading.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
        {QStringLiteral("scale_input/noise.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
        {QStringLiteral("scale_input/label-with-letters.txt"), QStringLiteral("^label none; weights none,none; kg none; port none; settings none$")},
    };
    return expected;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PosFuzzEntry::prepare(); }

    void regression_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("path");
        int count = 0;
        QDirIterator it(kRegressionRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(kRegressionRoot.size() + 1);
            QTest::newRow(qPrintable(name)) << name.section(QLatin1Char('/'), 0, 0) << path;
            ++count;
        }
        QVERIFY2(count >= int(hostileExpectations().size()), "the regression corpus is not compiled in");
    }

    void regression()
    {
        QFETCH(QString, family);
        QFETCH(QString, path);
        const auto entry = hostileEntries().find(family);
        QVERIFY2(entry != hostileEntries().end(), qPrintable(QStringLiteral("no entry for the family ") + family));
        const QString name = path.mid(kRegressionRoot.size() + 1);
        const auto expected = hostileExpectations().find(name);
        QVERIFY2(expected != hostileExpectations().end(), qPrintable(QStringLiteral("no expected outcome for ") + name));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString outcome = entry->second(bytes);
        const QRegularExpression pattern(expected->second);
        QVERIFY(pattern.isValid());
        QVERIFY2(pattern.match(outcome).hasMatch(), qPrintable(outcome.left(1000)));
    }
};

POS_TEST(TestHostileInput)
#include "test_hostile_input.moc"
