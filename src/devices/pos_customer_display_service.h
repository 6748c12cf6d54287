#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// The customer display: a secondary window of this process that shows the customer the order
// being built. Its argument string is "customer_display" followed by the window's left, top, width
// and height, each after a "|"; it answers "update" (a snapshot's JSON text, or the decoded map)
// on the channel "pos_customer_display", and "window_close" on its own control channel.
class PosCustomerDisplayService
{
public:
    static inline const QString argumentsPrefix = QStringLiteral("customer_display");
    static inline const QString channel = QStringLiteral("pos_customer_display");
    static inline const QString updateMethod = QStringLiteral("update");
    static inline const QString closeMethod = QStringLiteral("window_close");

    // Whether a window's argument string marks the customer display (a case-sensitive prefix).
    static bool isCustomerDisplayArguments(const QString &arguments);
    // "customer_display|left|top|width|height", each number written with a decimal point.
    static QString encodeArguments(const QRectF &frame);
    // The frame of an argument string: at least five "|"-separated parts, the second to fifth read
    // as decimal numbers, width and height above 0; none otherwise.
    static std::optional<QRectF> parseFrameFromArguments(const QString &arguments);
};
