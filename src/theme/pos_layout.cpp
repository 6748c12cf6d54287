/*
 * Turns a window's width and height into the sizes and yes/no choices that screens lay themselves
 * out by. The width alone picks one of four size classes; many measures switch on that class, and
 * some then scale with the width up to a cap. The height matters to the cart panel, the dialog
 * limits and the phone-or-tablet test. Nothing follows a later resize, so a resized window needs a
 * new object.
 */
#include "theme/pos_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// min(max(x, lo), hi): unlike std::clamp it is defined when the bounds cross.
double clampTo(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}

bool isBounded(double v)
{
    // Infinity, NaN and QWIDGETSIZE_MAX, Qt's maximum for a widget with no limit set, all count as
    // no bound.
    return std::isfinite(v) && v < QWIDGETSIZE_MAX;
}

int gridCount(double available, int maxCount, double spacing, double padding, double minTile)
{
    const double inner = available - padding;
    // NaN has to stop here: it would pass through clampTo unchanged and has no int value.
    if (std::isnan(inner) || inner <= minTile)
        return 2;
    // n tiles have n - 1 gaps, so one extra spacing on top makes the division come out right. For
    // 800 wide, padding 24, spacing 6 and tiles of 92, 782 / 98 is 7.97, giving 7 columns.
    const double count = std::floor((inner + spacing) / (minTile + spacing));
    // Clamping before the cast keeps an infinite width from overflowing int.
    return int(clampTo(count, 2, maxCount));
}

} // namespace

PosLayout PosLayout::of(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return fromConstraints(unbounded, unbounded);
    return PosLayout(window->width(), window->height());
}

PosLayout PosLayout::fromConstraints(double maxWidth, double maxHeight)
{
    return PosLayout(isBounded(maxWidth) ? maxWidth : 1100, isBounded(maxHeight) ? maxHeight : 760);
}

PosLayout PosLayout::fromConstraints(const QSizeF &maxSize)
{
    return fromConstraints(maxSize.width(), maxSize.height());
}

PosSizeClass PosLayout::sizeClassOf(double w)
{
    if (std::isnan(w))
        return PosSizeClass::large;
    // Each threshold belongs to the class above it: 599 is a phone, 600 is compact.
    if (w < 600)
        return PosSizeClass::phone;
    if (w < 960)
        return PosSizeClass::compact;
    if (w < 1200)
        return PosSizeClass::medium;
    return PosSizeClass::large;
}

double PosLayout::uiScale() const
{
    switch (sizeClass()) {
    case PosSizeClass::compact: return 0.88;
    case PosSizeClass::medium: return 0.91;
    // Phones share the full scale with large windows; only the two middle classes shrink.
    default: return 1.0;
    }
}

double PosLayout::homeHeaderScale() const
{
    switch (sizeClass()) {
    case PosSizeClass::compact: return 0.86;
    case PosSizeClass::medium: return 0.92;
    default: return 1.0;
    }
}

QMarginsF PosLayout::pagePadding() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return {8, 8, 8, 8};
    case PosSizeClass::compact: return {12, 12, 12, 12};
    default: return {16, 12, 16, 12};
    }
}

double PosLayout::dialogMaxWidth(double fraction) const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return 0.96 * m_width;
    case PosSizeClass::compact: return fraction * m_width;
    default: return std::min(0.5 * m_width, 440.0);
    }
}

double PosLayout::shellNavBarHeight() const
{
    switch (sizeClass()) {
    case PosSizeClass::compact: return 56;
    case PosSizeClass::medium: return 58;
    default: return 64;
    }
}

double PosLayout::settingsSidebarWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return m_width;
    case PosSizeClass::compact: return std::min(0.88 * m_width, 280.0);
    case PosSizeClass::medium: return 252;
    case PosSizeClass::large: return 272;
    }
    return 272;
}

double PosLayout::floorSidebarWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return m_width;
    case PosSizeClass::compact: return std::min(0.38 * m_width, 320.0);
    case PosSizeClass::medium: return 320;
    case PosSizeClass::large: return 360;
    }
    return 360;
}

double PosLayout::orderToolbarHeight() const
{
    return isPhone() ? 100 : 58;
}

double PosLayout::toolbarActionButtonWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return 50;
    case PosSizeClass::compact: return 72;
    default: return 82;
    }
}

double PosLayout::toolbarBackButtonWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return 44;
    case PosSizeClass::compact: return 58;
    default: return 64;
    }
}

double PosLayout::toolbarUserSegmentWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return 0;
    case PosSizeClass::compact: return 118;
    default: return 136;
    }
}

double PosLayout::toolbarTableSegmentWidth() const
{
    switch (sizeClass()) {
    case PosSizeClass::phone: return 0;
    case PosSizeClass::compact: return 168;
    default: return 188;
    }
}

bool PosLayout::isPhoneOrTablet() const
{
    // Above compact the shorter side decides: 1440 x 860 still counts as a tablet, 1440 x 900 does
    // not.
    return isPhone() || isCompact() || std::min(m_width, m_height) < 900;
}

bool PosLayout::useStackedSettingsNav() const
{
    return isPhone() || m_width < 760;
}

bool PosLayout::useBottomCart() const
{
    return !isPhone() && m_width < 760;
}

double PosLayout::cartWidth() const
{
    // These widths are compact too, so this must precede the switch, or a full-width cart would
    // get the 0.28 share.
    if (useBottomCart())
        return m_width;
    switch (sizeClass()) {
    case PosSizeClass::large: return std::min(0.32 * m_width, 380.0);
    case PosSizeClass::medium: return std::min(0.29 * m_width, 300.0);
    default: return std::min(0.28 * m_width, 280.0);
    }
}

bool PosLayout::compactCartFooter() const
{
    // Below 360 falls every side cart but the large one, which gets 380 since 0.32 of 1200 is
    // already 384. A bottom cart is at least 600 wide and keeps the full footer.
    return isPhone() || cartWidth() < 360;
}

double PosLayout::cartPanelHeight() const
{
    // Phones are also under 760, so they are tested first.
    if (isPhone())
        return clampTo(0.36 * m_height, 180, 280);
    if (m_width < 760)
        return clampTo(0.34 * m_height, 220, 420);
    return clampTo(0.42 * m_height, 240, 480);
}

QSizeF PosLayout::dialogConstraints() const
{
    return {dialogMaxWidth(0.92), 0.9 * m_height};
}

int PosLayout::categoryCrossAxisCount(double availableWidth) const
{
    return isPhone() ? gridCount(availableWidth, 4, 6, 16, 68) : gridCount(availableWidth, 8, 6, 24, 92);
}

int PosLayout::itemCrossAxisCount(double availableWidth) const
{
    // On a phone the maximum equals gridCount's minimum, so it is 2 columns at any width.
    return isPhone() ? gridCount(availableWidth, 2, 8, 16, 96) : gridCount(availableWidth, 5, 8, 24, 108);
}
