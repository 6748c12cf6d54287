/*
 * Holds back the end of the process until the sends already on the wire are dealt with. Quit
 * events caught by the filter and direct calls take the same path: one detached wait, then the
 * real exit.
 */
#include "services/pos_quit_gate.h"

#include "core/pos_detached.h"
#include "services/pos_api.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>

PosQuitGate *PosQuitGate::instance()
{
    // Clears itself when the application deletes the gate, its child, so no dangling pointer is
    // returned.
    static QPointer<PosQuitGate> gate;
    if (!gate && QCoreApplication::instance())
        gate = new PosQuitGate(QCoreApplication::instance());
    return gate;
}

void PosQuitGate::install()
{
    if (PosQuitGate *gate = instance())
        QCoreApplication::instance()->installEventFilter(gate);
}

void PosQuitGate::exit(int code)
{
    PosQuitGate *gate = instance();
    if (!gate) {
        QCoreApplication::exit(code);
        return;
    }
    // A later code is dropped: exit(1) followed by a quit still ends with 1.
    if (gate->m_finishing)
        return; // the first request's exit follows
    gate->m_finishing = true;
    posRunDetached(gate->finishThenExit(code), QStringLiteral("PosQuitGate: "));
}

bool PosQuitGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        exit(0);
        // Consumed, so the loop keeps running for the wait; the final QCoreApplication::exit sends
        // no Quit event back here.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<void> PosQuitGate::finishThenExit(int code)
{
    bool finished = false;
    // A throw leaves finished false, and the exit still follows.
    try {
        finished = co_await PosApi::finishSendsBeforeExit();
    } catch (const std::exception &e) {
        qWarning().noquote() << "PosQuitGate: waiting for the sends failed:" << e.what();
    }
    if (!finished)
        qWarning().noquote() << "PosQuitGate: ending with a change still on its way to the server";
    // Queued, as a quit is: the event loop ends once this task has returned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

#include "moc_pos_quit_gate.cpp"
