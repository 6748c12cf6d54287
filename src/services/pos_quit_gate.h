#pragma once

#include <QCoroTask>
#include <QObject>

// The program ends only once the changes on their way to the server are answered and marked (at
// most as long as one request may take): a change whose answer were lost with the process would be
// sent again by the next one. Installed once on the application, it holds back a quit (the last
// window closed, QCoreApplication::quit) until then; exit() does the same for an exit with a code.
class PosQuitGate : public QObject
{
    Q_OBJECT

public:
    // Once per process, after the application object exists.
    static void install();
    // Ends the event loop with `code` once the sends in flight are finished. Later requests while
    // it waits change nothing.
    static void exit(int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static PosQuitGate *instance();
    QCoro::Task<void> finishThenExit(int code);

    bool m_finishing = false;
};
