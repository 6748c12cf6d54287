#include "application/unanswered_change_sender.h"

#include "core/pos_network_exception.h"

// Named, not in an anonymous namespace: the sending coroutine's frame holds one.
namespace UnansweredChangeSender::detail {

enum class Unanswered { no, applied, unknown };

}

namespace {

using UnansweredChangeSender::detail::Unanswered;

// The request went out and nothing of an answer came (unknown), or the server's 2xx answer began
// and its body never came (applied).
Unanswered unansweredOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PosNetworkException &e) {
        if (e.appliedWithoutBody())
            return Unanswered::applied;
        if (e.sentWithoutAnswer())
            return Unanswered::unknown;
    } catch (...) {
    }
    return Unanswered::no;
}

} // namespace

QCoro::Task<PosTableOrderEntity> UnansweredChangeSender::send(Send change, Send readBack, PosChangeCheck check, Show show)
{
    PosChangeJudgement judgement(std::move(check));
    for (;;) {
        std::exception_ptr error;
        try {
            QCoro::Task<PosTableOrderEntity> sending = change();
            co_return co_await std::move(sending);
        } catch (...) {
            error = std::current_exception();
        }
        const Unanswered unanswered = unansweredOf(error);
        if (unanswered == Unanswered::no || !judgement.check().judge)
            std::rethrow_exception(error);
        std::optional<PosTableOrderEntity> state;
        try {
            QCoro::Task<PosTableOrderEntity> reading = readBack();
            state = co_await std::move(reading);
        } catch (...) {
        }
        // The server took it: what it holds stands for the answer that was lost.
        if (unanswered == Unanswered::applied) {
            if (!state)
                std::rethrow_exception(error);
            co_return *state;
        }
        try {
            if (!judgement.sendAgain(state ? std::optional<Json>(state->response().snapshot()) : std::nullopt))
                co_return *state;
        } catch (const PosNetworkException &e) {
            if (state && e.serverState())
                show(*state);
            throw;
        }
    }
}
