#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// Outside numbers (server JSON, disk copies, devices) become integers, pixels and counts only
// through these. Casting a floating value that the target type cannot hold is undefined
// behaviour, and a server or a damaged file can send 1e300 as easily as 3.
namespace PosWholeNumber {

// True when the value, already made whole, lies within T's range: from -2^digits (or 0) up to,
// but not including, 2^digits. Both bounds are exact in double.
template <std::integral T>
bool fits(double whole)
{
    const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double bottom = std::numeric_limits<T>::is_signed ? -top : 0.0;
    return std::isfinite(whole) && whole >= bottom && whole < top;
}

// The whole value as T; none when T cannot hold it.
template <std::integral T>
std::optional<T> ofWhole(double whole)
{
    if (!fits<T>(whole))
        return std::nullopt;
    return static_cast<T>(whole);
}

// The whole value as T, held to T's range; NaN gives `ifNaN`.
template <std::integral T>
T ofWholeClamped(double whole, T ifNaN)
{
    if (std::isnan(whole))
        return ifNaN;
    if (const std::optional<T> inRange = ofWhole<T>(whole))
        return *inRange;
    return whole < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// The value truncated toward zero; none when it is not finite or T cannot hold it.
template <std::integral T>
std::optional<T> truncated(double value)
{
    return ofWhole<T>(std::trunc(value));
}

// The value rounded half away from zero; none when it is not finite or T cannot hold it.
template <std::integral T>
std::optional<T> rounded(double value)
{
    return ofWhole<T>(std::round(value));
}

// The value truncated toward zero and held to T's range; NaN gives `ifNaN`.
template <std::integral T>
T truncatedClamped(double value, T ifNaN = 0)
{
    return ofWholeClamped<T>(std::trunc(value), ifNaN);
}

// The value rounded half away from zero and held to T's range; NaN gives `ifNaN`.
template <std::integral T>
T roundedClamped(double value, T ifNaN = 0)
{
    return ofWholeClamped<T>(std::round(value), ifNaN);
}

} // namespace PosWholeNumber
