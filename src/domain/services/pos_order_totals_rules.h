#pragma once

#include "core/json.h"
#include "core/pos_json_reader.h"

#include <QString>

// The figures of one order under the tax and total rules, in dinars.
struct PosOrderFigures
{
    double subtotal = 0;
    double chargeableSubtotal = 0;
    double discountAmount = 0;
    double taxStateAmount = 0;
    double taxServiceAmount = 0;
    double grossTotal = 0;
    double total = 0;

    // Writes the figures into an order object under the keys the server uses for its own figures.
    void writeTo(Json &order) const;

    bool operator==(const PosOrderFigures &) const = default;
};

// The tax and total rules of an order. The server computes these figures for every order it
// returns; the terminal computes them itself only for provisional orders, through compute().
// Taxes are exclusive and computed on the chargeable subtotal before the discount.
class PosOrderTotalsRules
{
public:
    // The discount of a discount type ("fixed" for an amount, any other non-empty text for a
    // percentage capped at 100) and value on a base: rounded up to the next multiple of 250, or,
    // when that exceeds the base, the base rounded down to a multiple of 250 (the base itself when
    // that is 0). 0 without a type, a positive value or a positive base.
    static double discountFromFields(const QString &type, double value, double base);

    // The figures of an order object. `taxDefault` is the caller's notion of a dine-in order when
    // the order names no service type. Line totals and the discount value are read as the order
    // state mapping reads them (amountReader), and so are the tax rates: a number or numeric text,
    // anything else counting as 0.
    static PosOrderFigures compute(const Json &order, bool taxDefault);

    // How amounts of an order and of its lines are read, here and by the order state mapping, so
    // that a provisional total accepts what a server answer does: a number or numeric text ("1500",
    // " 2.5 "); anything else, missing or null gives the caller's default.
    static PosJsonReader amountReader(const Json &object);
};
