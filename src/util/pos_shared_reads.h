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

// A read that several parts of the terminal ask for at once goes out once: while the read of a
// key is on its way, a caller asking for the same key waits for it and takes its answer (or its
// failure) instead of sending one of its own, unless a change sent by this process has ended since
// that read was sent (PosApiClient::changesEnded): an answer that may not show it is not handed to
// one who asks after it. Only for callers for whom an answer sent a moment before they asked is
// otherwise as good (display refreshes); a read that must see the server after a change (the
// read-back of a change that went out without an answer) never goes through here. UI thread only.
template<typename T>
class PosSharedReads
{
public:
    using Read = std::function<QCoro::Task<T>()>;

    // The answer of the key's read on its way, else of `read`, started now.
    QCoro::Task<T> run(QString key, Read read)
    {
        const std::shared_ptr<State> state = m_state;
        key = sharedKey(key);
        if (const std::shared_ptr<Flight> flight = state->flights.value(key)) {
            PosSignalWaiter waiter(&flight->end, &PosSharedReadEnd::ended);
            co_await qCoro(&waiter, &PosSignalWaiter::fired);
            if (flight->error)
                std::rethrow_exception(flight->error);
            co_return copyOf(*flight);
        }
        auto flight = std::make_shared<Flight>();
        state->flights.insert(key, flight);
        // Ends the flight also when this frame goes before its read has: nobody waits for ever.
        Landing landing{state, key, flight};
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
    bool isOnItsWay(const QString &key) const { return m_state->flights.contains(sharedKey(key)); }

private:
    static QString sharedKey(const QString &key) { return key + QLatin1Char('@') + QString::number(PosApiClient::changesEnded()); }

    struct Flight
    {
        PosSharedReadEnd end;
        std::optional<T> answer;
        std::exception_ptr error;
    };
    // Each caller takes a copy: a task's co_return of a reference moves from it, and the answer
    // is every caller's.
    static T copyOf(const Flight &flight) { return *flight.answer; }

    struct State
    {
        QHash<QString, std::shared_ptr<Flight>> flights;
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
            if (state->flights.value(key) == flight)
                state->flights.remove(key);
            emit flight->end.ended();
        }
        ~Landing() { land(); }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
