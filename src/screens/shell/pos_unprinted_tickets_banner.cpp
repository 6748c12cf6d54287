/*
 * Turns a list of unprinted tickets into the sign's title and detail. showState keeps a copy of
 * the list, writes the texts and only then shows or hides the sign. The kept copy lets a language
 * change rebuild the same texts with no new call from outside.
 */
#include "screens/shell/pos_unprinted_tickets_banner.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QLabel>

PosUnprintedTicketsBanner::PosUnprintedTicketsBanner(QWidget *parent)
    : PosShellSign(QStringLiteral("unprintedTickets"), PosIcons::print, parent)
{
    PosKit::onLanguage(this, [this](const PosL10n &l10n) { retranslate(l10n); });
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

// The title counts all tickets while the detail names the first three: five tickets give a title
// with (5), three entries and +2. An empty list still gets its texts, a count of 0 and the advice
// alone, but showState then hides the sign.
void PosUnprintedTicketsBanner::retranslate(const PosL10n &l10n)
{
    titleLabel()->setText(l10n.t(QStringLiteral("printQueue.unprintedTitle")) + QStringLiteral(" (")
                          + PosBidi::isolateLtr(QString::number(m_tickets.size())) + QLatin1Char(')'));
    // The tickets on one line (wrapped where the window is narrow), the advice below it.
    QStringList tickets;
    for (const PosUnprintedTicket &ticket : m_tickets.mid(0, listedTickets))
        tickets << ticketText(l10n, ticket);
    if (m_tickets.size() > listedTickets)
        tickets << PosBidi::isolateLtr(QLatin1Char('+') + QString::number(m_tickets.size() - listedTickets));
    detailLabel()->setText(tickets.join(QStringLiteral("  ·  ")) + QLatin1Char('\n') + l10n.t(QStringLiteral("printQueue.unprintedHint")));
}

#include "moc_pos_unprinted_tickets_banner.cpp"
