#pragma once

#include "core/json.h"
#include "l10n/pos_locale.h"
#include "printing/layout/pos_pdf_document.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class PosPrintWindowWatch;

// Kitchen and void tickets: the payload of a queued "kitchen" or "void" job laid out on an 80 mm
// roll for a kitchen station. The server decides what a ticket holds and where it goes; a void
// ticket is a kitchen ticket with a cancel line on top. Static operations only.
class PosKitchenPrinter
{
public:
    static inline const QString cancelLine = QStringLiteral("*** إلغاء ***");
    static inline const QString defaultStaffLabel = QStringLiteral("الكاشير");
    static inline const QString defaultOrderTimeLabel = QStringLiteral("وقت الطلب");
    static inline const QString quantityHeader = QStringLiteral("العدد");
    static inline const QString noteHeader = QStringLiteral("ملاحظة");
    static inline const QString nameHeader = QStringLiteral("اسم المادة");
    // The language a ticket is written in, whatever the interface's: its own words above are
    // Arabic, and so is the count of the lines it leaves off.
    static constexpr PosLocale documentLocale = PosLocale::ar;

    // Prints each payload as a ticket of its own, in order, each print handed to the printing
    // service before the next: to the installed printer that matches its "printer_name" (there is
    // no fall-back to the default), else through the system print dialog under the station's label
    // and ".pdf". A payload without lines is passed over. Any failure propagates, and the payloads
    // after the failing one are not printed; a cancelled dialog is no failure. A dialog follows the
    // watch, when given (see PosPrintingService::printPdfWithDialog).
    static QCoro::Task<void> printJobs(QList<Json> payloads, QPointer<PosPrintWindowWatch> watch = {});
    // The job name of a ticket that goes through the dialog.
    static QString dialogJobName(const Json &payload);

    // The 80 mm roll without a height, with the payload's margins (8 points each unless a number
    // is given; held to 0 … 48).
    static PosPdfPageFormat pageFormat(const Json &payload);
    // The ticket's element tree; the receipt fonts must be loaded. Raises PosJsonTypeError for a
    // "font_size" that is no number, "lines" that is no array or a line that is no object.
    static PosPdfNode buildTicket(const Json &payload);
    // The same with only its first `kept` lines, and a line under them saying how many more there
    // are (in the ticket's language, documentLocale) when that is fewer than all.
    static PosPdfNode buildTicket(const Json &payload, int kept);
    // The ticket laid out on its page, ready for toPdf(), within the paper's length bound
    // (PosPaperLength): a ticket of more lines than that prints the first of them and the count of
    // the others.
    static std::unique_ptr<PosPdfDocument> buildTicketDocument(const Json &payload);
    // How many lines the payload holds (0 when "lines" is no array).
    static int lineCount(const Json &payload);
    // Whether the payload has lines to print; a ticket without lines is not printed at all.
    static bool hasLines(const Json &payload);

    // A whole number when within 0.001 of one, else the shortest decimal form; then " ×".
    static QString quantityText(double qty);
};
