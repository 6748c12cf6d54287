#pragma once

#include <QString>

// The demo restaurant's printers by the names their queues carry, shared by the restaurant's print
// routing and the demo's print shop.
namespace standin::demo_printers {

inline const QString receipt = QStringLiteral("Receipt");
inline const QString kitchen = QStringLiteral("Kitchen");
inline const QString bar = QStringLiteral("Bar");

} // namespace standin::demo_printers
