/*
 * Builds the header's icon buttons and turns their clicks into this object's signals. Which
 * buttons exist is settled in the constructor; a button not asked for stays a null pointer, which
 * later calls test before touching it. State comes in through showState(), which enables buttons
 * and swaps icons, while retranslate() sets the tooltips. The two are linked: retranslate()
 * forgets the drawn editing state, so showState() has to run after it before the options button
 * has a tooltip in the current language.
 */
#include "screens/tables/tables_header_buttons.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"

#include <QStackedLayout>
#include <QToolButton>

namespace {

// The smallest size is the tap minimum both ways, so a 24 px icon still gets a full touch target.
QToolButton *tablesHeaderButton(const QString &glyph, const QString &name, QWidget *parent)
{
    QToolButton *button = PosKit::iconButton(glyph, posRoleColor(PosColorRole::text), 24, QString(), parent);
    button->setObjectName(name);
    button->setMinimumSize(PosTap::minimum, PosTap::minimum);
    return button;
}

} // namespace

// The widgets are children of the parent widget, not of this object, so Qt deletes them with the
// header. The order of the blocks is the order in widgets().
TablesHeaderButtons::TablesHeaderButtons(Present present, QWidget *parent)
    : QObject(parent)
{
    if (present.registerSetup) {
        m_setup = tablesHeaderButton(PosIcons::pointOfSale, QStringLiteral("registerSetup"), parent);
        connect(m_setup, &QToolButton::clicked, this, &TablesHeaderButtons::registerSetupRequested);
        m_widgets << m_setup;
    }
    // The refresh icon and its ring share one place.
    auto *slot = new QWidget(parent);
    auto *slotLayout = new QStackedLayout(slot);
    // StackAll keeps both layers visible; with the default mode the ring and the button could not
    // be shown and hidden independently.
    slotLayout->setStackingMode(QStackedLayout::StackAll);
    m_refresh = tablesHeaderButton(PosIcons::sync, QStringLiteral("refreshMenu"), slot);
    connect(m_refresh, &QToolButton::clicked, this, &TablesHeaderButtons::refreshMenuRequested);
    m_ring = new PosProgressRing(22, posRoleColor(PosColorRole::accent), 2.5, slot);
    auto *ringHolder = new QWidget(slot);
    PosLayouting::Column{PosLayouting::Item{m_ring, 0, Qt::AlignCenter}}.attachTo(ringHolder);
    // The holder covers the whole slot, so without this it could swallow taps meant for the
    // button.
    ringHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    slotLayout->addWidget(m_refresh);
    slotLayout->addWidget(ringHolder);
    slot->setFixedSize(PosTap::minimum, PosTap::minimum);
    m_widgets << slot;
    if (present.recall) {
        m_recall = tablesHeaderButton(PosIcons::restore, QStringLiteral("recallInvoice"), parent);
        connect(m_recall, &QToolButton::clicked, this, &TablesHeaderButtons::recallRequested);
        m_widgets << m_recall;
    }
    if (present.reports) {
        m_reports = tablesHeaderButton(PosIcons::barChart, QStringLiteral("settingsReports"), parent);
        connect(m_reports, &QToolButton::clicked, this, &TablesHeaderButtons::settingsReportsRequested);
        m_widgets << m_reports;
    }
    if (present.settings) {
        m_settings = tablesHeaderButton(PosIcons::settings, QStringLiteral("settings"), parent);
        // Sends the same signal as the reports button, so a receiver cannot tell from it which of
        // the two was tapped.
        connect(m_settings, &QToolButton::clicked, this, &TablesHeaderButtons::settingsReportsRequested);
        m_widgets << m_settings;
    }
    if (present.options) {
        m_options = tablesHeaderButton(PosIcons::gridView, QStringLiteral("options"), parent);
        connect(m_options, &QToolButton::clicked, this, &TablesHeaderButtons::optionsRequested);
        m_widgets << m_options;
    }
}

void TablesHeaderButtons::retranslate()
{
    const PosL10n &l10n = posL10n();
    if (m_setup)
        m_setup->setToolTip(l10n.t(QStringLiteral("register.setupShort")));
    m_refresh->setToolTip(l10n.t(QStringLiteral("tables.refreshMenu")));
    if (m_recall)
        m_recall->setToolTip(l10n.t(QStringLiteral("tables.recallInvoice")));
    if (m_reports)
        m_reports->setToolTip(l10n.t(QStringLiteral("tables.settingsReports")));
    if (m_settings)
        m_settings->setToolTip(l10n.t(QStringLiteral("settings.title")));
    // An empty optional differs from both true and false, so the next showState() writes the
    // options tooltip and icon again.
    m_drawnEditing.reset();
}

void TablesHeaderButtons::showState(const State &state)
{
    // A menu refresh locks the same buttons as other work. Reports, settings and options stay
    // enabled.
    const bool busy = state.busy || state.menuRefreshing;
    if (m_setup)
        m_setup->setEnabled(!busy);
    m_refresh->setEnabled(!busy);
    // On the first call nothing has been drawn yet, so the comparison holds even for false and the
    // ring gets its starting visibility.
    if (m_drawnRefreshing != state.menuRefreshing) {
        m_drawnRefreshing = state.menuRefreshing;
        m_refresh->setIcon(state.menuRefreshing ? QIcon() : PosIcons::icon(PosIcons::sync, posRoleColor(PosColorRole::text)));
        m_ring->setVisible(state.menuRefreshing);
    }
    if (m_recall)
        m_recall->setEnabled(!busy);
    if (m_options && m_drawnEditing != state.editing) {
        m_drawnEditing = state.editing;
        const PosL10n &l10n = posL10n();
        m_options->setToolTip(l10n.t(state.editing ? QStringLiteral("tables.closeOptions") : QStringLiteral("tables.options")));
        m_options->setIcon(state.editing ? PosIcons::icon(PosIcons::close, posRoleColor(PosColorRole::accent))
                                         : PosIcons::icon(PosIcons::gridView, posRoleColor(PosColorRole::text)));
    }
}

#include "moc_tables_header_buttons.cpp"
