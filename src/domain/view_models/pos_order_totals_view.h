/*
 * Holds the order's amounts as given, without deriving or checking one from another, so whoever
 * builds it must supply figures that agree.
 */
#pragma once

// The totals of the typed order state, in dinars.
class PosOrderTotalsView
{
public:
    PosOrderTotalsView() = default;
    // All seven parameters are doubles, so swapped arguments compile silently; keep calls in this
    // exact order.
    PosOrderTotalsView(double subtotal, double discount, double taxState, double taxService, double deliveryPrice,
                       double total, double grossTotal)
        : m_subtotal(subtotal)
        , m_discount(discount)
        , m_taxState(taxState)
        , m_taxService(taxService)
        , m_deliveryPrice(deliveryPrice)
        , m_total(total)
        , m_grossTotal(grossTotal)
    {
    }

    double subtotal() const { return m_subtotal; }
    double discount() const { return m_discount; }
    double taxState() const { return m_taxState; }
    double taxService() const { return m_taxService; }
    double deliveryPrice() const { return m_deliveryPrice; }
    double total() const { return m_total; }
    double grossTotal() const { return m_grossTotal; }

    // Compares the doubles exactly, so amounts that differ only by rounding make two totals
    // unequal.
    bool operator==(const PosOrderTotalsView &) const = default;

private:
    double m_subtotal = 0;
    double m_discount = 0;
    double m_taxState = 0;
    double m_taxService = 0;
    double m_deliveryPrice = 0;
    double m_total = 0;
    double m_grossTotal = 0;
};
