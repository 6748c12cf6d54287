/*
 * Computes dinar rounding, change and mixed-currency dues from plain doubles. The change and due
 * methods build on roundToQuarterDinar(), and the foreign amount on toTwoDecimals(); non-finite
 * intermediate results end as 0.
 */
#include "domain/services/iqd_finance_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr double kStep = 250.0;
// Rounding may go down by at most this much before the cash part is raised by one step.
constexpr double kShortTolerance = 0.009;

} // namespace

double IqdFinanceService::roundToQuarterDinar(double amount)
{
    if (!std::isfinite(amount) || amount == 0)
        return 0.0;
    if (amount < 0) {
        const double r = -roundToQuarterDinar(-amount);
        return r == 0 ? 0.0 : r;
    }
    const double r = std::round(amount / kStep) * kStep;
    return std::isfinite(r) ? r + 0.0 : 0.0;
}

double IqdFinanceService::customerChangeIqd(double change)
{
    // The threshold precedes rounding: 249 gives 0, though rounding alone would make it 250.
    if (!std::isfinite(change) || change < kStep)
        return 0.0;
    return roundToQuarterDinar(change);
}

double IqdFinanceService::foreignSurplusIqd(double total, double foreignIqd)
{
    const double surplus = foreignIqd - total;
    if (!std::isfinite(surplus) || surplus <= 0)
        return 0.0;
    return roundToQuarterDinar(surplus);
}

double IqdFinanceService::dualCurrencyChangeIqd(double total, double foreignIqd, double received)
{
    // For a total of 10000, 6650 foreign and 4000 received, the change is 650, rounded to 750.
    return customerChangeIqd(std::max(received + foreignIqd - total, 0.0));
}

double IqdFinanceService::dualCurrencyIqdDue(double total, double foreignIqd)
{
    const double r = total - foreignIqd;
    if (!std::isfinite(r) || r <= 0)
        return 0.0;
    if (r < kStep)
        return std::round(r);
    const double q = roundToQuarterDinar(r);
    // With 10000 due and 6650 foreign, 3350 rounds down to 3250; that leaves 100 uncovered, so
    // 3500 is asked.
    if (foreignIqd + q + kShortTolerance < total)
        return q + kStep;
    return q;
}

double IqdFinanceService::foreignAmountDue(double amountIqd, double rate)
{
    // Written as a negation so that a NaN rate also gives 0.
    if (!(rate > 0))
        return 0.0;
    return toTwoDecimals(amountIqd / rate);
}

double IqdFinanceService::toTwoDecimals(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // Exact decimal expansion of |value|, then two decimals with a tie rounded away from zero, as
    // the usual fixed-point formatting does (to_chars alone would round a tie to even).
    static thread_local char buffer[1500];
    const double magnitude = std::fabs(value);
    // A double has at most 1074 fractional digits, so nothing is rounded here; with up to 309
    // integer digits and the point, the text fits the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 1074);
    std::string text(buffer, written.ptr);
    const std::size_t point = text.find('.');
    // Must be read before the cut: 0.125 becomes 0.13, but 1.005 is stored slightly lower and
    // gives 1.00.
    const bool up = text[point + 3] >= '5';
    text.resize(point + 3);
    if (up) {
        std::size_t i = text.size();
        // Carries leftwards past the point: 9.999 is cut to 9.99, turns to 0.00 and gains a
        // leading 1, giving 10.00.
        while (i-- > 0) {
            if (text[i] == '.')
                continue;
            if (text[i] != '9') {
                ++text[i];
                break;
            }
            text[i] = '0';
            if (i == 0)
                text.insert(text.begin(), '1');
        }
    }
    double parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (parsed == 0)
        return 0.0;
    return value < 0 ? -parsed : parsed;
}
