#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The settlement's pickers and its confirmation, on the dialog kit's frame, as overlays awaited as
// tasks; each answers once, none when closed or tapped beside.
namespace TableOrderSettleDialogs {

struct Choice
{
    QString title;
    QString subtitle;
    QString glyph;
    QColor color; // tiles only
};

// One row of equal tiles ("order.cash" / "order.debt"); the index chosen.
QCoro::Task<std::optional<int>> pickTile(QWidget *context, QString title, QString subtitle, QString glyph,
                                         QList<Choice> choices);
// A list of options, scrolling when taller than `scrollAbove` (0: never); the index chosen.
QCoro::Task<std::optional<int>> pickOption(QWidget *context, QString title, QString subtitle, QString glyph,
                                           QList<Choice> choices, double maxWidth, int scrollAbove);
// The bill to confirm; true only for "order.confirmSettle", which takes no press within the
// double-click interval after the dialog opened (the second tap of a double tap that opened it).
QCoro::Task<bool> confirm(QWidget *context, QString title, QString subtitle, QString text);

} // namespace TableOrderSettleDialogs
