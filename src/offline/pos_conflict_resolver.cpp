#include "offline/pos_conflict_resolver.h"

#include "core/pos_api_exception.h"
#include "core/pos_network_exception.h"
#include "core/pos_table_unread_exception.h"
#include "offline/pos_local_database.h"
#include "offline/pos_settlement_order.h"
#include "util/pos_outage_rules.h"

namespace {

struct Refusal
{
    int status = 0; // 0: not an answer of the server
    Json body;
};

Refusal refusalOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        return {e.statusCode(), e.body()};
    } catch (...) {
    }
    return {};
}

// A refusal of a settlement because of the order it names (settled already, or not the table's
// open one): 409 or 422 with the error on "order_id". Other conflicts (a table being edited) pass.
bool settlementOrderRefused(int status, const Json &body)
{
    if ((status != 409 && status != 422) || !body.is_object())
        return false;
    const auto errors = body.find("errors");
    return errors != body.end() && errors->is_object() && errors->contains("order_id");
}

template <typename E>
bool failedWith(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

bool isWithoutOrder(const std::exception_ptr &error)
{
    return failedWith<PosSettlementWithoutOrder>(error);
}

bool isUnreadableRow(const std::exception_ptr &error)
{
    return failedWith<PosStoredChangeUnreadable>(error);
}

} // namespace

bool PosConflictResolver::isDuplicateSettlement(PosMutationType type, int status, const Json &body)
{
    return type == PosMutationType::settleOrder && status == 409 && body.is_object() && body.contains("duplicate")
        && body["duplicate"].is_boolean() && body["duplicate"].get<bool>();
}

PosConflictResolver::SendFailure PosConflictResolver::sendFailureOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        if (e.statusCode() == 401)
            return SendFailure::signedOut;
        // An error page in front of the server (its proxy while it restarts) is not its answer.
        if (e.bodyWasNotJson() && (e.statusCode() < 200 || e.statusCode() > 299))
            return SendFailure::notSent;
        return SendFailure::refused;
    } catch (const PosTableUnreadException &) {
        return SendFailure::tableUnread;
    } catch (const PosNetworkException &e) {
        if (e.appliedWithoutBody())
            return SendFailure::applied;
        if (e.outcomeUnknown())
            return SendFailure::unanswered;
        if (PosOutageRules::keepsChangeQueued(e))
            return SendFailure::notSent;
    } catch (const std::exception &e) {
        if (PosOutageRules::keepsChangeQueued(e))
            return SendFailure::notSent;
    } catch (...) {
    }
    return SendFailure::refused;
}

PosConflictResolver::PosConflictResolver(PosLocalDatabase &db)
    : m_db(db)
{
}

PosConflictResolver::Rule PosConflictResolver::classify(PosMutationType type, const std::exception_ptr &error)
{
    const Refusal refusal = refusalOf(error);
    const int status = refusal.status;
    // Sent again it would be read the same way: it is never sent.
    if (isUnreadableRow(error))
        return {QStringLiteral("stored_change_unreadable"), false, false, true, storedChangeUnreadableNote};

    switch (type.value()) {
    case PosMutationType::settleOrder:
        if (isDuplicateSettlement(type, status, refusal.body))
            return {QStringLiteral("settle_idempotent"), true};
        // The order it names is settled already, or is not the table's open one: sent again, it
        // could only be refused again, or pay what the table holds by then.
        if (settlementOrderRefused(status, refusal.body))
            return {QStringLiteral("settle_order_not_open"), false, false, true, settlementOrderGoneNote};
        // It names no order it can be matched to: sent, it would pay whatever the table holds.
        // The server was not asked, so nothing says its order is gone.
        if (isWithoutOrder(error))
            return {QStringLiteral("settle_order_unmatched"), false, false, true, settlementOrderUnmatchedNote};
        return {QStringLiteral("settle_idempotent_settlement_id"), false};
    case PosMutationType::createOrder:
        // The server refused a repeat of items it already holds.
        if (status == 422)
            return {QStringLiteral("create_server_wins_duplicate"), true, true};
        return {QStringLiteral("create_server_wins_if_duplicate"), false};
    case PosMutationType::transferTable:
        if (status == 409)
            return {QStringLiteral("transfer_validate_server_state"), false};
        return {QStringLiteral("transfer_server_state_required"), false};
    case PosMutationType::updateOrder:
        // The line or order is gone or changed on the server: the server's state wins.
        if (status == 404 || status == 422)
            return {QStringLiteral("update_last_write_wins_server"), true, true};
        return {QStringLiteral("update_last_write_wins"), false};
    case PosMutationType::printJob:
        return {QStringLiteral("print_retry_until_ack"), false};
    }
    return {QString(), false};
}

QString PosConflictResolver::failureText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PosApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QCoro::Task<bool> PosConflictResolver::handleReplayError(PosMutationRecord record, std::exception_ptr error)
{
    const Rule rule = co_await resolveReplayError(std::move(record), std::move(error));
    co_return rule.countsAsDone;
}

QCoro::Task<PosConflictResolver::Rule> PosConflictResolver::resolveReplayError(PosMutationRecord record, std::exception_ptr error)
{
    const Rule rule = classify(record.type(), error);
    co_await m_db.logConflict(failureText(error), record.id(), record.type().wireName(), rule.name);
    co_return rule;
}
