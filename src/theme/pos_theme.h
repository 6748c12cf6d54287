#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// Widget roles that the application style sheet draws: set with setPosRole before the widget is shown.
namespace PosRoles {
inline constexpr char property[] = "posRole";
inline constexpr char appBar[] = "appBar";             // white bar, dark text, no shadow
inline constexpr char appBarTitle[] = "appBarTitle";   // centred title label of an app bar
inline constexpr char card[] = "card";                 // white, radius 14, 1 px border inside
inline constexpr char filledButton[] = "filled";       // brand-red push button
inline constexpr char navigationBar[] = "navBar";      // white bottom bar
inline constexpr char navigationItem[] = "navItem";    // checkable tool button in a navigation bar
} // namespace PosRoles

void setPosRole(QWidget *widget, const char *role);

// The application theme: Fusion style, one palette and one style sheet. Text sizes in the style
// sheet and the application font follow the interface text scale.
class PosTheme
{
public:
    static constexpr int baseFontPixelSize = 14;
    static constexpr int navigationBarHeight = 64;
    static constexpr int filledButtonMinHeight = 44;

    const QPalette &palette() const { return m_palette; }
    const QFont &font() const { return m_font; }
    const QString &styleSheet() const { return m_styleSheet; }
    double textScale() const { return m_textScale; }

    // Sets the Fusion style (once), the palette, the application font and the style sheet.
    void applyTo(QApplication &app) const;

private:
    friend PosTheme buildPosTheme(double textScale);
    PosTheme() = default;

    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
    double m_textScale = 1.0;
};

// Registers the bundled fonts on first use.
PosTheme buildPosTheme(double textScale = 1.0);
