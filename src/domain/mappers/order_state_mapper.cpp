#include "domain/mappers/order_state_mapper.h"

#include "core/pos_json_reader.h"
#include "domain/extensions/table_order_notes_helper.h"
#include "domain/mappers/order_snapshot_hash.h"
#include "domain/services/iqd_finance_service.h"
#include "domain/services/pos_order_totals_rules.h"
#include "domain/services/pos_tax_policy.h"

#include <cmath>

namespace {

// Keys of the order read as numbers here take numeric text too, as the provisional totals do.
PosJsonReader orderReader(const Json &object)
{
    return PosOrderTotalsRules::amountReader(object);
}

double roundQ(double amount)
{
    return IqdFinanceService::roundToQuarterDinar(amount);
}

QList<PosOrderLineView> linesOf(const PosJsonReader &read, const PosTableOrderEntity &entity)
{
    QList<PosOrderLineView> lines;
    if (const Json *items = read.array("items")) {
        lines.reserve(qsizetype(items->size()));
        for (const Json &line : *items)
            if (line.is_object())
                lines.append(PosOrderLineView::fromMap(line));
        return lines;
    }
    lines.reserve(entity.items().size());
    for (const JsonSnapshot &line : entity.items())
        lines.append(PosOrderLineView::fromMap(line.snapshot()));
    return lines;
}

// Sum of the line totals of the lines that are not free.
double chargeableSum(const Json &line, double sum)
{
    if (!line.is_object())
        return sum;
    const auto read = orderReader(line);
    if (read.isTrue("is_hospitality"))
        return sum;
    return sum + read.number("line_total", 0);
}

// The base of discounts: the server's chargeable subtotal, else the sum over the non-free lines
// of the order, else over the answer's lines, else the server's subtotal.
double chargeableSubtotal(const PosJsonReader &read, const PosTableOrderEntity &entity)
{
    const double given = read.number("chargeable_subtotal", 0);
    if (given > 0)
        return given;
    if (const Json *items = read.array("items")) {
        double sum = 0;
        for (const Json &line : *items)
            sum = chargeableSum(line, sum);
        if (sum > 0)
            return sum;
    }
    double sum = 0;
    for (const JsonSnapshot &line : entity.items())
        sum = chargeableSum(line.snapshot(), sum);
    if (sum > 0)
        return sum;
    return read.number("subtotal", 0);
}

// The discount implied by the figures when the server sent no discount.
double impliedDiscount(const PosJsonReader &read, double base)
{
    const std::optional<double> total = read.number("total");
    if (!total)
        return 0;
    const double implied = base + read.number("tax_state_amount", 0) + roundQ(read.number("tax_service_amount", 0))
        - *total;
    return implied > 0.5 ? IqdFinanceService::toTwoDecimals(implied) : 0;
}

double discountAmount(const PosJsonReader &read, const PosTableOrderEntity &entity)
{
    const double given = read.number("discount_amount", 0);
    if (given > 0)
        return given;
    const double base = chargeableSubtotal(read, entity);
    const QString type = read.text("discount_type", QString()).trimmed().toLower();
    const double fromFields = PosOrderTotalsRules::discountFromFields(type, read.number("discount_value", 0), base);
    if (fromFields > 0)
        return fromFields;
    return impliedDiscount(read, base);
}

PosOrderTotalsView totalsOf(const PosJsonReader &read, const PosTableOrderEntity &entity)
{
    const double total = roundQ(read.number("total", 0));
    const std::optional<double> subtotal = read.number("subtotal");
    const std::optional<double> gross = read.number("gross_total");
    double taxState = 0;
    double taxService = 0;
    if (PosTaxPolicy::appliesToTableOrder(read.object())) {
        taxState = read.number("tax_state_amount", 0);
        taxService = roundQ(read.number("tax_service_amount", 0));
    }
    return PosOrderTotalsView(subtotal ? roundQ(*subtotal) : total, discountAmount(read, entity), taxState, taxService,
                              read.number("delivery_price", 0), total, gross ? roundQ(*gross) : total);
}

std::optional<QString> taxLabelOf(const Json *taxes, const char *kind)
{
    const Json *member = taxes ? PosJsonReader::tolerant(*taxes).object(kind) : nullptr;
    if (!member)
        return std::nullopt;
    const std::optional<QString> label = PosJsonReader::tolerant(*member).text("label");
    if (!label)
        return std::nullopt;
    QString trimmed = label->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// "state_version", or "revision" when that is missing or null, truncated to a whole number. An
// order without a usable version has revision 0: nothing else (such as "updated_at") is a
// revision, since the stale test needs a value that grows with later states of the order.
qint64 sourceRevisionOf(const PosJsonReader &read)
{
    const char *key = read.isMissingOrNull("state_version") ? "revision" : "state_version";
    const std::optional<double> value = read.number(key);
    if (!value)
        return 0;
    const std::optional<qint64> whole = PosJson::wholeNumberValue(Json(*value));
    return whole.value_or(0);
}

} // namespace

PosOrderStateEntity OrderStateMapper::fromEntity(const PosTableOrderEntity &entity)
{
    const Json *order = entity.response().reader().object("order");
    if (!order)
        return PosOrderStateEntity::empty();
    const auto read = orderReader(*order);

    PosOrderStateEntity::Fields f;
    f.orderId = read.id("id");
    f.lines = linesOf(read, entity);
    f.totals = totalsOf(read, entity);
    const Json *taxes = read.object("taxes");
    f.taxLabels = PosOrderTaxLabelsView(taxLabelOf(taxes, "state"), taxLabelOf(taxes, "service"));
    f.guestCount = read.wholeNumber("guest_count", 1);
    f.isHospitality = read.isTrue("is_hospitality");
    f.discountType = read.text("discount_type", QString()).trimmed();
    f.discountValue = read.number("discount_value", 0);
    f.notes = TableOrderNotesHelper::cashierTableNotes(read.value("notes"));
    f.sourceRevision = sourceRevisionOf(read);
    f.snapshotHash = OrderSnapshotHash::hash(*order);
    return PosOrderStateEntity(std::move(f));
}
