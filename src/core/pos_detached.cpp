#include "core/pos_detached.h"

#include <QDebug>

#include <exception>

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString logPrefix)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << logPrefix + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << logPrefix + QStringLiteral("unknown failure");
    }
}

} // namespace

void posRunDetached(QCoro::Task<void> task, QString logPrefix)
{
    // A dropped QCoro task keeps running and frees itself when it finishes.
    guarded(std::move(task), std::move(logPrefix));
}
