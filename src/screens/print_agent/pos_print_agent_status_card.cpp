/*
 * Builds an icon, a title and a body once, all blank, and stacks them in one column. showState
 * then fills the three in place, so one card can pass through many states without new widgets. The
 * getters read the child widgets themselves, which hold the only copy of what is shown.
 */
#include "screens/print_agent/pos_print_agent_status_card.h"

#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"

#include <QLabel>
#include <QVBoxLayout>

PosPrintAgentStatusCard::PosPrintAgentStatusCard(QWidget *parent)
    : QFrame(parent)
{
    setPosRole(this, PosRoles::kitCard);
    m_icon = new PosIconView(QString(), 40, QColor(), this);
    m_title = PosKit::label(QString(), PosRoles::errorTitle, this);
    m_title->setObjectName(QStringLiteral("printAgentStatusTitle"));
    m_title->setWordWrap(true);
    PosKit::setAlignment(m_title, Qt::AlignCenter);
    m_body = PosKit::label(QString(), PosRoles::errorBody, this);
    m_body->setObjectName(QStringLiteral("printAgentStatusBody"));
    m_body->setWordWrap(true);
    PosKit::setAlignment(m_body, Qt::AlignCenter);
    using namespace PosLayouting;
    Column{Margins{PosPadding::page}, Spacing{PosSpace::medium}, Item{m_icon, 0, Qt::AlignHCenter}, m_title, m_body}
        .attachTo(this);
}

void PosPrintAgentStatusCard::showState(const QString &glyph, const QColor &color, const QString &title, const QString &body)
{
    m_icon->setGlyph(glyph);
    m_icon->setColor(color);
    m_title->setText(title);
    m_body->setText(body);
}

// Returns an empty string until showState is first called, because the label is built without
// text.
QString PosPrintAgentStatusCard::title() const
{
    return m_title->text();
}

QString PosPrintAgentStatusCard::body() const
{
    return m_body->text();
}

QColor PosPrintAgentStatusCard::iconColor() const
{
    return m_icon->color();
}

#include "moc_pos_print_agent_status_card.cpp"
