#pragma once

#include "offline/pos_state_reconciler.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PosOfflineContext;

// The tables whose order is to be read back from the server (after a refusal left this terminal's
// copy wrong), until a read-back succeeds: a failed one is tried again after a back-off that
// doubles from 2 seconds up to a minute, and every table still due is read at each reconcile (a
// return to the foreground, a sign-in). Nothing is read while nobody is signed in. UI thread
// only; one per offline context.
class PosTableReadBacks : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds firstBackoff{2000};
    static constexpr std::chrono::milliseconds longestBackoff{60000};

    // How the signed-in session reads a table; none while nobody is signed in.
    using FetchSource = std::function<std::optional<PosStateReconciler::FetchTableOrder>()>;

    static PosTableReadBacks &of(const std::shared_ptr<PosOfflineContext> &context);

    void setFetchSource(FetchSource source) { m_source = std::move(source); }
    // The table is read back now, and again until a read succeeds.
    void request(const QString &tableKey);
    // Reads every table still due, now (after the pass that runs, if one does).
    void readDue();

    bool isDue(const QString &tableKey) const { return m_due.contains(tableKey); }
    // A read that failed waits for its back-off, for the tests.
    bool isWaiting() const { return bool(m_wake); }

private:
    explicit PosTableReadBacks(std::weak_ptr<PosOfflineContext> context);
    QCoro::Task<void> readPasses();
    void waitBackoff();

    std::weak_ptr<PosOfflineContext> m_context;
    FetchSource m_source;
    QSet<QString> m_due;
    int m_failedPasses = 0;
    std::unique_ptr<QObject> m_wake;
    bool m_reading = false;
    bool m_again = false;
};
