/*
 * Builds the commands and queries for work on a table's order, and refuses bad input before a
 * command exists. The prepare methods take raw arguments, run them through the local checks and
 * return a filled command; a failed check throws a PosDomainException with a dotted code, so the
 * order of checks decides which error is seen. Where the current order matters, viewFromEntity
 * reduces its JSON to an id, a line count and a version, and voiding looks up the line itself. The
 * later methods work out change, find exchange rates in the settings JSON, and build settlement
 * records that paidSummaryLines turns into lines for display.
 */
#include "domain/engines/table_order_engine.h"

#include "core/pos_json_reader.h"
#include "domain/engines/pos_settings_engine.h"
#include "domain/errors/pos_domain_exception.h"
#include "domain/services/iqd_finance_service.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Marked as not returning, so a function can end in this call without a return value, and code
// after a failed check may rely on the condition it tested.
[[noreturn]] void tableEngineFail(const char *code, const QString &label)
{
    throw PosDomainException(QString::fromLatin1(code), label);
}

// Non-finite values fail every comparison, so they are refused by the checks below.
bool tableEngineIsPositive(double value)
{
    // The isfinite test is what refuses infinity, since infinity is greater than 0. NaN fails both
    // tests.
    return std::isfinite(value) && value > 0;
}

// No id is fine and passes; an id that is given must be at least 1, so 0 is an error and not a way
// to say "none".
void tableEngineOptionalOrderId(std::optional<qint64> orderId)
{
    if (orderId && *orderId < 1)
        tableEngineFail("order.id_invalid", QStringLiteral("Invalid order id"));
}

// A missing id and one below 1 give the same error. The id is returned unwrapped, so callers can
// put it straight into a command.
qint64 tableEngineRequiredOrderId(std::optional<qint64> orderId)
{
    if (!orderId || *orderId < 1)
        tableEngineFail("order.id_required", QStringLiteral("A valid order id is required"));
    return *orderId;
}

void tableEngineLineId(qint64 lineId)
{
    if (lineId < 1)
        tableEngineFail("line.id_invalid", QStringLiteral("Invalid order line id"));
}

// viewFromOrderMap gives a count of 0 when the items are missing or not an array, so such an order
// is refused here as empty.
void tableEngineOrderState(const TableOrderView &view)
{
    if (view.activeLineCount <= 0)
        tableEngineFail("order.empty", QStringLiteral("Order must have at least one active line"));
}

// The field name opens the message: "void qty" gives "void qty must be greater than zero".
void tableEnginePositiveQty(double qty, const QString &field)
{
    if (!tableEngineIsPositive(qty))
        tableEngineFail("line.qty_invalid", field + QStringLiteral(" must be greater than zero"));
}

// Blank text stays present as an empty string. A note of spaces in prepareUpdateLine therefore
// reaches the command as an empty note and does not count as absent.
std::optional<QString> tableEngineTrimOptional(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

// An id of server JSON, by the one rule of ids; none when it does not read.
std::optional<qint64> tableEngineIdOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    return PosJson::wholeNumberOrIntegerText(*value);
}

// The result points into `object`, which must outlive it. A missing key and a value that is not an
// object both give a null pointer; a key holding JSON null gives a valid pointer to that null,
// which tableEngineIsMissing then treats as absent.
const Json *tableEngineField(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool tableEngineIsMissing(const Json *value)
{
    return !value || value->is_null();
}

// Jenkins' one-at-a-time hash over the UTF-16 code units, kept to 30 bits.
qint64 tableEngineTextHash(const QString &text)
{
    // Unsigned on 32 bits, so the additions and shifts wrap modulo 2^32; a signed type could
    // overflow, which is undefined. Changing any step changes the versions that
    // stateVersionFromOrderMap derives from the same text.
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // The mask drops the top two bits, so the result lies in 0..1073741823. The text "a" hashes to
    // 0xCA2E9442 and is returned as 0x0A2E9442; an empty text gives 0.
    return qint64(h & 0x3FFFFFFFu);
}

// Builds a new object instead of editing the input, so it holds item_id, qty and, when given,
// variant_id; other keys of the input are not carried over. The index serves the error texts.
Json tableEngineNormalizedItem(const Json &item, qsizetype index)
{
    const QString at = QString::number(index);
    // A number whose value is whole: item 5.5 is refused, never sent as item 5.
    const Json *itemValue = tableEngineField(item, "item_id");
    // The number test shuts out ids sent as text: "5" in quotes is refused here, though order and
    // line ids go to tableEngineIdOf without that test.
    const std::optional<qint64> itemId = itemValue && itemValue->is_number() ? tableEngineIdOf(itemValue) : std::nullopt;
    if (!itemId || *itemId < 1)
        tableEngineFail("items.invalid_item_id", QStringLiteral("Invalid item_id at index ") + at);
    const Json *qtyValue = tableEngineField(item, "qty");
    // A missing or null quantity means 1. One that is present but gives no number is an error and
    // does not fall back to 1.
    const std::optional<double> qty = tableEngineIsMissing(qtyValue) ? 1.0 : PosJson::numberValue(*qtyValue);
    if (!qty || !tableEngineIsPositive(*qty))
        tableEngineFail("items.qty_invalid",
                        QStringLiteral("Quantity must be greater than zero (item index ") + at + QLatin1Char(')'));
    Json out = Json::object();
    out["item_id"] = *itemId;
    out["qty"] = *qty;
    const Json *variantValue = tableEngineField(item, "variant_id");
    // A null variant counts as no variant and is left out of the result; a present one must be a
    // whole number of at least 1.
    if (!tableEngineIsMissing(variantValue)) {
        const std::optional<qint64> variantId = variantValue->is_number() ? tableEngineIdOf(variantValue) : std::nullopt;
        if (!variantId || *variantId < 1)
            tableEngineFail("items.invalid_variant_id", QStringLiteral("Invalid variant_id at index ") + at);
        out["variant_id"] = *variantId;
    }
    return out;
}

// What prepareVoidLine needs to know of a line: the most that can be voided, and whether the
// kitchen already has it, which makes a reason compulsory.
struct TableEngineVoidLine
{
    double qty = 1.0;
    bool kitchenDispatched = false;
};

TableEngineVoidLine tableEngineVoidLine(const PosTableOrderEntity &entity, qint64 lineId)
{
    // Holds the JSON that `items` and `line` point into, so it has to stay alive until the loop
    // ends.
    const std::optional<Json> order = entity.embeddedOrder();
    const Json *items = order ? tableEngineField(*order, "items") : nullptr;
    if (items && items->is_array()) {
        for (const Json &line : *items) {
            // An id that does not read is none, and none differs from every lineId, so such a line
            // is skipped and not mistaken for a match. The first match ends the search.
            if (!line.is_object() || tableEngineIdOf(tableEngineField(line, "id")) != lineId)
                continue;
            const PosJsonReader read = PosJsonReader::tolerant(line).withNumericText();
            return TableEngineVoidLine{read.quantity("qty", 1.0), read.isTrue("kitchen_dispatched")};
        }
    }
    // Reached when the entity has no order, when its items are not an array, or when no line has
    // the id.
    tableEngineFail("line.not_found",
                    QStringLiteral("Order line ") + QString::number(lineId) + QStringLiteral(" was not found"));
}

// No reason is acceptable for a line the kitchen does not have. A reason given as blank is an
// error in either case.
std::optional<QString> tableEngineVoidReason(const std::optional<QString> &reason, bool kitchenDispatched)
{
    if (reason && reason->trimmed().isEmpty())
        tableEngineFail("void.reason_empty", QStringLiteral("Void reason cannot be empty"));
    const QString trimmed = reason ? reason->trimmed() : QString();
    // An absent reason has length 0 here, so it fails together with a one-letter reason: for a
    // dispatched line "x" is refused and "ok" passes.
    if (kitchenDispatched && trimmed.size() < 2)
        tableEngineFail("void.reason_required", QStringLiteral("Void reason is required for kitchen-dispatched items"));
    // Blank reasons have thrown already, so the text is empty here just when no reason was given.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Zero is allowed, unlike for quantities, and so is an absent amount. NaN and infinity are refused
// with the same "cannot be negative" error.
void tableEngineAmount(const std::optional<double> &amount, const char *name)
{
    if (amount && !(std::isfinite(*amount) && *amount >= 0))
        tableEngineFail("settlement.amount_negative", QString::fromLatin1(name) + QStringLiteral(" cannot be negative"));
}

bool tableEngineIsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString tableEngineTwoDecimals(double amount)
{
    // QString::number ignores the user's locale, so 12.5 becomes "12.50" with a point on every
    // terminal.
    return QString::number(amount, 'f', 2);
}

// Common base of the three cash records. The paid amounts are optional so that each kind can leave
// out the currencies it does not use; the debt fields are set to account 0 and no name.
TableSettlementDetails tableEngineCashSettlement(const QString &settleCurrency, double changeIqd,
                                                 std::optional<double> paidIqd, std::optional<double> paidUsd,
                                                 std::optional<double> paidEur, double receivedIqd)
{
    return TableSettlementDetails{.settlementType = QStringLiteral("cash"),
                                  .settleCurrency = settleCurrency,
                                  .paidIqd = paidIqd,
                                  .paidUsd = paidUsd,
                                  .paidEur = paidEur,
                                  .receivedIqd = receivedIqd,
                                  .changeIqd = changeIqd,
                                  .debtAccountId = 0,
                                  .debtAccountName = std::nullopt};
}

} // namespace

// --- common rules

QString TableOrderEngine::requireTableKey(const QString &text)
{
    const QString key = text.trimmed();
    if (key.isEmpty())
        tableEngineFail("table.key_required", QStringLiteral("Table id is required"));
    // Shuts out signs and inner characters, so "+5" and "5a" fail. The key is not empty at this
    // point, which matters because all_of is true for an empty range.
    const bool digitsOnly =
        std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    bool ok = false;
    const qlonglong value = key.toLongLong(&ok);
    // A key of digits can still fail: "0" is below 1, and "99999999999999999999" does not fit in
    // 64 bits, which clears `ok`.
    if (!digitsOnly || !ok || value < 1)
        tableEngineFail("table.key_invalid", QStringLiteral("Invalid table id"));
    // The text is returned, not the number, so "05" keeps its leading zero.
    return key;
}

// This and the short methods after it expose the local checks unchanged, so their callers get the
// same codes and messages as the prepare methods give.
void TableOrderEngine::requireOrderIdIfGiven(std::optional<qint64> orderId)
{
    tableEngineOptionalOrderId(orderId);
}

void TableOrderEngine::requireLineId(qint64 lineId)
{
    tableEngineLineId(lineId);
}

void TableOrderEngine::requirePositiveQty(double qty, const QString &field)
{
    tableEnginePositiveQty(qty, field);
}

Json TableOrderEngine::normalizedAddItem(const Json &item, qsizetype index)
{
    return tableEngineNormalizedItem(item, index);
}

void TableOrderEngine::requireSettledAmount(std::optional<double> amount, const char *name)
{
    tableEngineAmount(amount, name);
}

// Looks for a version in the order state_version, revision, a hash of updated_at, and finally 0.
// The hash does not grow with time, so versions of this kind can be compared for equality but not
// for which is newer.
qint64 TableOrderEngine::stateVersionFromOrderMap(const Json &order)
{
    const Json *version = tableEngineField(order, "state_version");
    // The revision is used just when state_version is absent or null: with null and a revision of
    // 7 the result is 7. A state_version of another kind, such as text, skips the revision and
    // goes on to updated_at.
    if (tableEngineIsMissing(version))
        version = tableEngineField(order, "revision");
    if (version && version->is_number())
        if (const std::optional<qint64> whole = PosJson::wholeNumberValue(*version))
            return *whole;
    if (const Json *updatedAt = tableEngineField(order, "updated_at"))
        if (const std::optional<QString> text = PosJson::textOf(*updatedAt))
            return tableEngineTextHash(*text);
    return 0;
}

TableOrderView TableOrderEngine::viewFromOrderMap(const Json &order)
{
    const Json *items = tableEngineField(order, "items");
    // The line count is the size of the items array as it stands; the fields of the lines are not
    // looked at. An id that does not read stays none, and it is left to the prepare methods to
    // decide whether that is an error.
    return TableOrderView{
        .orderId = tableEngineIdOf(tableEngineField(order, "id")),
        .activeLineCount = items && items->is_array() ? qint64(items->size()) : 0,
        .stateVersion = stateVersionFromOrderMap(order),
    };
}

TableOrderView TableOrderEngine::viewFromEntity(const PosTableOrderEntity &entity)
{
    if (const std::optional<Json> order = entity.embeddedOrder())
        return viewFromOrderMap(*order);
    // Without an order the view keeps its defaults, so callers run their order checks on it like
    // on any other view.
    return TableOrderView{};
}

// --- prepare operations

TableAddItemsCommand TableOrderEngine::prepareAddItems(const QList<Json> &items, std::optional<qint64> orderId,
                                                       const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    if (items.isEmpty())
        tableEngineFail("items.empty", QStringLiteral("At least one item is required"));
    QList<Json> normalized;
    normalized.reserve(items.size());
    // Items are normalized in their order and the first bad one ends the call, so no partly filled
    // command gets out. Positions count from 0: a bad second item is reported at index 1.
    for (qsizetype i = 0; i < items.size(); ++i)
        normalized.append(tableEngineNormalizedItem(items.at(i), i));
    // The order id may be absent, and the command then carries none.
    tableEngineOptionalOrderId(orderId);
    return TableAddItemsCommand{.tableKey = key, .items = normalized, .orderId = orderId};
}

TableUpdateLineCommand TableOrderEngine::prepareUpdateLine(const std::optional<QString> &notes, qint64 lineId,
                                                           std::optional<double> qty, const QString &tableKey)
{
    // Runs before the table key is looked at. An empty note counts as given, so a line can be
    // updated with no quantity and an empty note.
    if (!qty && !notes)
        tableEngineFail("line.nothing_to_update", QStringLiteral("Provide qty or notes to update a line"));
    if (qty)
        tableEnginePositiveQty(*qty, QStringLiteral("qty"));
    const QString key = requireTableKey(tableKey);
    tableEngineLineId(lineId);
    return TableUpdateLineCommand{.tableKey = key, .lineId = lineId, .qty = qty, .notes = tableEngineTrimOptional(notes)};
}

TableVoidLineCommand TableOrderEngine::prepareVoidLine(const PosTableOrderEntity &entity, qint64 lineId,
                                                       const std::optional<QString> &reason, const QString &tableKey,
                                                       double qty)
{
    const QString key = requireTableKey(tableKey);
    tableEngineLineId(lineId);
    // Read before the quantity is checked, so an unknown line is reported even when the quantity
    // is bad as well.
    const TableEngineVoidLine line = tableEngineVoidLine(entity, lineId);
    tableEnginePositiveQty(qty, QStringLiteral("void qty"));
    // The small allowance absorbs floating-point rounding: voiding 0.1 + 0.2, stored as slightly
    // more than 0.3, passes for a line of 0.3, while 0.31 is refused.
    if (qty > line.qty + 0.0001)
        tableEngineFail("void.qty_exceeds_line", QStringLiteral("Void quantity cannot exceed line quantity (") +
                                                     PosJson::numberText(line.qty) + QLatin1Char(')'));
    const std::optional<QString> normalizedReason = tableEngineVoidReason(reason, line.kitchenDispatched);
    // The command's reason is plain text, so "no reason" is passed on as an empty string.
    return TableVoidLineCommand{.tableKey = key, .lineId = lineId, .qty = qty, .reason = normalizedReason.value_or(QString())};
}

TableApplyDiscountCommand TableOrderEngine::prepareApplyDiscount(const std::optional<QString> &discountType,
                                                                 const PosTableOrderEntity &entity,
                                                                 const QString &tableKey, double value)
{
    const QString key = requireTableKey(tableKey);
    // Checked first: NaN would pass as a removal, infinity as a fixed amount.
    if (!std::isfinite(value))
        tableEngineFail("discount.value_invalid", QStringLiteral("Discount value must be a number"));
    const TableOrderView view = viewFromEntity(entity);
    // Zero or less means removing the discount, which works without active lines. The order id is
    // still required below.
    if (value > 0)
        tableEngineOrderState(view);
    QString type;
    double normalizedValue = 0;
    // For a removal the type stays empty and the value 0, so -5 is sent as 0. A positive value
    // gets a type and is passed on unchanged.
    if (value > 0) {
        // Anything other than "fixed", ignoring case and outer spaces, counts as a percentage, and
        // so does a missing type.
        type = discountType && discountType->trimmed().toLower() == QLatin1String("fixed") ? QStringLiteral("fixed")
                                                                                           : QStringLiteral("percent");
        // The ceiling holds for percentages alone: 150 percent is refused, a fixed 150 passes.
        if (type == QLatin1String("percent") && value > 100)
            tableEngineFail("discount.percent_max", QStringLiteral("Percent discount cannot exceed 100"));
        normalizedValue = value;
    }
    const qint64 orderId = tableEngineRequiredOrderId(view.orderId);
    return TableApplyDiscountCommand{.tableKey = key, .orderId = orderId, .discountType = type, .value = normalizedValue};
}

// Marks the whole order, so the order id is compulsory here; prepareLineHospitality goes by the
// line id and its command has no order id.
TableHospitalityCommand TableOrderEngine::prepareTableHospitality(bool isHospitality, std::optional<qint64> orderId,
                                                                  const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    const qint64 id = tableEngineRequiredOrderId(orderId);
    return TableHospitalityCommand{.tableKey = key, .orderId = id, .isHospitality = isHospitality};
}

TableLineHospitalityCommand TableOrderEngine::prepareLineHospitality(bool isHospitality, qint64 lineId,
                                                                     const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    tableEngineLineId(lineId);
    return TableLineHospitalityCommand{.tableKey = key, .lineId = lineId, .isHospitality = isHospitality};
}

TableTransferLinesCommand TableOrderEngine::prepareTransferLines(const QString &fromTable, const QList<qint64> &lineIds,
                                                                 const PosTableOrderEntity &entity,
                                                                 const QString &toTable)
{
    const QString from = requireTableKey(fromTable);
    const QString to = requireTableKey(toTable);
    // Textual: tables 5 and 05 count as different tables.
    if (from == to)
        tableEngineFail("transfer.same_table", QStringLiteral("Cannot transfer lines to the same table"));
    if (lineIds.isEmpty())
        tableEngineFail("transfer.no_lines", QStringLiteral("Select at least one line to transfer"));
    // Each id is checked by itself before the order is read, so a bad id is reported ahead of an
    // empty order.
    for (qint64 id : lineIds)
        tableEngineLineId(id);
    const TableOrderView view = viewFromEntity(entity);
    tableEngineOrderState(view);
    // Compares sizes: with 3 lines in the order, a selection of 3 is the largest that passes. The
    // ids are not looked up among the order's lines here.
    if (lineIds.size() > view.activeLineCount)
        tableEngineFail("transfer.too_many_lines", QStringLiteral("Selected lines exceed active order lines"));
    // The id may be missing from the order and is then sent as none; one that is present must be
    // at least 1.
    tableEngineOptionalOrderId(view.orderId);
    return TableTransferLinesCommand{.fromTable = from, .toTable = to, .lineIds = lineIds, .orderId = view.orderId};
}

TableDispatchCommand TableOrderEngine::prepareDispatchTable(const PosTableOrderEntity &entity, const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    const TableOrderView view = viewFromEntity(entity);
    // Comes before the id check in the return statement, so an order with neither lines nor an id
    // is reported as empty.
    tableEngineOrderState(view);
    return TableDispatchCommand{.tableKey = key, .orderId = tableEngineRequiredOrderId(view.orderId)};
}

TableReleaseCommand TableOrderEngine::prepareReleaseTable(std::optional<qint64> orderId, const QString &reason,
                                                          const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    // The trimmed text is both tested and sent, so the reason in the command is not blank.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        tableEngineFail("table.release_reason_required", QStringLiteral("Release reason is required"));
    tableEngineOptionalOrderId(orderId);
    return TableReleaseCommand{.tableKey = key, .reason = trimmed, .orderId = orderId};
}

TableUpdateGuestCountCommand TableOrderEngine::prepareUpdateGuestCount(qint64 guestCount, std::optional<qint64> orderId,
                                                                       const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    if (guestCount < 1 || guestCount > 99)
        tableEngineFail("order.guest_count_range", QStringLiteral("Guest count must be between 1 and 99"));
    tableEngineOptionalOrderId(orderId);
    // Shares its command type with prepareSaveTableNotes. Each of the two leaves the other's field
    // as none, so a change of the guest count carries no note and a note carries no count.
    return TableUpdateGuestCountCommand{.tableKey = key, .guestCount = guestCount, .notes = std::nullopt, .orderId = orderId};
}

TableUpdateGuestCountCommand TableOrderEngine::prepareSaveTableNotes(const QString &notes, std::optional<qint64> orderId,
                                                                     const QString &tableKey)
{
    // The note's length is checked before the table key.
    const QString trimmed = notes.trimmed();
    // The size counts UTF-16 units after trimming, so an emoji outside the basic plane takes two
    // of the 500. An empty note passes and is sent as empty text.
    if (trimmed.size() > 500)
        tableEngineFail("table.notes_too_long", QStringLiteral("Table note must be at most 500 characters"));
    const QString key = requireTableKey(tableKey);
    tableEngineOptionalOrderId(orderId);
    return TableUpdateGuestCountCommand{.tableKey = key, .guestCount = std::nullopt, .notes = trimmed, .orderId = orderId};
}

TableSettleCommand TableOrderEngine::prepareSettleTable(std::optional<qint64> debtAccountId, const QString &notes,
                                                        const PosTableOrderEntity &entity, std::optional<double> paidEur,
                                                        std::optional<double> paidIqd, std::optional<double> paidUsd,
                                                        const QString &receiptLang, std::optional<double> receivedIqd,
                                                        const std::optional<QString> &settleCurrency,
                                                        const QString &settlementId, const QString &settlementType,
                                                        const QString &tableKey)
{
    const QString key = requireTableKey(tableKey);
    const TableOrderView view = viewFromEntity(entity);
    // Takes the raw texts, because the validators trim and lower-case copies of their own. The
    // command below has to normalize them again.
    const SettlementValidationRequest request{
        .command = SettleTableCommand{.settlementType = settlementType,
                                      .debtAccountId = debtAccountId,
                                      .settleCurrency = settleCurrency,
                                      .paidIqd = paidIqd,
                                      .paidUsd = paidUsd,
                                      .paidEur = paidEur,
                                      .receivedIqd = receivedIqd},
        .settlementId = settlementId,
        .receiptLang = receiptLang,
    };
    // Must come before the command is built: it throws when the order id is absent, and the next
    // statement dereferences that id without a test.
    validateSettlement(view, request);
    // The type and receipt language are lower-cased, so " Cash " is sent as "cash". The currency
    // is trimmed but keeps its case, and a missing debt account becomes 0.
    return TableSettleCommand{
        .tableKey = key,
        .orderId = *view.orderId,
        .notes = notes.trimmed(),
        .settlementType = settlementType.trimmed().toLower(),
        .debtAccountId = debtAccountId.value_or(0),
        .settleCurrency = tableEngineTrimOptional(settleCurrency),
        .paidIqd = paidIqd,
        .paidUsd = paidUsd,
        .paidEur = paidEur,
        .receivedIqd = receivedIqd,
        .receiptLang = receiptLang.trimmed().toLower(),
        .settlementId = settlementId.trimmed(),
    };
}

TableReceiptQuery TableOrderEngine::prepareReceiptQuery(const std::optional<QList<qint64>> &lineIds, qint64 orderId,
                                                        const std::optional<QString> &receiptLang,
                                                        const std::optional<QString> &settleCurrency)
{
    // Called for its exception alone; the id is already a plain number, so the returned value is
    // not needed.
    tableEngineRequiredOrderId(orderId);
    // No list and an empty list differ: no list is passed on as none, while an empty one is an
    // error because it selects nothing.
    if (lineIds) {
        if (lineIds->isEmpty())
            tableEngineFail("receipt.no_lines", QStringLiteral("Select at least one line to print"));
        for (qint64 id : *lineIds)
            tableEngineLineId(id);
    }
    return TableReceiptQuery{.orderId = orderId,
                             .lineIds = lineIds,
                             .settleCurrency = tableEngineTrimOptional(settleCurrency),
                             .receiptLang = tableEngineTrimOptional(receiptLang)};
}

TablePrintConfigUpdateCommand TableOrderEngine::preparePrintConfigUpdate(const QList<Json> &categories,
                                                                         const Json &generalReportLayout,
                                                                         const QList<Json> &items,
                                                                         const QList<Json> &stations)
{
    // Uses the same station checks as validatePrintConfigDocument, so a missing station or a
    // duplicate key gives the same error on both paths. The font, margin and spacing ranges belong
    // to that other method and are not applied here.
    PosSettingsEngine::requireStations(stations.size());
    QSet<QString> seen;
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const Json *key = tableEngineField(stations.at(i), "key");
        const std::optional<QString> text = key ? PosJson::textOf(*key) : std::nullopt;
        // A station without a key, or with one that has no text form, is passed as an empty key
        // and fails as "key required" at its index.
        PosSettingsEngine::requireUniqueStationKey(text.value_or(QString()), i, seen);
    }
    return TablePrintConfigUpdateCommand{
        .stations = stations, .categories = categories, .items = items, .generalReportLayout = generalReportLayout};
}

// --- settlement checks

void TableOrderEngine::validateSettlement(const TableOrderView &view, const SettlementValidationRequest &request)
{
    // The order is checked before the payment: lines, order id, settlement id, receipt language,
    // then the payload. prepareSettleTable relies on the second of these when it dereferences the
    // id.
    tableEngineOrderState(view);
    tableEngineRequiredOrderId(view.orderId);
    if (request.settlementId.trimmed().isEmpty())
        tableEngineFail("settlement.id_required", QStringLiteral("Settlement id is required"));
    if (request.receiptLang.trimmed().isEmpty())
        tableEngineFail("settlement.receipt_lang_required", QStringLiteral("Receipt language is required"));
    validateSettlementPayload(request.command);
}

// Needs no order, so the payment fields can be checked by themselves. The type is compared trimmed
// and in lower case, so " DEBT " is accepted.
void TableOrderEngine::validateSettlementPayload(const SettleTableCommand &command)
{
    const QString type = command.settlementType.trimmed().toLower();
    if (type != QLatin1String("cash") && type != QLatin1String("debt"))
        tableEngineFail("settlement.type_invalid", QStringLiteral("Settlement type must be cash or debt"));
    if (type == QLatin1String("debt") && (!command.debtAccountId || *command.debtAccountId < 1))
        tableEngineFail("settlement.debt_account_required",
                        QStringLiteral("Debt account is required for debt settlement"));
    // The currency matters for cash alone; a debt settlement may carry any text there. Blank text
    // counts as no currency given.
    if (type == QLatin1String("cash") && command.settleCurrency) {
        const QString currency = command.settleCurrency->trimmed();
        if (!currency.isEmpty() && !isAllowedSettlementCurrency(currency))
            tableEngineFail("settlement.currency_invalid", QStringLiteral("Unsupported settlement currency: ") + currency);
    }
    // The amounts are checked for both types, in this fixed order, and absent ones pass. The name
    // passed along tells the user which amount was wrong.
    tableEngineAmount(command.paidIqd, "paid IQD");
    tableEngineAmount(command.paidUsd, "paid USD");
    tableEngineAmount(command.paidEur, "paid EUR");
    tableEngineAmount(command.receivedIqd, "received IQD");
}

// Accepts three forms: a listed name, three ASCII letters, or "both:" followed by at least one
// character.
bool TableOrderEngine::isAllowedSettlementCurrency(const QString &text)
{
    const QString currency = text.trimmed();
    static const QStringList exact{QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                   QStringLiteral("both"), QStringLiteral("both_eur")};
    // This comparison respects case. "usd" still passes through the three-letter rule below, but
    // "Both" matches none of the rules and is refused.
    if (exact.contains(currency))
        return true;
    if (currency.size() == 3 && std::all_of(currency.cbegin(), currency.cend(), tableEngineIsAsciiLetter))
        return true;
    // The prefix may be in any case, so "BOTH:TRY" passes. The length test refuses a bare "both:",
    // which has 5 characters.
    return currency.toLower().startsWith(QLatin1String("both:")) && currency.size() >= 6;
}

// --- payment results and exchange rates

CashTenderResult TableOrderEngine::cashTenderResult(double amountDueIqd, double amountReceivedIqd)
{
    // For 9500 due and 10000 received, 500 goes to the change rule. With 9000 received the
    // difference is -500 and is raised to 0, so a short payment does not turn into negative
    // change.
    return CashTenderResult{.changeIqd = IqdFinanceService::customerChangeIqd(std::max(0.0, amountReceivedIqd - amountDueIqd)),
                            .receivedIqd = amountReceivedIqd};
}

DualCurrencyResult TableOrderEngine::dualCurrencyResult(double foreignAmount, double exchangeRate, double iqdReceived,
                                                        double totalDueIqd)
{
    // Converted once and used for both results, so the change and the rest due rest on the same
    // figure: 10 units at a rate of 1300 count as 13000 IQD.
    const double foreignIqd = foreignAmount * exchangeRate;
    return DualCurrencyResult{
        .changeIqd = IqdFinanceService::dualCurrencyChangeIqd(totalDueIqd, foreignIqd, iqdReceived),
        .foreignAmount = foreignAmount,
        .iqdDue = IqdFinanceService::dualCurrencyIqdDue(totalDueIqd, foreignIqd),
        .iqdReceived = iqdReceived,
    };
}

std::optional<double> TableOrderEngine::exchangeRateFromSettings(const QString &currencyCode, const Json &settings)
{
    const QString code = currencyCode.toUpper().trimmed();
    const Json *currencies = tableEngineField(settings, "exchange_currencies");
    if (currencies && currencies->is_array()) {
        // An entry with the right code but no usable rate does not end the search; a later entry
        // with the same code, or the separate USD and EUR keys below, can still supply one.
        for (const Json &entry : *currencies) {
            if (!entry.is_object())
                continue;
            const Json *entryCode = tableEngineField(entry, "code");
            const QString text = entryCode ? PosJson::textOf(*entryCode).value_or(QString()) : QString();
            if (text.toUpper().trimmed() != code)
                continue;
            // The default makes a missing rate a JSON null. Calling value() on something that is
            // not an object would throw, which the is_object test above prevents.
            if (const std::optional<double> rate = positiveExchangeRate(entry.value("rate", Json())))
                return rate;
        }
    }
    // Only these two currencies have a rate key of their own in the settings. Any other code
    // without a usable entry ends as none.
    if (code == QLatin1String("USD") || code == QLatin1String("EUR")) {
        // The temporary byte array lives until the end of this statement, so its pointer stays
        // valid for the lookup. It must not be stored for later use.
        const Json *value = tableEngineField(settings, settingsRateKey(code).toLatin1().constData());
        return value ? positiveExchangeRate(*value) : std::nullopt;
    }
    return std::nullopt;
}

// Every code except EUR gets the USD key, so a caller has to test the code first, as
// exchangeRateFromSettings does; otherwise "GBP" would read the dollar rate.
QString TableOrderEngine::settingsRateKey(const QString &currencyCode)
{
    return currencyCode.toUpper() == QLatin1String("EUR") ? QStringLiteral("pos_eur_rate") : QStringLiteral("pos_usd_rate");
}

std::optional<double> TableOrderEngine::positiveExchangeRate(const Json &value)
{
    const std::optional<double> rate = PosJson::numberValue(value);
    // Zero and negative rates become none, so a caller that gets a rate can multiply or divide by
    // it.
    if (rate && *rate > 0)
        return rate;
    return std::nullopt;
}

QString TableOrderEngine::foreignSymbol(const QString &currencyCode)
{
    const QString code = currencyCode.toUpper();
    if (code == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (code == QLatin1String("USD"))
        return QStringLiteral("$");
    if (code == QLatin1String("GBP"))
        return QStringLiteral("£");
    if (code == QLatin1String("TRY"))
        return QStringLiteral("₺");
    if (code == QLatin1String("IQD"))
        return QStringLiteral("د.ع");
    // A code without a symbol stands for itself in upper case: "chf" gives "CHF".
    return code;
}

// --- settlement records

TableSettlementDetails TableOrderEngine::buildIqdCashSettlement(const QString &settleCurrency, double changeIqd,
                                                                double receivedIqd)
{
    // No paid amounts are set, so paidSummaryLines shows the received sum and the change for this
    // record, but no paid lines.
    return tableEngineCashSettlement(settleCurrency, changeIqd, std::nullopt, std::nullopt, std::nullopt, receivedIqd);
}

TableSettlementDetails TableOrderEngine::buildDualCurrencyUsdSettlement(const QString &settleCurrency, double changeIqd,
                                                                        double paidIqd, double paidUsd,
                                                                        double receivedIqd)
{
    return tableEngineCashSettlement(settleCurrency, changeIqd, paidIqd, paidUsd, std::nullopt, receivedIqd);
}

// paidEur comes before paidIqd here, while the USD version takes paidIqd first. Both are doubles,
// so swapped arguments would compile without complaint.
TableSettlementDetails TableOrderEngine::buildDualCurrencyEurSettlement(const QString &settleCurrency, double changeIqd,
                                                                        double paidEur, double paidIqd,
                                                                        double receivedIqd)
{
    return tableEngineCashSettlement(settleCurrency, changeIqd, paidIqd, std::nullopt, paidEur, receivedIqd);
}

TableSettlementDetails TableOrderEngine::buildDebtSettlement(qint64 debtAccountId,
                                                             const std::optional<QString> &debtAccountName)
{
    // All amounts and the currency stay none: a debt is booked to an account, and the summary
    // shows the account name instead of sums.
    return TableSettlementDetails{.settlementType = QStringLiteral("debt"),
                                  .settleCurrency = std::nullopt,
                                  .paidIqd = std::nullopt,
                                  .paidUsd = std::nullopt,
                                  .paidEur = std::nullopt,
                                  .receivedIqd = std::nullopt,
                                  .changeIqd = std::nullopt,
                                  .debtAccountId = debtAccountId,
                                  .debtAccountName = debtAccountName};
}

QList<SettlementSummaryLine> TableOrderEngine::paidSummaryLines(const TableSettlementDetails &details,
                                                                const QString &currencyUnit,
                                                                const PosAmountFormatter &formatAmount)
{
    // Without a formatter the amount is written with no decimals, so 1500.4 becomes "1500".
    const auto iqd = [&](double amount) {
        return formatAmount ? formatAmount(amount) : QString::number(amount, 'f', 0);
    };
    const auto dinarLine = [&](const char *key, double amount) {
        return SettlementSummaryLine{QString::fromLatin1(key),
                                     {{QStringLiteral("amount"), iqd(amount)}, {QStringLiteral("unit"), currencyUnit}}};
    };
    // Foreign amounts bypass formatAmount and carry no unit; they are written with two decimals,
    // so 10 becomes "10.00".
    const auto foreignLine = [](const char *key, double amount) {
        return SettlementSummaryLine{QString::fromLatin1(key), {{QStringLiteral("amount"), tableEngineTwoDecimals(amount)}}};
    };

    // Collected in a vector: the line record has const fields, which QList's append cannot move.
    std::vector<SettlementSummaryLine> lines;
    // Debt gives exactly one line and returns early. A missing or empty account name is shown as a
    // dash.
    if (details.settlementType == QLatin1String("debt")) {
        const QString name = details.debtAccountName.value_or(QString());
        lines.push_back(SettlementSummaryLine{QStringLiteral("order.settleDebtLine"),
                                              {{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("—") : name}}});
        return QList<SettlementSummaryLine>(lines.cbegin(), lines.cend());
    }
    const QString currency = details.settleCurrency.value_or(QString());
    // The paid lines need one of these two exact texts and an IQD amount. With "both", 5000 IQD
    // and 10 USD paid, 5000 received and no change, the lines are paid IQD, paid USD and received
    // IQD.
    if (currency == QLatin1String("both") && details.paidIqd) {
        lines.push_back(dinarLine("order.paidIqdLine", *details.paidIqd));
        if (details.paidUsd)
            lines.push_back(foreignLine("order.paidUsdLine", *details.paidUsd));
    } else if (currency == QLatin1String("both_eur") && details.paidIqd) {
        lines.push_back(dinarLine("order.paidIqdLine", *details.paidIqd));
        if (details.paidEur)
            lines.push_back(foreignLine("order.paidEurLine", *details.paidEur));
    }
    if (details.receivedIqd)
        lines.push_back(dinarLine("order.receivedIqdLine", *details.receivedIqd));
    // Change of 0 is left out, whereas a received amount of 0 still gets its line above.
    if (details.changeIqd && *details.changeIqd > 0)
        lines.push_back(dinarLine("order.changeIqdLine", *details.changeIqd));
    return QList<SettlementSummaryLine>(lines.cbegin(), lines.cend());
}
