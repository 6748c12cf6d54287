/*
 * Composes the text shown before a bill is settled. It begins with what the order is worth and
 * then, if the details hold a payment input, says how it is paid: either received and change lines
 * in the foreign currency, or the payment handler's summary lines, never both. Amounts are wrapped
 * in bidi isolates before they enter a translated sentence, so their digits and signs keep their
 * order inside right-to-left text. Nothing is stored here; the figures come from the controller
 * and the details at the time of the call.
 */
#include "screens/table_order/table_order_settle_bill.h"

#include "application/payment_flow_handler.h"
#include "application/table_order_flow_bundle.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "screens/table_order/table_order_settle_payment.h"
#include "screens/table_order/table_order_typed_amount.h"

namespace {

QString billText(const QString &key, const PosL10nParams &params = {})
{
    return posL10n().t(key, params);
}

} // namespace

QString TableOrderSettleBill::text(const TableOrderScreenController &order, const TableOrderSettleDetails &details)
{
    const QString unit = order.menu().currencyUnit();
    auto amount = [](double v) { return PosBidi::isolateLtr(TableOrderScreen::fmt(v)); };
    QString text;
    // A hospitality order shows its gross value alone, with neither a total nor a discount line.
    if (order.isHospitality()) {
        text = billText(QStringLiteral("order.hospitalityValueLine"),
                          {{QStringLiteral("gross"), amount(order.orderState().grossTotal())}, {QStringLiteral("unit"), unit}});
    } else {
        text = billText(QStringLiteral("order.totalLine"),
                          {{QStringLiteral("amount"), amount(order.total())}, {QStringLiteral("unit"), unit}});
        if (order.discount() > 0)
            text += QLatin1Char('\n')
                    + billText(QStringLiteral("order.discountLine"), {{QStringLiteral("amount"), amount(order.discount())}});
    }
    // Without a payment input there is nothing to say about tender, so the text ends with the bill
    // lines.
    if (!details.input)
        return text;
    const TableSettlementInputView &input = *details.input;
    if (details.foreignSign) {
        // Received and change of a foreign tender in that currency, to the cent.
        auto cents = [](double v) { return PosBidi::isolateLtr(TableOrderTypedAmount::twoDecimals(v)); };
        if (input.receivedIqd())
            text += QLatin1Char('\n') + billText(QStringLiteral("order.receivedIqdLine"),
                                                   {{QStringLiteral("amount"), cents(*input.receivedIqd())},
                                                    {QStringLiteral("unit"), *details.foreignSign}});
        // Missing change counts as 0 and adds no line, so the dereference below is reached only
        // when a value is present.
        if (input.changeIqd().value_or(0) > 0)
            text += QLatin1Char('\n') + billText(QStringLiteral("order.changeIqdLine"),
                                                   {{QStringLiteral("amount"), cents(*input.changeIqd())},
                                                    {QStringLiteral("unit"), *details.foreignSign}});
        return text;
    }
    for (const SettlementSummaryLineView &line : order.flow()->payment()->paidSummaryLines(input)) {
        PosL10nParams params;
        for (auto it = line.args().cbegin(); it != line.args().cend(); ++it) {
            // Only the argument keyed "amount" is forced left to right; the others may be words in
            // either direction.
            const bool figure = it.key() == QLatin1String("amount");
            params.append({it.key(), figure ? PosBidi::isolateLtr(it.value()) : PosBidi::isolate(it.value())});
        }
        text += QLatin1Char('\n') + billText(line.key(), params);
    }
    return text;
}
