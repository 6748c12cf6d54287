/*
 * Lays out a fixed page with the restaurant's name in a bar at the top and one centred, wrapping
 * message below it, with no controls and no state of its own.
 */
#include "screens/shell/pos_shell_no_permissions_page.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"

#include <QLabel>
#include <QVBoxLayout>

PosShellNoPermissionsPage::PosShellNoPermissionsPage(const QString &restaurantName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shellNoPermissions"));
    auto *bar = new QWidget(this);
    setPosRole(bar, PosRoles::appBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setMinimumHeight(PosBarHeight::appBar);
    // The bar keeps the style's own margins around its title.
    auto *barRow = new QVBoxLayout(bar);
    // The restaurant's name comes from the server: the kit's label is plain text.
    barRow->addWidget(PosKit::label(restaurantName, PosRoles::appBarTitle, bar));

    QLabel *text = PosKit::label(QString(), PosRoles::pageSubtitle, this);
    text->setObjectName(QStringLiteral("shellNoPermissionsText"));
    text->setWordWrap(true);
    PosKit::setAlignment(text, Qt::AlignCenter);
    text->setContentsMargins(PosSpace::page, 0, PosSpace::page, 0);
    // The label is created empty; its words come from this callback, so a change of language needs
    // no other code here.
    PosKit::onLanguage(text, [text](const PosL10n &l10n) { text->setText(l10n.t(QStringLiteral("shell.noPermissions"))); });

    using namespace PosLayouting;
    // The free height is split one to two, so the message sits above the middle: of 300 px to
    // spare, 100 go above it and 200 below.
    Column{bar, Stretch{1}, text, Stretch{2}}.attachTo(this);
}

#include "moc_pos_shell_no_permissions_page.cpp"
