/*
 * Reads a receipt payload into plain values and works out from them the captions, meta entries and
 * total rows that the layouts print. fromPayload() does the parsing in a fixed order, since later
 * values are read through members filled earlier. The accessors then combine those stored values
 * with the layout's switches on each call and change nothing. Money goes through strict readers
 * that raise on a wrong type, while texts and flags go through tolerant ones. withLinesKept()
 * gives a shortened copy for paper that cannot hold every line.
 */
#include "printing/receipt/pos_receipt_data.h"

#include "printing/toolkit/pos_report_blocks.h"

#include "core/pos_json_reader.h"
#include "core/pos_json_type_error.h"
#include "domain/engines/table_order_engine.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/services/pos_iso_date_time.h"
#include "l10n/pos_l10n.h"
#include "printing/toolkit/pos_print_page.h"
#include "printing/toolkit/pos_print_server_text.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "printing/toolkit/pos_report_blocks.h"
#include "printing/toolkit/pos_report_print_style.h"
#include "util/order_line_variant_subtitle.h"
#include "util/pos_qty_text.h"

#include <algorithm>
#include <cstring>

namespace {

struct ReceiptCaptionDefault
{
    const char *key;
    const char *text;
};

// What prints when the receipt's "labels" has nothing for a key; empty prints nothing.
constexpr ReceiptCaptionDefault kReceiptCaptionDefaults[] = {
    {"captain_prefix", "الكابتن"},
    {"table_prefix", "طاولة"},
    {"service_takeaway", "سفري"},
    {"guests_prefix", "ع.الأشخاص"},
    {"invoice_no_prefix", "ر.فاتورة"},
    {"cashier_prefix", "الكاشير"},
    {"date_prefix", "التاريخ"},
    {"time_prefix", "الوقت"},
    {"line_hospitality", "ضيافة"},
    {"col_price", "السعر"},
    {"col_qty", "العدد"},
    {"col_item", "اسم المادة"},
    {"col_total", "الإجمالي"},
    {"invoice_total", "اجمالي الفاتورة"},
    {"final_total", "المجموع النهائي"},
    {"paid", "المدفوع"},
    {"change", "الباقي"},
    {"table_note", "ملاحظة الطاولة"},
};

// Gives a copy of the member, or an empty object when the payload or the member is missing or of
// another type, so the readers built on the result always have an object to look in.
Json receiptMember(const Json &payload, const char *key)
{
    if (!payload.is_object())
        return Json::object();
    const auto it = payload.find(key);
    return it != payload.end() && it->is_object() ? *it : Json::object();
}

QString receiptTrimmedText(const Json &object, std::string_view key)
{
    return PosJsonReader::tolerant(object).text(key, QString()).trimmed();
}

// A missing, unreadable or invalid date gives nothing instead of an error, which lets the caller
// go on to its next source for the moment.
std::optional<QDateTime> receiptMomentOf(const Json &object, std::string_view key)
{
    const std::optional<QString> text = PosJsonReader::tolerant(object).string(key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> moment = PosIsoDateTime::parse(text->trimmed());
    return moment && moment->isValid() ? moment : std::nullopt;
}

} // namespace

PosReceiptLayout PosReceiptData::layoutOf(const Json &payload)
{
    if (!payload.is_object())
        return PosReceiptLayout();
    const auto it = payload.find("layout");
    return it == payload.end() ? PosReceiptLayout() : ReceiptLayoutMapper::fromMap(*it);
}

PosPdfPageFormat PosReceiptData::pageFormatOf(const PosReceiptLayout &layout)
{
    return PosPrintPage::ofLayout(layout);
}

PosPdfTextStyle PosReceiptData::style(double size, bool bold)
{
    return PosReportBlocks::textStyle(size, bold);
}

// Builds the whole value in one pass and throws on a malformed amount, so a caller gets a complete
// receipt or none. The order of the steps matters: labels come out of the receipt, the currency
// symbol needs the language, and money() needs both the receipt and the order in place.
PosReceiptData PosReceiptData::fromPayload(const Json &given, const QDateTime &now)
{
    // Handed to plain() as storage, while the payload below is bound by reference; it has to stay
    // alive until the end of this function. The members are copied out, so the result does not
    // depend on it.
    std::optional<Json> held;
    const Json &payload = PosPrintServerText::plain(given, held);
    PosReceiptData d;
    d.m_restaurant = receiptMember(payload, "restaurant");
    d.m_order = receiptMember(payload, "order");
    d.m_receipt = receiptMember(payload, "receipt");
    d.m_labels = receiptMember(d.m_receipt, "labels");
    d.m_layout = layoutOf(payload);

    const PosJsonReader receipt = PosJsonReader::tolerant(d.m_receipt);
    const PosJsonReader order = PosJsonReader::tolerant(d.m_order);
    d.m_lang = receipt.text("lang", QString()).trimmed().toLower();
    // The order's currency is asked only when the receipt's symbol is missing or null. A symbol
    // that is present wins, even if its text turns out empty.
    const std::optional<QString> symbol = receipt.isMissingOrNull("currency_symbol") ? order.text("currency")
                                                                                     : receipt.text("currency_symbol");
    d.m_currencySymbol = PosReceiptFormat::currencySymbolForLang(symbol.value_or(QString()), d.m_lang);

    const PosReportPrintStyle print = PosReportPrintStyle::fromLayout(d.m_layout);
    d.m_baseSize = print.fs();
    // With a base size of 13 the header is 17 when bold and 15 when not.
    d.m_headerSize = d.m_baseSize + (d.m_layout.boldHeader() ? 4 : 2);
    d.m_textAlign = print.ta();
    d.m_spacing = print.spacing();

    d.m_moment = receiptMomentOf(d.m_order, "created_at")
                     .value_or(receiptMomentOf(d.m_receipt, "printed_at").value_or(now));

    // Kept optional, unlike the amounts below: totals() leaves out the whole breakdown when there
    // is no subtotal, which a zero could not tell it.
    d.m_subtotal = d.money("subtotal");
    d.m_discount = d.money("discount_amount").value_or(0);
    d.m_taxState = d.money("tax_state_amount").value_or(0);
    d.m_taxService = d.money("tax_service_amount").value_or(0);
    d.m_total = d.money("total").value_or(0);
    const PosJsonReader strictReceipt = PosJsonReader::strict(d.m_receipt);
    d.m_received = strictReceipt.amount("received_iqd").value_or(0);
    d.m_paid = strictReceipt.amount("paid_iqd").value_or(0);
    d.m_change = strictReceipt.amount("change_iqd").value_or(0);
    // The foreign part of a two-currency settlement, read as the order history reads it.
    const auto foreignPaid = [&strictReceipt](const char *paid, const char *received) {
        // A paid amount that is present wins even at zero: paid 0 with received 20 gives 0, and
        // only a missing paid amount gives 20.
        const std::optional<double> value = strictReceipt.amount(paid);
        return value ? *value : strictReceipt.amount(received).value_or(0);
    };
    // Dinars with a currency of the settings ("both:" and its code, euros aside) carry that
    // currency's amount as paid_usd: it prints with that currency's sign, or its code.
    const QString settleCurrency = order.text("settle_currency", QString()).trimmed();
    // The five characters of "both:" are cut off, so "both:try" gives "TRY". A bare "both" does
    // not match and leaves the code empty, which keeps the dollar sign set by default.
    const QString otherCode = settleCurrency.startsWith(QLatin1String("both:"), Qt::CaseInsensitive)
                                  ? settleCurrency.mid(5).trimmed().toUpper()
                                  : QString();
    // Euros are left out because their amount has its own keys and totals() writes their sign
    // itself.
    if (!otherCode.isEmpty() && otherCode != QLatin1String("EUR"))
        d.m_paidUsdSign = TableOrderEngine::foreignSymbol(otherCode);
    // A bill paid all in one other currency carries its amount received and its change in that
    // currency's units under the dinar keys: they print with that currency's sign, or its code.
    const QString ownCurrency = order.text("currency", QString()).trimmed();
    // Set only for a settlement in one currency that is neither dinars, by code or by symbol, nor
    // the order's own. With an order in IQD, "USD" sets the sign, while "iqd", "both:TRY" and an
    // empty text do not. Once set, it switches totals() to its single-currency rows.
    if (!settleCurrency.isEmpty() && !settleCurrency.startsWith(QLatin1String("both"), Qt::CaseInsensitive)
        && settleCurrency.compare(QLatin1String("IQD"), Qt::CaseInsensitive) != 0
        && settleCurrency.compare(ownCurrency, Qt::CaseInsensitive) != 0
        && !PosReceiptFormat::isIqdSymbol(settleCurrency))
        d.m_tenderSign = TableOrderEngine::foreignSymbol(settleCurrency);
    d.m_paidUsd = foreignPaid("paid_usd", "received_usd");
    d.m_paidEur = foreignPaid("paid_eur", "received_eur");

    // The items are walked in payload order, and that is the order in which they print and in
    // which withLinesKept() drops them from the end.
    for (const Json &item : PosJsonReader::strict(d.m_order).objectList("items")) {
        // Two readers on the same item: the strict one for quantity and money, where a wrong type
        // must stop the receipt, the tolerant one for texts and flags.
        const PosJsonReader r = PosJsonReader::strict(item);
        const PosJsonReader t = PosJsonReader::tolerant(item);
        PosReceiptLine line;
        line.name = t.text("name", QString());
        line.qty = r.quantity("qty", 1);
        const double lineTotal = r.amount("line_total").value_or(0);
        // A missing unit price is worked out from the total: 9000 over a quantity of 3 gives 3000.
        // With a quantity of 0 the total itself is taken, which avoids dividing by zero.
        line.unitPrice = r.amount("unit_price").value_or(line.qty == 0 ? lineTotal : lineTotal / line.qty);
        // A total over a tiny quantity gives a price no menu has.
        if (std::abs(line.unitPrice) > PosJson::maxAmount)
            throw PosJsonTypeError("unit_price", "an amount a till can hold", "line_total / qty beyond it");
        line.isHospitality = t.isTrue("is_hospitality");
        // Only the printed total is zeroed on a free line; the unit price keeps its value, so a
        // line of 5000 still has its price at hand.
        line.printedTotal = line.isHospitality ? 0 : lineTotal;
        line.note = t.text("notes", QString()).trimmed();
        line.variant = formatOrderLineVariantSubtitle(t.text("color"), t.text("size"));
        d.m_lines << line;
    }

    // The label and symbol are read tolerantly but the amount strictly, so a malformed amount here
    // also stops the whole receipt.
    if (const Json *amounts = receipt.array("amounts")) {
        for (const Json &entry : PosReceiptFormat::foreignAmountLines(*amounts)) {
            const PosJsonReader t = PosJsonReader::tolerant(entry);
            d.m_foreign << PosReceiptForeignAmount{t.text("label", QString()),
                                                   PosJsonReader::strict(entry).amount("amount").value_or(0),
                                                   t.text("symbol", QString())};
        }
    }
    return d;
}

// The receipt's figure goes before the order's. A zero in the receipt counts as present and hides
// the order's value; only an absent one falls through. Either lookup may raise on a value of the
// wrong type.
std::optional<double> PosReceiptData::money(const char *key) const
{
    if (const std::optional<double> value = PosJsonReader::strict(m_receipt).amount(key))
        return value;
    return PosJsonReader::strict(m_order).amount(key);
}

QString PosReceiptData::labelFor(const char *key, const char *fallback) const
{
    const QString label = receiptTrimmedText(m_labels, key);
    return label.isEmpty() ? QString::fromUtf8(fallback) : label;
}

// Keys are compared by content, so any string with the same characters finds its default. A key
// that is not in the table, such as "discount", "thanks" or "phone_prefix", has an empty default
// and shows text only when the receipt's labels supply it.
QString PosReceiptData::caption(const char *key) const
{
    for (const ReceiptCaptionDefault &d : kReceiptCaptionDefaults)
        if (std::strcmp(d.key, key) == 0)
            return labelFor(key, d.text);
    return labelFor(key, "");
}

// Picks the name of a tax row. The receipt's own label, stored under the key with "_label" added
// ("tax_state_label"), goes first, and the caption serves when it is blank. On Arabic paper, or
// with no language set, that label prints as it stands.
QString PosReceiptData::taxLabel(const char *key, const char *arabicName) const
{
    const QString label = receiptTrimmedText(m_receipt, std::string(key) + "_label");
    if (label.isEmpty())
        return caption(key);
    if (m_lang.isEmpty() || m_lang == QLatin1String("ar"))
        return label;
    // On paper in another language, a label equal to the built-in Arabic name gives way to the
    // caption from the labels, if there is one. Any other label is kept, since it was worded for
    // this receipt.
    if (label == QString::fromUtf8(arabicName)) {
        const QString own = caption(key);
        return own.isEmpty() ? label : own;
    }
    return label;
}

QString PosReceiptData::restaurantName() const
{
    return PosJsonReader::tolerant(m_restaurant).text("name", QString());
}

QString PosReceiptData::phone() const
{
    return receiptTrimmedText(m_restaurant, "phone");
}

bool PosReceiptData::isDraft() const
{
    return PosJsonReader::tolerant(m_receipt).isTrue("is_draft");
}

bool PosReceiptData::isPartial() const
{
    return PosJsonReader::tolerant(m_receipt).isTrue("is_partial");
}

bool PosReceiptData::isHospitality() const
{
    return PosJsonReader::tolerant(m_receipt).isTrue("is_hospitality");
}

// The receipt's own wording goes before the caption, and that caption has no built-in text, so the
// result may be empty.
QString PosReceiptData::partialCaption() const
{
    const QString own = receiptTrimmedText(m_receipt, "partial_label");
    return own.isEmpty() ? caption("partial_invoice") : own;
}

QString PosReceiptData::hospitalityCaption() const
{
    const QString own = receiptTrimmedText(m_receipt, "hospitality_label");
    return own.isEmpty() ? caption("hospitality") : own;
}

std::optional<QString> PosReceiptData::debtLabel() const
{
    return PosJsonReader::tolerant(m_receipt).text("debt_label");
}

QString PosReceiptData::serviceTypeLabel() const
{
    return receiptTrimmedText(m_receipt, "service_type_label");
}

QList<PosReceiptData::MetaEntry> PosReceiptData::metaLeft() const
{
    const PosJsonReader receipt = PosJsonReader::tolerant(m_receipt);
    const PosJsonReader order = PosJsonReader::tolerant(m_order);
    QList<MetaEntry> out;

    // The captain does not depend on a layout switch: the entry shows whenever the receipt or,
    // failing that, the order names one.
    QString captain = receiptTrimmedText(m_receipt, "captain_name");
    if (captain.isEmpty())
        captain = receiptTrimmedText(m_order, "captain_name");
    if (!captain.isEmpty())
        out << MetaEntry{caption("captain_prefix"), PosReceiptFormat::keepNameWhole(captain)};

    if (m_layout.showTable()) {
        if (const std::optional<QString> table = receipt.text("table_label")) {
            // The prefix depends on the service type and is used twice, as the entry's caption and
            // as input to tableDisplay(). Both must get the same text, or the value would be
            // formatted for a caption that does not print.
            const QString prefix = PosReceiptFormat::tablePrefixForService(
                receiptTrimmedText(m_order, "service_type"), &m_labels, caption("table_prefix"),
                caption("service_takeaway"));
            const QString value = PosReceiptFormat::tableDisplay(*table, prefix);
            if (!value.isEmpty())
                out << MetaEntry{prefix, value};
        }
        // Stands inside the table switch, so hiding the table hides the guest count too.
        if (const std::optional<QString> guests = order.text("guest_count"))
            out << MetaEntry{caption("guests_prefix"), *guests};
    }

    // The order's id stands in only when the receipt has no order number; with neither, the entry
    // is left out.
    std::optional<QString> invoice = receipt.text("order_number");
    if (!invoice)
        invoice = order.text("id");
    if (invoice)
        out << MetaEntry{caption("invoice_no_prefix"), *invoice};
    return out;
}

QList<PosReceiptData::MetaEntry> PosReceiptData::metaRight() const
{
    QList<MetaEntry> out;
    const QString cashier = receiptTrimmedText(m_receipt, "cashier_name");
    if (m_layout.showCashier() && !cashier.isEmpty())
        out << MetaEntry{caption("cashier_prefix"), PosReceiptFormat::keepNameWhole(cashier)};
    if (m_layout.showDate()) {
        auto [date, time] = PosReceiptFormat::dateTimeParts12(m_moment);
        // Arabic paper keeps its short marks; every other language writes its own word ("4:33 PM").
        if (!m_lang.isEmpty() && m_lang != QLatin1String("ar")) {
            // Taken from the local hour, so 0 to 11 is morning and 12 to 23 is not: 12:10 at noon
            // gets the "pm" word and 0:10 the "am" word.
            const bool morning = m_moment.toLocalTime().time().hour() < 12;
            // Keeps what stands before the first space and puts the language's own word after it,
            // so "4:33" with its Arabic mark becomes "4:33 PM". This relies on the time and its
            // mark being parted by a space.
            time = time.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                   + PosL10n(PosLocales::fromCode(m_lang)).t(morning ? QStringLiteral("time.am") : QStringLiteral("time.pm"));
        }
        out << MetaEntry{caption("date_prefix"), date} << MetaEntry{caption("time_prefix"), time};
    }
    return out;
}

// The order of the rows is the order on paper. The final row is always there; the breakdown above
// it and the payments below it each depend on the layout and on the data.
QList<PosReceiptTotal> PosReceiptData::totals() const
{
    QList<PosReceiptTotal> out;
    if (m_layout.showTaxBreakdown() && m_subtotal) {
        out << PosReceiptTotal{caption("invoice_total"), *m_subtotal, PosReceiptTotal::Kind::Breakdown};
        // Held as a positive amount and negated for print, so a discount of 500 shows as -500. A
        // zero discount or tax adds no row.
        if (m_discount > 0)
            out << PosReceiptTotal{caption("discount"), -m_discount, PosReceiptTotal::Kind::Breakdown};
        if (m_taxState > 0)
            out << PosReceiptTotal{taxLabel("tax_state", "ضريبة الدولة"), m_taxState, PosReceiptTotal::Kind::Breakdown};
        if (m_taxService > 0)
            out << PosReceiptTotal{taxLabel("tax_service", "ضريبة الخدمة"), m_taxService,
                                   PosReceiptTotal::Kind::Breakdown};
    }
    out << PosReceiptTotal{(isHospitality() ? caption("payable") : caption("final_total")).trimmed(), m_total,
                           PosReceiptTotal::Kind::Final};
    if (m_layout.showPaidAmounts() && !isDraft()) {
        // The amount handed over is preferred to the amount reckoned as paid, so that the paid and
        // change rows agree with the cash that changed hands.
        const double dinars = m_received > 0 ? m_received : m_paid;
        // Only the amount received is the tender's own figure; a paid_iqd the server reckons stays dinars.
        if (m_tenderSign && m_received > 0) {
            out << PosReceiptTotal{caption("paid"), m_received, PosReceiptTotal::Kind::Paid, m_tenderSign}
                << PosReceiptTotal{caption("change"), m_change, PosReceiptTotal::Kind::Paid, m_tenderSign};
            // Ends here because both rows already carry the tender's sign; going on would add the
            // dinar rows for the same money.
            return out;
        }
        QList<PosReceiptTotal> foreign;
        if (m_paidUsd > 0)
            foreign << PosReceiptTotal{caption("paid"), m_paidUsd, PosReceiptTotal::Kind::Paid, m_paidUsdSign};
        if (m_paidEur > 0)
            foreign << PosReceiptTotal{caption("paid"), m_paidEur, PosReceiptTotal::Kind::Paid, QStringLiteral("€")};
        // With a foreign part the dinar row says only what came in dinars: the total in its place
        // would count the foreign part twice.
        if (foreign.isEmpty() || dinars > 0)
            out << PosReceiptTotal{caption("paid"), dinars > 0 ? dinars : m_total, PosReceiptTotal::Kind::Paid};
        // The foreign rows follow the dinar row, and change comes last in the receipt's own
        // currency. With 20000 dinars and 20 in paid_usd the rows are paid 20000, paid 20 with its
        // sign, then change. With no payment recorded at all, the paid row shows the total.
        out << foreign << PosReceiptTotal{caption("change"), m_change, PosReceiptTotal::Kind::Paid};
    }
    return out;
}

PosReceiptData PosReceiptData::withLinesKept(int kept) const
{
    PosReceiptData out = *this;
    // Clamped, so a negative count keeps no lines and one beyond the end keeps them all.
    const qsizetype shown = std::clamp<qsizetype>(kept, 0, m_lines.size());
    // Added to the earlier count, so repeated shortening stays correct: 10 lines cut to 6 and then
    // to 4 gives 4 + 2 = 6 left off. The amounts are not touched, so the totals still cover the
    // lines that were dropped.
    out.m_linesLeftOff += int(m_lines.size() - shown);
    out.m_lines.resize(shown);
    return out;
}

QList<PosReceiptForeignAmount> PosReceiptData::foreignAmounts() const
{
    return m_layout.showDualCurrency() ? m_foreign : QList<PosReceiptForeignAmount>();
}

// The raw order notes are first reduced to the cashier's part. Whether that prints depends on the
// draft state, the layout's switch and the note itself; an empty result tells closingLines() to
// leave out the note and its gap.
QString PosReceiptData::tableNote() const
{
    const QString note =
        PosReceiptFormat::cashierTableNotes(PosJsonReader::tolerant(m_order).text("notes"));
    return PosReceiptFormat::showTableNoteOnReceipt(isDraft(), m_layout.showOrderNotes(), note) ? note : QString();
}

QString PosReceiptData::quantityText(double qty)
{
    return PosQtyText::wholeOrShortest(qty);
}
