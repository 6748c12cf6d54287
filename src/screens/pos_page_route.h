#pragma once

#include <QCoroTask>

#include <optional>

class QWidget;

// How a screen moves on its window's page stack, named from any widget inside the screen: the
// page is the stack entry that holds the widget (a screen shown inside another page, as the sign-in
// gate shows login, moves its holder).
namespace PosPageRoute {

// The entry of a page stack that holds `widget` (the widget itself or an ancestor), or none.
QWidget *pageOf(const QWidget *widget);

// What a screen checks after every wait before it changes anything: its page is still an entry of
// its stack (a page that left waits for its deferred delete, and must not act meanwhile). A widget
// outside any stack counts as shown while it exists.
bool isShown(const QWidget *widget);

// The page holding `from` is replaced by `page`; when it is no longer on top, `page` is dropped.
void replace(const QWidget *from, QWidget *page);
// `page` becomes the only page of the stack that holds `from`.
void pushAndClear(const QWidget *from, QWidget *page);
// Pushes `page` above the page holding `from` and waits for its result; none when there is no stack.
QCoro::Task<std::optional<bool>> push(const QWidget *from, QWidget *page);

} // namespace PosPageRoute
