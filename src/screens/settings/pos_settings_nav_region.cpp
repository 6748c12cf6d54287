/*
 * Builds and feeds the two forms of the settings navigation: a sidebar with grouped tiles for wide
 * pages and a bar with a row of chips for narrow ones. Both frames are made once, in the
 * constructor, as children of the page. `showState` then refreshes the texts and fills the one
 * form that `narrow` picks. Tiles and chips are rebuilt only when a signature of their labels
 * changes; a new selection just restyles the existing ones. Taps leave as signals, so the region
 * does not change the section itself.
 */
#include "screens/settings/pos_settings_nav_region.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace PosLayouting;

namespace {

// The glyph set here is provisional: `showState` replaces it according to the layout direction.
QToolButton *navRegionBackButton(QWidget *parent)
{
    QToolButton *back = PosKit::iconButton(PosIcons::arrowBack, posRoleColor(PosColorRole::text), PosSettingsNavSize::barIcon, QString(), parent);
    back->setObjectName(QStringLiteral("back"));
    return back;
}

// Both looks share radius and padding and differ in colours and border. The colours are read from
// the theme at each call, so giving a chip its look again also picks up changed ones.
PosButtonLook navRegionChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent), .border = std::nullopt,
                             .radius = PosRadius::picker, .verticalPadding = 11, .horizontalPadding = 14};
    return PosButtonLook{.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::text),
                         .border = posRoleColor(PosColorRole::line), .radius = PosRadius::picker, .verticalPadding = 11, .horizontalPadding = 14};
}

QFrame *navRegionDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(PosLine::hairline);
    // A plain frame does not fill its background by itself; with this set it paints the palette's
    // window colour, which is the line colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, posRoleColor(PosColorRole::line));
    line->setPalette(palette);
    return line;
}

// A group label's padding above the tiles it names.
constexpr QMargins navRegionGroupLabelPadding{PosSpace::snug, PosSpace::regular, PosSpace::snug, PosSpace::hairline};

} // namespace

PosSettingsNavRegion::PosSettingsNavRegion(const QString &userName, const QString &userRole, QWidget *page)
    : QObject(page)
{
    buildSidebar(userName, userRole, page);
    buildCompactBar(page);
}

// Only the fixed parts are made here. The tile column stays empty until `showSidebar` fills it,
// and the title and tooltips wait for `showState`.
void PosSettingsNavRegion::buildSidebar(const QString &userName, const QString &userRole, QWidget *page)
{
    m_sidebar = new QFrame(page);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    setPosRole(m_sidebar, PosRoles::settingsFooterBar);
    m_sidebarBack = navRegionBackButton(m_sidebar);
    m_sidebarTitle = PosKit::label(QString(), PosRoles::pageTitle, m_sidebar);
    m_sidebarTitle->setObjectName(QStringLiteral("title"));
    m_sidebarLanguage = new PosLanguageButton(m_sidebar);
    m_refreshButton = PosKit::iconButton(PosIcons::refresh, posRoleColor(PosColorRole::text), PosSettingsNavSize::barIcon, QString(), m_sidebar);
    m_refreshButton->setObjectName(QStringLiteral("refresh"));
    QFrame *user = PosSettingsUi::userCard(userName, userRole);
    user->setObjectName(QStringLiteral("userCard"));
    // The white comes from the holder, which covers the whole viewport; the viewport paints none.
    auto *navScroll = new QScrollArea(m_sidebar);
    navScroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's size but does not go below its own minimum height, which
    // `addOpenSection` sets after each rebuild; that minimum is what makes a long list scroll.
    navScroll->setWidgetResizable(true);
    navScroll->viewport()->setAutoFillBackground(false);
    navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(navScroll);
    auto *navHolder = new QWidget;
    navHolder->setObjectName(QStringLiteral("sidebarNav"));
    navHolder->setAttribute(Qt::WA_StyledBackground);
    setPosRole(navHolder, PosRoles::settingsPage);
    m_sidebarNav = Column{Margins{QMargins(0, PosSpace::tight, 0, PosSpace::tight)}, Spacing{PosSpace::tight}}.attachTo(navHolder);
    navScroll->setWidget(navHolder);
    Column{Margins{QMargins(PosSpace::regular, PosSpace::regular, PosSpace::regular, PosSpace::regular)},
           Spacing{PosSpace::small},
           Row{Spacing{PosSpace::tight}, m_sidebarBack, Item{m_sidebarTitle, 1}, m_sidebarLanguage, m_refreshButton},
           navRegionDivider(m_sidebar), user, Item{navScroll, 1}}
        .attachTo(m_sidebar);

    // A child of the page, not of the sidebar, so it stays outside the width that `fitSidebar`
    // computes.
    m_sidebarEdge = navRegionDivider(page);
    m_sidebarEdge->setFixedWidth(PosLine::hairline);
    // The divider helper fixes the height to a hairline. Both height limits have to be opened
    // again before the line can stand upright and stretch.
    m_sidebarEdge->setMinimumHeight(0);
    m_sidebarEdge->setMaximumHeight(QWIDGETSIZE_MAX);
    m_sidebarEdge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_sidebarBack, &QToolButton::clicked, this, &PosSettingsNavRegion::backTapped);
    connect(m_refreshButton, &QToolButton::clicked, this, &PosSettingsNavRegion::refreshTapped);
}

// This bar has no refresh button; `refreshTapped` comes from the sidebar alone.
void PosSettingsNavRegion::buildCompactBar(QWidget *page)
{
    m_compactBar = new QFrame(page);
    m_compactBar->setObjectName(QStringLiteral("compactBar"));
    setPosRole(m_compactBar, PosRoles::settingsHeaderBar);
    m_compactBack = navRegionBackButton(m_compactBar);
    m_compactTitle = PosKit::label(QString(), PosRoles::pageTitle, m_compactBar);
    m_compactTitle->setObjectName(QStringLiteral("title"));
    m_compactLanguage = new PosLanguageButton(m_compactBar);
    m_chipScroll = new QScrollArea(m_compactBar);
    m_chipScroll->setObjectName(QStringLiteral("chipScroll"));
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chips are moved by finger scrolling. A visible bar would also take height from a strip
    // that `showChips` fixes to exactly the height of its row.
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    posEnableFingerScroll(m_chipScroll);
    m_chipRow = new QWidget;
    m_chipRow->setAttribute(Qt::WA_StyledBackground);
    setPosRole(m_chipRow, PosRoles::settingsPage);
    m_chipLayout = Row{Spacing{PosSpace::snug}}.attachTo(m_chipRow);
    m_chipScroll->setWidget(m_chipRow);
    Column{Margins{QMargins(PosSpace::small, PosSpace::snug, PosSpace::small, PosSpace::small)}, Spacing{PosSpace::snug},
           Row{Spacing{PosSpace::tight}, m_compactBack, Item{m_compactTitle, 1}, m_compactLanguage}, m_chipScroll}
        .attachTo(m_compactBar);
    connect(m_compactBack, &QToolButton::clicked, this, &PosSettingsNavRegion::backTapped);
}

// Both widths are remembered because the fit is computed again whenever `showState` sets the
// title, which may have changed length with the language.
void PosSettingsNavRegion::setSidebarWidth(int planned, int most)
{
    m_plannedSidebarWidth = planned;
    m_mostSidebarWidth = most;
    fitSidebar();
}

void PosSettingsNavRegion::fitSidebar()
{
    // A planned width of zero or less folds the sidebar away without deleting anything, so a later
    // positive width brings it back filled as before.
    if (m_plannedSidebarWidth <= 0) {
        m_sidebar->setFixedWidth(0);
        return;
    }
    // A long title ("ڕێکخستنەکان") beside three buttons needs more than the planned width; the
    // title's font is its role's only once polished.
    m_sidebarTitle->ensurePolished();
    const int needed = m_sidebar->layout()->minimumSize().width();
    // With 280 planned and 340 at most, a need of 200 gives 280, 310 gives 310 and 400 gives 340.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not permit: 280 planned and 250 at most gives 280.
    m_sidebar->setFixedWidth(std::clamp(needed, m_plannedSidebarWidth, std::max(m_plannedSidebarWidth, m_mostSidebarWidth)));
}

// Nothing is deleted here. With the signatures emptied, the next fill that has labels to show
// builds its tiles or chips again even if the labels are the same, which is needed for changes the
// signatures do not record, such as the tiles' icons.
void PosSettingsNavRegion::forgetBuilt()
{
    m_sidebarSignature.clear();
    m_chipsSignature.clear();
}

void PosSettingsNavRegion::showState(const PosSettingsNavRegionState &state, bool narrow)
{
    const PosL10n &l10n = posL10n();
    const QString title = l10n.t(QStringLiteral("settings.title"));
    m_sidebarTitle->setText(title);
    m_compactTitle->setText(title);
    // Must follow the new title text, because the needed width is measured from the layout that
    // holds it.
    fitSidebar();
    m_sidebarBack->setToolTip(l10n.t(QStringLiteral("common.back")));
    m_compactBack->setToolTip(l10n.t(QStringLiteral("common.back")));
    // The back arrow points to the start side.
    const QString backGlyph = m_sidebar->layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack;
    m_sidebarBack->setIcon(PosIcons::icon(backGlyph, posRoleColor(PosColorRole::text)));
    m_compactBack->setIcon(PosIcons::icon(backGlyph, posRoleColor(PosColorRole::text)));
    m_refreshButton->setToolTip(l10n.t(QStringLiteral("common.refresh")));
    m_refreshButton->setEnabled(state.refreshEnabled);
    // Only the form in use is filled. The other keeps its old entries, so a change between narrow
    // and wide needs a `showState` call with the new flag.
    if (narrow)
        showChips(state);
    else
        showSidebar(state);
}

// Touches only the tiles or chips that already exist. With no selection the comparison fails for
// each entry, so none stays marked.
void PosSettingsNavRegion::showSelection(std::optional<PosSettingsNav> selected, bool openSection, bool narrow)
{
    if (narrow) {
        for (const auto &[nav, chip] : std::as_const(m_chips))
            chip->setLook(navRegionChipLook(selected == nav));
        return;
    }
    // While a section is open it has a tile of its own below the groups, so the categories tile is
    // left unmarked. The chip bar has no such extra entry, and there the categories chip keeps its
    // mark.
    for (const auto &[nav, tile] : std::as_const(m_tiles))
        tile->setSelected(selected == nav && !(nav == PosSettingsNav::categories && openSection));
}

void PosSettingsNavRegion::showSidebar(const PosSettingsNavRegionState &state)
{
    QStringList parts;
    for (const auto &[nav, label] : state.reports + state.config)
        parts << label;
    // The number of report entries records where the groups divide: labels A, B, C split as two
    // and one would otherwise read the same as one and two. The translated heading makes a
    // language change count as well.
    parts << QString::number(state.reports.size()) << posL10n().t(QStringLiteral("settings.navReports"));
    if (state.openSection)
        parts << QStringLiteral("open") << *state.openSection;
    // The control character keeps the parts apart, so that "ab" and "c" do not give the same
    // signature as "a" and "bc".
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature != m_sidebarSignature) {
        m_sidebarSignature = signature;
        // Deleting a layout item does not delete its widget, so tiles and labels are deleted
        // through their own lists. The loop over the layout then removes what is left in it, such
        // as the stretch.
        for (const auto &[nav, tile] : std::as_const(m_tiles))
            delete tile;
        m_tiles.clear();
        qDeleteAll(m_groupLabels);
        m_groupLabels.clear();
        delete m_openSectionTile;
        while (QLayoutItem *item = m_sidebarNav->takeAt(0))
            delete item;
        addGroup(QStringLiteral("settings.navReports"), state.reports);
        addGroup(QStringLiteral("settings.navConfig"), state.config);
        addOpenSection(state.openSection);
        // The stretch comes last and takes the spare height, so the tiles stay together at the
        // top.
        m_sidebarNav->addStretch(1);
    }
    // Runs on every call, since the selection is not part of the signature and may change while
    // the tiles stay.
    showSelection(state.selected, state.openSection.has_value(), false);
}

// An empty group adds nothing, so no heading stands without tiles. The heading's object name is
// the text key, which stays the same in every language.
void PosSettingsNavRegion::addGroup(const QString &labelKey, const QList<std::pair<PosSettingsNav, QString>> &group)
{
    if (group.isEmpty())
        return;
    QLabel *label = PosSettingsUi::sectionLabel(posL10n().t(labelKey));
    label->setObjectName(labelKey);
    label->setContentsMargins(navRegionGroupLabelPadding);
    m_sidebarNav->addWidget(label);
    m_groupLabels.append(label);
    for (const auto &[nav, name] : group) {
        // The init-capture gives each tile its own copy of the section, which stays valid after
        // the loop variable is gone.
        PosSidebarTile *tile = PosSettingsUi::sidebarTile(
            PosSettingsNavRules::icon(nav), name, [this, nav = nav] { emit navTapped(nav); }, false);
        tile->setMinimumHeight(PosTap::minimum);
        m_sidebarNav->addWidget(tile);
        m_tiles.append({nav, tile});
    }
}

// Called at each rebuild, with or without a name, because the timer's work is needed in both
// cases; only the tile depends on the name. The timer fires once control is back in the event
// loop, when the stretch and the selection are in place, and it is dropped if the region is
// destroyed first.
void PosSettingsNavRegion::addOpenSection(const std::optional<QString> &name)
{
    // Tiles built again while the sidebar shows: shown at once and the column held at their
    // height, so that its scroll area does not squeeze them.
    QTimer::singleShot(0, this, [this] {
        if (!m_sidebarNav->parentWidget())
            return;
        for (const auto &[nav, tile] : std::as_const(m_tiles))
            tile->show();
        for (QLabel *label : std::as_const(m_groupLabels))
            label->show();
        if (m_openSectionTile)
            m_openSectionTile->show();
        m_sidebarNav->activate();
        // The minimum is set anew each time, so it also shrinks with a shorter list. If the column
        // needs 700 pixels and the viewport has 500, the holder stays at 700 and the remaining 200
        // are reached by scrolling.
        m_sidebarNav->parentWidget()->setMinimumHeight(m_sidebarNav->totalMinimumSize().height());
    });
    if (!name)
        return;
    QLabel *label = PosSettingsUi::sectionLabel(posL10n().t(QStringLiteral("settings.openSection")));
    label->setObjectName(QStringLiteral("settings.openSection"));
    label->setContentsMargins(navRegionGroupLabelPadding);
    m_sidebarNav->addWidget(label);
    // Listed with the group labels so that the next rebuild deletes this heading along with them.
    m_groupLabels.append(label);
    // The tap action is empty because the section is already open. The tile is kept out of
    // `m_tiles`, so `showSelection` does not change its mark.
    PosSidebarTile *tile = PosSettingsUi::sidebarTile(PosIcons::menu, *name, [] {}, true, true);
    tile->setObjectName(QStringLiteral("openSection"));
    tile->setMinimumHeight(PosTap::minimum);
    m_sidebarNav->addWidget(tile);
    m_openSectionTile = tile;
}

void PosSettingsNavRegion::showChips(const PosSettingsNavRegionState &state)
{
    QStringList parts;
    for (const auto &[nav, label] : state.chips)
        parts << label;
    // Labels alone make up this signature. The selection is left out, so moving between sections
    // restyles the chips without rebuilding them.
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature != m_chipsSignature) {
        m_chipsSignature = signature;
        for (const auto &[nav, chip] : std::as_const(m_chips))
            delete chip;
        m_chips.clear();
        while (QLayoutItem *item = m_chipLayout->takeAt(0))
            delete item;
        for (const auto &[nav, label] : state.chips) {
            // Starts unselected; the `showSelection` call after the rebuild gives the current chip
            // its accent.
            auto *chip = new PosStyledButton(label, navRegionChipLook(false), m_chipRow);
            setPosRole(chip, PosRoles::filterChip);
            // Polishing applies the role's style now, so the size hint read at the end of this
            // method already counts with the right font.
            chip->ensurePolished();
            chip->setMinimumHeight(PosTap::minimum);
            connect(chip, &QPushButton::clicked, this, [this, nav = nav] { emit navTapped(nav); });
            m_chipLayout->addWidget(chip);
            m_chips.append({nav, chip});
        }
        // Keeps a few chips together at the start side instead of spreading them over the bar.
        m_chipLayout->addStretch(1);
    }
    showSelection(state.selected, state.openSection.has_value(), true);
    // Set after the chips exist, since the height comes from their row. A scroll area does not
    // take its height from its content by itself, and the strip has no vertical scroll bar to make
    // up for a wrong one.
    m_chipScroll->setFixedHeight(m_chipRow->sizeHint().height());
}

#include "moc_pos_settings_nav_region.cpp"
