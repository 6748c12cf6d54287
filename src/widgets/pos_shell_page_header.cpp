/*
 * Builds the header's controls once and then only moves them between two rows as the window's
 * width class changes. The window watch feeds variantFor() and applyVariant(), which sets the
 * margins and, on a real change, the text roles and the rows through arrange(). The setters for
 * actions and summary call arrange() directly, while a new strip goes through applyVariant()
 * because only the margins depend on it. Both logout buttons emit the same signal, and arrange()
 * shows one of them at a time.
 */
#include "widgets/pos_shell_page_header.h"

#include "l10n/pos_l10n.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_current_user_chip.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_window_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderStripe = 4;

// takeAt() hands the layout item to the caller, so it must be deleted here. Deleting an item frees
// the item or stretch but not the widget it held, which is why arrange() can add the same widgets
// again.
void headerTakeAll(QHBoxLayout *row)
{
    while (QLayoutItem *item = row->takeAt(0))
        delete item;
}

} // namespace

PosShellPageHeader::PosShellPageHeader(const QString &titleKey, const PosPermissions &permissions,
                                       const QString &restaurantName, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
{
    // As tall as its width needs (the strip below may wrap onto more lines), never taller.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_panel = new QVBoxLayout(this);
    m_panel->setSpacing(PosSpace::none);

    m_titleBlock = new QWidget(this);
    auto *titleColumn = new QVBoxLayout(m_titleBlock);
    titleColumn->setContentsMargins(PosPadding::none);
    titleColumn->setSpacing(PosSpace::none);
    m_title = PosKit::label(QString(), PosRoles::headerTitle, m_titleBlock);
    m_title->setObjectName(QStringLiteral("title"));
    m_restaurant = new PosElidedLabel(QString(), 1, m_titleBlock);
    m_restaurant->setObjectName(QStringLiteral("restaurant"));
    setPosRole(m_restaurant, PosRoles::headerName);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(m_restaurant);
    m_titleBlock->setMinimumWidth(0);

    m_chip = new PosCurrentUserChip(permissions.displayName(), permissions.role(), this);
    m_summary = PosKit::iconButton(PosIcons::summary, posRoleColor(PosColorRole::accent), 22, QString(), this);
    m_summary->setObjectName(QStringLiteral("shiftSummary"));
    m_summary->hide();
    m_logoutText = new QPushButton(this);
    m_logoutText->setObjectName(QStringLiteral("logout"));
    setPosRole(m_logoutText, PosRoles::dangerTextButton);
    m_logoutText->setIcon(PosIcons::icon(PosIcons::logout, posRoleColor(PosColorRole::danger)));
    m_logoutText->setIconSize(QSize(PosSize::logoutIcon, PosSize::logoutIcon));
    m_logoutIcon = PosKit::iconButton(PosIcons::logout, posRoleColor(PosColorRole::danger), 22, QString(), this);
    m_logoutIcon->setObjectName(QStringLiteral("logoutIcon"));
    m_language = new PosLanguageButton(this);

    m_row1 = new QHBoxLayout;
    m_row2Widget = new QWidget(this);
    m_row2 = new QHBoxLayout(m_row2Widget);
    m_row2->setContentsMargins(QMargins(0, PosSpace::snug, 0, 0));
    m_panel->addLayout(m_row1);
    m_panel->addWidget(m_row2Widget);
    // The gap starts at zero and gets its height in applyVariant(). It also marks the place after
    // which setBottom() inserts the strip.
    m_bottomGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_panel->addSpacerItem(m_bottomGap);

    connect(m_logoutText, &QPushButton::clicked, this, &PosShellPageHeader::logoutRequested);
    connect(m_logoutIcon, &QToolButton::clicked, this, &PosShellPageHeader::logoutRequested);
    connect(m_summary, &QToolButton::clicked, this, &PosShellPageHeader::shiftSummaryRequested);

    setRestaurantName(restaurantName);
    // The title and the buttons were created without texts or tooltips; this callback supplies
    // them in the current language.
    PosKit::onLanguage(this, [this](const PosL10n &l10n) {
        m_title->setText(l10n.t(m_titleKey));
        m_summary->setToolTip(l10n.t(QStringLiteral("shiftTables.summary")));
        m_logoutText->setText(l10n.t(QStringLiteral("common.logout")));
        m_logoutIcon->setToolTip(l10n.t(QStringLiteral("common.logout")));
    });
    auto *watch = new PosWindowWatch(this, [this](const PosLayout &layout) { applyVariant(variantFor(layout.width())); });
    // The first arrangement happens here, after the controls and both rows exist, since
    // applyVariant() and arrange() use them without null checks.
    applyVariant(variantFor(watch->layout().width()));
}

// Compact and medium windows share the middle variant, and whatever is neither phone, compact nor
// medium falls through to large.
PosShellPageHeader::Variant PosShellPageHeader::variantFor(double windowWidth)
{
    switch (PosLayout::sizeClassOf(windowWidth)) {
    case PosSizeClass::phone: return Variant::phone;
    case PosSizeClass::compact:
    case PosSizeClass::medium: return Variant::middle;
    case PosSizeClass::large: break;
    }
    return Variant::large;
}

// The header becomes the parent of the given actions. Earlier ones missing from the new list are
// deleted later, while those in both lists are kept. The QPointer entries turn null when an action
// is destroyed elsewhere, so the loops over m_actions test them first.
void PosShellPageHeader::setActions(const QList<QWidget *> &actions)
{
    for (const QPointer<QWidget> &old : std::as_const(m_actions)) {
        if (old && !actions.contains(old.data()))
            old->deleteLater();
    }
    m_actions.clear();
    for (QWidget *action : actions) {
        action->setParent(this);
        m_actions << action;
    }
    arrange();
}

void PosShellPageHeader::setShiftSummaryEnabled(bool enabled)
{
    m_hasSummary = enabled;
    arrange();
}

void PosShellPageHeader::setBottom(QWidget *bottom)
{
    if (m_bottom)
        m_bottom->deleteLater();
    // The new strip is stored before applyVariant() runs, because the bottom margin and the gap
    // depend on whether m_bottom is set. A null pointer removes the strip and closes the gap.
    m_bottom = bottom;
    if (bottom)
        m_panel->insertWidget(m_panel->indexOf(m_bottomGap) + 1, bottom);
    applyVariant(m_variant);
}

// The footer goes to the end of the panel. As the strip is inserted right after the gap, it lands
// above the footer whichever of the two is set first.
void PosShellPageHeader::setFooter(QWidget *footer)
{
    if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    if (footer)
        m_panel->addWidget(footer);
}

void PosShellPageHeader::setRestaurantName(const QString &name)
{
    // A name of nothing but spaces counts as empty, and its line is then hidden.
    const QString trimmed = name.trimmed();
    m_restaurant->setText(trimmed);
    PosKit::setShown(m_restaurant, !trimmed.isEmpty());
}

QWidget *PosShellPageHeader::logoutControl() const
{
    // The casts give both branches one type; the conditional operator finds no common type for two
    // different button classes by itself.
    return m_variant == Variant::phone ? static_cast<QWidget *>(m_logoutIcon) : static_cast<QWidget *>(m_logoutText);
}

void PosShellPageHeader::applyVariant(Variant variant)
{
    // m_variant starts as large, so a first call with large would look unchanged; m_arranged
    // forces the roles and rows to be set that once.
    const bool changed = variant != m_variant || !m_arranged;
    m_variant = variant;
    const int side = variant == Variant::phone ? 10 : variant == Variant::middle ? 12 : 16;
    const int above = variant == Variant::phone ? 8 : 10;
    const int aboveBottom = variant == Variant::phone ? 8 : variant == Variant::middle ? 6 : 12;
    // The top margin leaves room for the painted stripe and the extra 1 at the bottom for the
    // painted line. A phone header has 4 + 8 = 12 above, and below it 1 with a strip or 9 without.
    m_panel->setContentsMargins(side, kHeaderStripe + above, side, m_bottom ? 1 : 8 + 1);
    m_bottomGap->changeSize(0, m_bottom ? aboveBottom : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Resizing a spacer that is already in a layout takes effect only once the layout is
    // invalidated.
    m_panel->invalidate();
    if (changed) {
        const bool large = variant == Variant::large;
        PosKit::setRole(m_title, large ? PosRoles::headerTitleLarge : PosRoles::headerTitle);
        PosKit::setRole(m_restaurant, large ? PosRoles::headerNameLarge : PosRoles::headerName);
        arrange();
    }
}

// Empties both rows and refills them for the current variant. Adding a widget to a row also
// reparents it: on phones the chip, summary, logout icon and actions become children of
// m_row2Widget, and on wider windows the row 1 widgets belong to the header. They must therefore
// be moved out before m_row2Widget is hidden, or they would vanish with it.
void PosShellPageHeader::arrange()
{
    m_arranged = true;
    headerTakeAll(m_row1);
    headerTakeAll(m_row2);
    m_summary->setVisible(m_hasSummary);
    const bool phone = m_variant == Variant::phone;
    m_logoutText->setVisible(!phone);
    m_logoutIcon->setVisible(phone);
    // 8 between neighbours, which is also the gap before the language button.
    m_row1->setSpacing(PosSpace::small);
    m_row2->setSpacing(PosSpace::small);
    if (phone) {
        m_row1->addWidget(m_titleBlock, 1);
        m_row1->addWidget(m_language, 0, Qt::AlignVCenter);
        // The chip keeps its own width and gives way (its name cut) only when the row is full.
        m_row2->addWidget(m_chip);
        m_row2->addStretch(1);
        m_row2->addWidget(m_summary);
        m_row2->addWidget(m_logoutIcon);
        for (const QPointer<QWidget> &action : std::as_const(m_actions)) {
            if (action)
                m_row2->addWidget(action);
        }
        m_row2Widget->show();
    } else {
        m_row1->addWidget(m_titleBlock, 1);
        m_row1->addWidget(m_chip, 0, Qt::AlignVCenter);
        m_row1->addWidget(m_summary, 0, Qt::AlignVCenter);
        m_row1->addWidget(m_logoutText, 0, Qt::AlignVCenter);
        m_row1->addWidget(m_language, 0, Qt::AlignVCenter);
        for (const QPointer<QWidget> &action : std::as_const(m_actions)) {
            if (action)
                m_row1->addWidget(action, 0, Qt::AlignVCenter);
        }
        m_row2Widget->hide();
    }
    // isHidden() is true just for a widget that needs its own show(), so an action hidden by its
    // page stays hidden. isVisible() would not do, being false also while the header itself is not
    // on screen.
    for (const QPointer<QWidget> &action : std::as_const(m_actions)) {
        if (action && !action->isHidden())
            action->show();
    }
}

QSize PosShellPageHeader::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // The Maximum size policy makes the hint the upper limit of the height, so it has to cover
    // what a wrapped strip needs at the present width. heightForWidth() gives -1 when nothing
    // depends on the width, and the plain hint then wins.
    return {hint.width(), std::max(hint.height(), heightForWidth(width()))};
}

void PosShellPageHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The surface is filled first, since the stripe and the bottom line are painted over it.
    painter.fillRect(rect(), posRoleColor(PosColorRole::surface));
    painter.fillRect(QRect(0, 0, width(), kHeaderStripe), posRoleColor(PosColorRole::accent));
    painter.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::line));
}

#include "moc_pos_shell_page_header.cpp"
