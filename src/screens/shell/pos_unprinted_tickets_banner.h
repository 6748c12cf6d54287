#pragma once

#include "printing/queue/pos_unprinted_tickets.h"
#include "screens/shell/pos_shell_sign.h"

#include <QList>

class PosL10n;

// The sign across the top of the shell while kitchen or void tickets of this terminal are not
// printed: how many, and which station and table each is for (the first three). Hidden when
// every ticket has printed. It only shows what it is given.
class PosUnprintedTicketsBanner : public PosShellSign
{
    Q_OBJECT

public:
    static constexpr int listedTickets = 3;

    explicit PosUnprintedTicketsBanner(QWidget *parent = nullptr);

    void showState(const QList<PosUnprintedTicket> &tickets);

    // "Grill — Table 5": the station (or the kitchen when the ticket names none) and the table.
    static QString ticketText(const PosL10n &l10n, const PosUnprintedTicket &ticket);

private:
    void retranslate(const PosL10n &l10n);

    QList<PosUnprintedTicket> m_tickets;
};
