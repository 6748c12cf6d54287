#pragma once

#include "offline/pos_mutation_record.h"
#include "offline/pos_mutation_type.h"

#include <QCoroTask>
#include <QString>

#include <exception>

class PosLocalDatabase;

// Sorts a failed replay: some refusals mean the server already holds the change and count as
// done; the rest are failures to be tried again. Every classified failure leaves one conflict_log
// row, whatever the outcome.
class PosConflictResolver
{
public:
    struct Rule
    {
        QString name;  // the rule written to conflict_log
        bool countsAsDone = false;
        // Done because the server's state wins over the change, not because it holds it: the
        // change is not on the server as it was made, and the cashier must hear of that.
        bool overrules = false;
        // Never sent again although the server does not hold it: a settlement whose order is
        // no longer the table's open one (settled, or gone), or that names no order it can be
        // matched to. Failed at once and told to the cashier, with `note` as its words when set.
        bool final = false;
        QString note;
    };
    // The words kept for a settlement set aside because its order is not the table's any more;
    // the screens tell it in the cashier's language.
    static inline const QString settlementOrderGoneNote =
        QStringLiteral("The order this settlement was made for is no longer open at its table: it was not paid onto another order.");
    // The words kept for a settlement set aside because it names no order that can be matched (its
    // order's id never came back readable): the server was not asked, so its order may well be
    // open and unpaid.
    static inline const QString settlementOrderUnmatchedNote =
        QStringLiteral("The order this settlement was made for could not be matched, so nothing was paid: check the table before the guests leave.");

    // How a send of a queued change ended, by its failure (none: the server answered).
    enum class SendFailure {
        notSent,   // no answer of the server: a lost connection, a time-out, a TLS or protocol
                   // failure, a proxy's error page; the change stays pending, the try uncounted
        signedOut, // 401: the session is gone; the change waits for the next sign-in, uncounted
        refused,   // the server's own refusal, or a 2xx answer that is not its JSON: for the rules
        applied,   // the server answered 2xx, but neither the body nor a read of the table came:
                   // delivered, with no answer to merge
        unanswered, // it went out and got no answer, and what the server holds did not tell whether
                    // it took it (PosNetworkException::outcomeUnknown): never sent again blind
        tableUnread, // its table could not be read before it went out (PosTableUnreadException):
                     // nothing went out; that table waits, uncounted, the other tables go on
    };
    static SendFailure sendFailureOf(const std::exception_ptr &error);
    // The server already holds this settlement: a replay (same settlement id) answered 409 with
    // "duplicate" true. Counts as delivered, for the engine and the sync worker alike.
    static bool isDuplicateSettlement(PosMutationType type, int status, const Json &body);

    explicit PosConflictResolver(PosLocalDatabase &db);

    // The first matching rule for a failure of this kind.
    static Rule classify(PosMutationType type, const std::exception_ptr &error);
    // The failure's text: the user message of a server refusal, else the error's own text.
    static QString failureText(const std::exception_ptr &error);
    // The words kept for a stored change this version cannot send as it was made (a kind it does
    // not know, an id that is not whole): never sent, failed at once, and told to the cashier in
    // the cashier's language.
    static inline const QString storedChangeUnreadableNote =
        QStringLiteral("This version cannot read this stored change as it was made: it was not sent.");

    // Writes the conflict_log row; true when the mutation counts as done. Fails with the
    // database error.
    QCoro::Task<bool> handleReplayError(PosMutationRecord record, std::exception_ptr error);
    // The same, giving the rule that decided.
    QCoro::Task<Rule> resolveReplayError(PosMutationRecord record, std::exception_ptr error);

private:
    PosLocalDatabase &m_db;
};
