#pragma once

#include "standin/standin_server.h"

#include <QTest>

#include <array>

// The ways a server can take a request, run it, and then drop the connection: closed in order or
// reset, before the first byte of its answer or after it. For tables of test rows.
struct DroppedConnection
{
    const char *name;
    bool reset;
    int answerBytes;

    standin::Response fault() const
    {
        return reset ? standin::Response::resetAfterRoute(answerBytes) : standin::Response::closeAfterRoute(answerBytes);
    }
};

inline constexpr std::array<DroppedConnection, 4> kDroppedConnections{{
    {"closed before the answer", false, 0},
    {"reset before the answer", true, 0},
    {"closed after its first byte", false, 1},
    {"reset after its first byte", true, 1},
}};

// A table of test rows, one per way, in the column "drop" (an index into kDroppedConnections).
inline void addDroppedConnectionRows()
{
    QTest::addColumn<int>("drop");
    for (int i = 0; i < int(kDroppedConnections.size()); ++i)
        QTest::newRow(kDroppedConnections[i].name) << i;
}
