#pragma once

#include <QMarginsF>
#include <QSizeF>

#include <limits>

class QWidget;

enum class PosSizeClass { phone, compact, medium, large };

// The responsive measures of one window size (logical pixels). Screens read their paddings, panel
// widths and grid columns here instead of repeating the thresholds.
class PosLayout
{
public:
    // An unbounded width or height in fromConstraints.
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    PosLayout(double width, double height)
        : m_width(width)
        , m_height(height)
    {
    }

    // The layout of the widget's window, at its current size.
    static PosLayout of(const QWidget *widget);
    // The layout of a box's largest size; an unbounded or undefined side counts as 1100 x 760.
    static PosLayout fromConstraints(double maxWidth, double maxHeight);
    static PosLayout fromConstraints(const QSizeF &maxSize);

    double width() const { return m_width; }
    double height() const { return m_height; }

    static PosSizeClass sizeClassOf(double width);
    PosSizeClass sizeClass() const { return sizeClassOf(m_width); }
    bool isPhone() const { return sizeClass() == PosSizeClass::phone; }
    bool isCompact() const { return sizeClass() == PosSizeClass::compact; }
    bool isMedium() const { return sizeClass() == PosSizeClass::medium; }
    bool isLarge() const { return sizeClass() == PosSizeClass::large; }

    double uiScale() const;
    double homeHeaderScale() const;
    QMarginsF pagePadding() const;
    double dialogMaxWidth(double fraction = 0.92) const;
    double shellNavBarHeight() const;
    double settingsSidebarWidth() const;
    double floorSidebarWidth() const;
    double orderToolbarHeight() const;
    double toolbarActionButtonWidth() const;
    double toolbarBackButtonWidth() const;
    double toolbarUserSegmentWidth() const;
    double toolbarTableSegmentWidth() const;

    bool isPhoneOrTablet() const;
    bool useTouchTextKeyboard() const { return !isPhoneOrTablet(); }
    bool useTouchNumericKeyboard() const { return !isPhone(); }
    bool useStackedSettingsNav() const;
    bool useBottomCart() const;
    double cartWidth() const;
    bool compactCartFooter() const;
    double cartPanelHeight() const;
    // Maximum dialog size; there is no minimum.
    QSizeF dialogConstraints() const;

    // Grid columns for a grid of the given width; the size class is the window's.
    int categoryCrossAxisCount(double availableWidth) const;
    int itemCrossAxisCount(double availableWidth) const;

    bool operator==(const PosLayout &other) const = default;

private:
    double m_width;
    double m_height;
};

// The layout of the widget's window.
inline PosLayout posLayout(const QWidget *widget)
{
    return PosLayout::of(widget);
}
