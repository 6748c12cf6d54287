#pragma once

#include "offline/pos_mutation_type.h"
#include "offline/pos_refused_changes.h"
#include "screens/shell/pos_shell_sign.h"

#include <QList>
#include <QString>

class PosL10n;
class QPushButton;

// One change the server refused (or may not have received, or that waits for its table), as the
// cashier reads it.
struct PosRefusedChangeNotice
{
    PosMutationType type = PosMutationType::createOrder;
    PosChangeNoticeKind kind = PosChangeNoticeKind::refused;
    QString table; // the table's name on the floor plan (its key when the plan does not know it)
    QString words; // the server's words
    // False for a stored change of a kind this version does not know (`type` then tells nothing).
    bool kindKnown = true;
    // For a table that does not read: the kinds of the changes that wait there, oldest first.
    QList<PosMutationType> waiting;
};

// The sign across the top of the shell while changes made here were refused by the server, may
// not have reached it, or wait because their table does not read from it: how many, and what each
// was (the first three), its table, the server's words and whether it goes by itself, with an OK
// that tells the shell the refusals were read. Hidden when there is none. It only shows what it is
// given.
class PosRefusedChangesBanner : public PosShellSign
{
    Q_OBJECT

public:
    static constexpr int listedRefusals = 3;
    // Longer server texts are cut: the sign must leave the page its room.
    static constexpr int wordsShown = 160;

    explicit PosRefusedChangesBanner(QWidget *parent = nullptr);

    // The first notices (up to listedRefusals) and how many there are in all; `dismissable`: some
    // of them are refusals an OK marks as read (a waiting table leaves only when it goes).
    void showState(const QList<PosRefusedChangeNotice> &first, int total, bool dismissable = true);
    QPushButton *okButton() const { return m_ok; }

    // "Addition — Table 5 — <the server's words>", then " — tried again by itself" for a change
    // that waits to be sent again; "Addition, Kitchen send — Table 5 — waiting: …" for a table that
    // does not read.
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
    bool m_dismissable = true;
    QPushButton *m_ok;
};
