/*
 * Builds the application's look as a value and installs it in a separate step. buildPosTheme
 * gathers palette, font and style sheet for one text scale without touching the application's
 * style, and applyTo then sets them on it. Widgets join in through a dynamic property that the
 * sheet's selectors match, so a role string must be the same in both places.
 */
#include "theme/pos_theme.h"

#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_font_assets.h"
#include "theme/pos_typed_direction.h"
#include "theme/pos_typography.h"
#include "theme/pos_wheel_guard.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

// The widget must not be null. The sheet's [posRole="..."] selectors compare this property when
// the widget is polished, and changing it later does not by itself restyle the widget.
void setPosRole(QWidget *widget, const char *role)
{
    widget->setProperty(PosRoles::property, QString::fromLatin1(role));
}

const char *posTextRole(PosColorRole role)
{
    switch (role) {
    case PosColorRole::text: return PosRoles::bodyText;
    case PosColorRole::mutedText: return PosRoles::mutedText;
    case PosColorRole::accent: return PosRoles::accentText;
    case PosColorRole::danger: return PosRoles::alertText;
    case PosColorRole::success: return PosRoles::successText;
    case PosColorRole::attention: return PosRoles::attentionText;
    case PosColorRole::pending: return PosRoles::pendingText;
    case PosColorRole::chipText: return PosRoles::chipText;
    // A role without a case of its own ends here silently, so a new text colour needs a case above
    // and a rule in the style sheet.
    default: return nullptr;
    }
}

namespace {

QPalette buildPalette()
{
    const QColor disabledText(0x9C, 0xA3, 0xAF);
    QPalette p;
    // Each group is filled explicitly. Inactive matches Active, so a window keeps its colours when
    // it loses focus; Disabled differs only in its text colours and in Highlight, which falls back
    // from brand red to the card border.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, PosColors::pageBackground);
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : PosColors::darkText);
        p.setColor(group, QPalette::Base, PosColors::white);
        p.setColor(group, QPalette::AlternateBase, PosColors::pageBackground);
        p.setColor(group, QPalette::Text, disabled ? disabledText : PosColors::darkText);
        p.setColor(group, QPalette::Button, PosColors::white);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : PosColors::darkText);
        p.setColor(group, QPalette::BrightText, PosColors::white);
        p.setColor(group, QPalette::Highlight, disabled ? PosColors::cardBorder : PosColors::brandRed);
        p.setColor(group, QPalette::HighlightedText, PosColors::white);
        p.setColor(group, QPalette::Link, PosColors::brandRed);
        p.setColor(group, QPalette::LinkVisited, PosColors::brandRed);
        p.setColor(group, QPalette::PlaceholderText, PosColors::greyText);
        p.setColor(group, QPalette::ToolTipBase, PosColors::darkText);
        p.setColor(group, QPalette::ToolTipText, PosColors::white);
        p.setColor(group, QPalette::Light, PosColors::white);
        p.setColor(group, QPalette::Midlight, PosColors::pageBackground);
        p.setColor(group, QPalette::Mid, PosColors::cardBorder);
        p.setColor(group, QPalette::Dark, PosColors::greyText);
        p.setColor(group, QPalette::Shadow, PosColors::darkText);
    }
    return p;
}

QString buildStyleSheet(double scale)
{
    const QString red = posCssColor(PosColors::brandRed);
    const QString dark = posCssColor(PosColors::darkText);
    const QString grey = posCssColor(PosColors::greyText);
    const QString border = posCssColor(PosColors::cardBorder);
    // A copy of the brand red, made mostly transparent, tints the checked navigation item while
    // its caption stays solid red.
    QColor indicator = PosColors::brandRed;
    indicator.setAlphaF(0.12);
    const QString appBarTitle = PosTypography::arabic({.color = PosColors::darkText, .fontSize = 17, .fontWeight = 800})
                                    .toStyleSheet(scale);
    // No colour is given here: the navItem rule adds grey itself, and its :checked rule replaces
    // that with red.
    const QString navLabel = PosTypography::arabic({.fontSize = 12, .fontWeight = 700}).toStyleSheet(scale);

    // The numbers follow the argument order: %1 red, %2 dark, %3 grey, %4 border, %5 title font,
    // %6 navigation font, %7 pressed red, %8 checked tint. One arg call fills them all in a single
    // pass, so a percent sign inside an inserted text is not taken for a placeholder. Only %5 and
    // %6 depend on the scale; paddings, radii and the 44px minimum height stay fixed. darker(115)
    // divides the brightness by 1.15, so a value of 230 becomes 200.
    return QStringLiteral(
               "QWidget[posRole=\"appBar\"] { background-color: #ffffff; color: %2; border: none; }\n"
               "QLabel[posRole=\"appBarTitle\"] { %5 qproperty-alignment: AlignCenter; }\n"
               "QFrame[posRole=\"card\"] { background-color: #ffffff; border: 1px solid %4; border-radius: 14px; }\n"
               "QPushButton[posRole=\"filled\"] { background-color: %1; color: #ffffff; border: none;"
               " border-radius: 12px; min-height: 44px; padding: 0px 16px; }\n"
               "QPushButton[posRole=\"filled\"]:pressed { background-color: %7; }\n"
               "QPushButton[posRole=\"filled\"]:disabled { background-color: %4; color: %3; }\n"
               "QWidget[posRole=\"navBar\"] { background-color: #ffffff; border: none; }\n"
               "QToolButton[posRole=\"navItem\"] { %6 color: %3; background-color: transparent; border: none;"
               " border-radius: 16px; padding: 2px 12px 0px 12px; }\n"
               "QToolButton[posRole=\"navItem\"]:checked { color: %1; background-color: %8; }\n")
        .arg(red, dark, grey, border, appBarTitle, navLabel, posCssColor(PosColors::brandRed.darker(115)),
             posCssColor(indicator));
}

} // namespace

PosTheme buildPosTheme(double textScale)
{
    // Comes before any font is built below, so that the bundled families can already be found by
    // name.
    PosFontAssets::ensureRegistered();
    PosTheme theme;
    theme.m_textScale = textScale;
    theme.m_palette = buildPalette();
    QFont font = PosTypography::textTheme(QFont());
    // At scale 1.25 the base of 14 gives 17.5, rounded to 18. The lower bound of 1 matters for
    // tiny scales, because setPixelSize rejects zero and negative sizes.
    font.setPixelSize(std::max(1, qRound(PosTheme::baseFontPixelSize * textScale)));
    theme.m_font = font;
    // The kit's rules come last, so where two selectors are equally specific the kit's one wins.
    theme.m_styleSheet = buildStyleSheet(textScale) + posKitStyleSheet(textScale);
    return theme;
}

void PosTheme::applyTo(QApplication &app) const
{
    // Under a style sheet the style reports no name of its own, so a rebuilt theme would replace
    // Fusion with a new Fusion every time; once per process is enough.
    static bool fusionSet = false;
    // The flag belongs to the process and not to a theme, so themes built later skip this step
    // too. QApplication takes ownership of the created style.
    if (!fusionSet) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        fusionSet = true;
    }
    // How the controls of every page take the wheel and typed text, with the look.
    PosWheelGuard::install(app);
    PosTypedDirection::install(app);
    // Palette and font are in place before the style sheet is set, since setting it polishes the
    // existing widgets again.
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
    app.setStyleSheet(m_styleSheet);
}
