#pragma once

#include "core/pos_api_client.h"
#include "util/pos_signal_waiter.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Tells the callers waiting on a shared read that it has ended.
class PosSharedReadEnd : public QObject
{
    Q_OBJECT

signals:
    void ended();
};

// A read that several parts of the terminal ask for at once goes out once, and a key has at most
// one read on the wire: while the read of a key is on its way, a caller asking for the same key
// waits for it and takes its answer (or its failure) instead of sending one of its own, unless a
// change sent by this process has ended since that read was sent (PosApiClient::changesEnded): an
// answer that may not show it is not handed to one who asks after it. Such a caller waits until
// the read on the wire has landed and takes the next one, sent then, together with every caller
// who asks meanwhile. Only for callers for whom an answer sent after they asked is as good as
// their own; a read that must see the server after a change sent inside the same send (the
// judge of a change that went out without an answer) never goes through here. UI thread only.
template<typename T>
class PosSharedReads
{
public:
    using Read = std::function<QCoro::Task<T>()>;

    // The answer of the key's read on its way when it was sent after the last change ended, else
    // of the next read, sent once the one on the wire has landed (by `read` of its first caller).
    QCoro::Task<T> run(QString key, Read read)
    {
        const std::shared_ptr<State> state = m_state;
        const quint64 asked = PosApiClient::changesEnded();
        const Lane lane = state->lanes.value(key);
        if (lane.onWire && lane.onWire->sentAt == asked)
            co_return co_await take(lane.onWire);
        if (lane.next)
            co_return co_await take(lane.next);
        auto flight = std::make_shared<Flight>();
        // Ends the flight also when this frame goes before its read has: nobody waits for ever.
        Landing landing{state, key, flight};
        if (lane.onWire) {
            state->lanes[key].next = flight;
            {
                PosSignalWaiter waiter(&lane.onWire->end, &PosSharedReadEnd::ended);
                co_await qCoro(&waiter, &PosSignalWaiter::fired);
            }
            Lane &now = state->lanes[key];
            if (now.next == flight)
                now.next.reset();
        }
        state->lanes[key].onWire = flight;
        flight->sentAt = PosApiClient::changesEnded();
        try {
            QCoro::Task<T> task = read();
            flight->answer = co_await std::move(task);
        } catch (...) {
            flight->error = std::current_exception();
        }
        landing.land();
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return copyOf(*flight);
    }

    // True when a caller asking for the key now would take the answer of a read on its way.
    bool isOnItsWay(const QString &key) const
    {
        const Lane lane = m_state->lanes.value(key);
        return (lane.onWire && lane.onWire->sentAt == PosApiClient::changesEnded()) || lane.next;
    }

private:
    struct Flight
    {
        PosSharedReadEnd end;
        std::optional<T> answer;
        std::exception_ptr error;
        // PosApiClient::changesEnded when the read was sent.
        quint64 sentAt = 0;
    };
    // Each caller takes a copy: a task's co_return of a reference moves from it, and the answer
    // is every caller's.
    static T copyOf(const Flight &flight) { return *flight.answer; }

    static QCoro::Task<T> take(std::shared_ptr<Flight> flight)
    {
        PosSignalWaiter waiter(&flight->end, &PosSharedReadEnd::ended);
        co_await qCoro(&waiter, &PosSignalWaiter::fired);
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return copyOf(*flight);
    }

    // The read on the wire, and the one that goes when it has landed.
    struct Lane
    {
        std::shared_ptr<Flight> onWire;
        std::shared_ptr<Flight> next;
    };
    struct State
    {
        QHash<QString, Lane> lanes;
    };
    struct Landing
    {
        std::shared_ptr<State> state;
        QString key;
        std::shared_ptr<Flight> flight;
        bool landed = false;

        void land()
        {
            if (landed)
                return;
            landed = true;
            if (!flight->answer && !flight->error)
                flight->error = std::make_exception_ptr(std::runtime_error("the shared read ended without an answer"));
            const auto it = state->lanes.find(key);
            if (it != state->lanes.end()) {
                if (it->onWire == flight)
                    it->onWire.reset();
                if (it->next == flight)
                    it->next.reset();
                if (!it->onWire && !it->next)
                    state->lanes.erase(it);
            }
            emit flight->end.ended();
        }
        ~Landing() { land(); }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
