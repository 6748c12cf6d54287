#include "widgets/pos_kit.h"

#include "l10n/pos_locale_scope.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>

QLabel *PosKit::label(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (role)
        setPosRole(label, role);
    return label;
}

void PosKit::setRole(QWidget *widget, const char *role)
{
    const QString value = QString::fromLatin1(role);
    if (widget->property(PosRoles::property).toString() == value)
        return;
    setPosRole(widget, role);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->updateGeometry();
    widget->update();
}

QToolButton *PosKit::iconButton(const QString &glyph, const QColor &color, double iconSize, const QString &tooltip,
                                QWidget *parent)
{
    auto *button = new QToolButton(parent);
    setPosRole(button, PosRoles::iconButton);
    button->setIcon(PosIcons::icon(glyph, color));
    button->setIconSize(QSize(int(iconSize), int(iconSize)));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void PosKit::onLanguage(QObject *owner, std::function<void(const PosL10n &)> retranslate)
{
    // One level down, so that PosLocaleScope::find from a page inside a kit widget still reaches
    // the page's own scope.
    auto *holder = new QObject(owner);
    auto *scope = new PosLocaleScope(holder, retranslate);
    retranslate(scope->l10n());
}
