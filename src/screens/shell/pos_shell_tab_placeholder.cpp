/*
 * Shows a tab's name and, when one is set, the number of the table to open, centred under the page
 * header. The inputs are stored whole; setTableToOpen changes the table in them, and retranslate
 * rewrites both labels from that stored state, also on a language change. Show and hide events
 * together count the returns to the page.
 */
#include "screens/shell/pos_shell_tab_placeholder.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_shell_page_header.h"

#include <QLabel>

PosShellTabPlaceholder::PosShellTabPlaceholder(PosShellTab tab, PosShellTabInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("shellTabPlaceholder"));
    // Reads from m_inputs, since the parameter has been moved from by now.
    auto *header = new PosShellPageHeader(PosShellTabs::labelKey(tab), m_inputs.permissions,
                                          m_inputs.restaurantName, this);
    connect(header, &PosShellPageHeader::logoutRequested, this, [this] {
        if (m_inputs.signOut)
            m_inputs.signOut();
    });
    m_name = PosKit::label(QString(), PosRoles::pageTitle, this);
    PosKit::setAlignment(m_name, Qt::AlignCenter);
    m_table = PosKit::label(QString(), PosRoles::pageSubtitle, this);
    PosKit::setAlignment(m_table, Qt::AlignCenter);
    using namespace PosLayouting;
    // The spare height is split 1 to 2, so the name sits about a third of the way down.
    Column{Spacing{PosSpace::none}, header, Stretch{1}, m_name, m_table, Stretch{2}}.attachTo(this);
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
}

std::unique_ptr<PosShellTabPage> PosShellTabPlaceholder::create(PosShellTab tab, PosShellTabInputs inputs)
{
    return std::make_unique<PosShellTabPlaceholder>(tab, std::move(inputs));
}

void PosShellTabPlaceholder::setTableToOpen(std::optional<qint64> tableId)
{
    m_inputs.tableToOpen = tableId;
    retranslate();
}

void PosShellTabPlaceholder::retranslate()
{
    const PosL10n &l10n = posL10n();
    m_name->setText(l10n.t(PosShellTabs::labelKey(m_tab)));
    // Tests for presence, not for value: table 0 gives #0, and only an empty optional clears the
    // label.
    m_table->setText(m_inputs.tableToOpen ? QStringLiteral("#") + PosBidi::isolateLtr(QString::number(*m_inputs.tableToOpen))
                                          : QString());
}

void PosShellTabPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show finds m_wasHidden false and is not counted; show, hide, show gives 1.
    if (m_wasHidden)
        ++m_shownAgain;
    m_wasHidden = false;
}

void PosShellTabPlaceholder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_wasHidden = true;
}

#include "moc_pos_shell_tab_placeholder.cpp"
