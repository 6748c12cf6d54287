#pragma once

#include "offline/pos_mutation_type.h"
#include "screens/shell/pos_shell_sign.h"

#include <QList>
#include <QString>

class PosL10n;
class QPushButton;

// One change the server refused (or may not have received), as the cashier reads it.
struct PosRefusedChangeNotice
{
    PosMutationType type = PosMutationType::createOrder;
    QString table; // the table's name on the floor plan (its key when the plan does not know it)
    QString words; // the server's words
    bool triedAgain = false; // the change waits to be sent again
    // Not refused: it went out without an answer and the server's state could not tell whether it
    // took it; the cashier is told that it may not have reached the server.
    bool unconfirmed = false;
    // False for a stored change of a kind this version does not know (`type` then tells nothing).
    bool kindKnown = true;
};

// The sign across the top of the shell while changes made here were refused by the server, or
// may not have reached it: how many, and what each was (the first three), its table, the server's
// words and whether it is tried again, with an OK that tells the shell they were read. Hidden
// when there is none. It only shows what it is given.
class PosRefusedChangesBanner : public PosShellSign
{
    Q_OBJECT

public:
    static constexpr int listedRefusals = 3;
    // Longer server texts are cut: the sign must leave the page its room.
    static constexpr int wordsShown = 160;

    explicit PosRefusedChangesBanner(QWidget *parent = nullptr);

    // The first refusals (up to listedRefusals) and how many there are in all.
    void showState(const QList<PosRefusedChangeNotice> &first, int total);
    QPushButton *okButton() const { return m_ok; }

    // "Addition — Table 5 — <the server's words>", then " — tried again by itself" for a change
    // that waits to be sent again.
    static QString noticeText(const PosL10n &l10n, const PosRefusedChangeNotice &notice);
    // The kind of change in words ("Addition", "Kitchen send" …).
    static QString kindText(const PosL10n &l10n, PosMutationType type);

signals:
    // The cashier has read the refusals listed.
    void readTapped();

private:
    void retranslate(const PosL10n &l10n);

    QList<PosRefusedChangeNotice> m_first;
    int m_total = 0;
    QPushButton *m_ok;
};
