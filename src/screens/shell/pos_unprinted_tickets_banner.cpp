#include "screens/shell/pos_unprinted_tickets_banner.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Deeper at the sides than a box: the sign runs the page's whole width.
constexpr QMargins kUnprintedBannerPadding{16, 10, 16, 10};

} // namespace

PosUnprintedTicketsBanner::PosUnprintedTicketsBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unprintedTicketsBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kUnprintedBannerPadding);
    row->setSpacing(PosSpace::medium);
    row->addWidget(new PosIconView(PosIcons::print, 24, posRoleColor(PosColorRole::danger), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    m_title = PosKit::label(QString(), PosRoles::bannerTitle, this);
    m_title->setObjectName(QStringLiteral("unprintedTicketsTitle"));
    m_title->setWordWrap(true);
    m_detail = PosKit::label(QString(), PosRoles::bannerDetail, this);
    m_detail->setObjectName(QStringLiteral("unprintedTicketsDetail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { retranslate(l10n); });
    PosKit::setShown(this, false);
}

QString PosUnprintedTicketsBanner::ticketText(const PosL10n &l10n, const PosUnprintedTicket &ticket)
{
    const QString station = ticket.station.isEmpty() ? l10n.t(QStringLiteral("printQueue.kitchen")) : ticket.station;
    // Station and table names are the restaurant's own, in any script: each keeps its own order.
    return PosBidi::isolate(station) + QStringLiteral(" — ") + PosBidi::isolate(posTableDisplay(l10n, ticket.table));
}

void PosUnprintedTicketsBanner::showState(const QList<PosUnprintedTicket> &tickets)
{
    m_tickets = tickets;
    retranslate(posL10n());
    PosKit::setShown(this, !m_tickets.isEmpty());
}

QString PosUnprintedTicketsBanner::title() const
{
    return m_title->text();
}

QString PosUnprintedTicketsBanner::detail() const
{
    return m_detail->text();
}

void PosUnprintedTicketsBanner::retranslate(const PosL10n &l10n)
{
    m_title->setText(l10n.t(QStringLiteral("printQueue.unprintedTitle")) + QStringLiteral(" (")
                     + PosBidi::isolateLtr(QString::number(m_tickets.size())) + QLatin1Char(')'));
    // The tickets on one line (wrapped where the window is narrow), the advice below it.
    QStringList tickets;
    for (const PosUnprintedTicket &ticket : m_tickets.mid(0, listedTickets))
        tickets << ticketText(l10n, ticket);
    if (m_tickets.size() > listedTickets)
        tickets << PosBidi::isolateLtr(QLatin1Char('+') + QString::number(m_tickets.size() - listedTickets));
    m_detail->setText(tickets.join(QStringLiteral("  ·  ")) + QLatin1Char('\n') + l10n.t(QStringLiteral("printQueue.unprintedHint")));
}

void PosUnprintedTicketsBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), posRoleColor(PosColorRole::danger, 0.08));
    painter.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::danger, 0.3));
}

#include "moc_pos_unprinted_tickets_banner.cpp"
