#pragma once

#include <QColor>
#include <QString>
#include <qnamespace.h>

class PosL10n;
class QLabel;
class QObject;
class QToolButton;
class QWidget;

#include <functional>

// Small helpers every kit widget uses, so that they are built alike.
namespace PosKit {

// A label that never reads its text as markup, drawn by its role in the application style sheet;
// it lines up with the leading edge of the layout direction (a plain QLabel follows its text's
// first strong letter instead).
QLabel *label(const QString &text, const char *role, QWidget *parent = nullptr);
// The text for a label that has a buddy: QLabel then reads "&" as a shortcut marker, which no text
// of ours is, so each one is doubled and shows as written ("Receipt & drawer printer").
QString withoutShortcut(const QString &text);
// The alignment of a kit label in logical terms (Qt::AlignLeading, Qt::AlignTrailing, centred),
// kept in step with its layout direction.
void setAlignment(QLabel *label, Qt::Alignment alignment);

// Sets the role and restyles a widget that is already styled (a role that changes with the window).
void setRole(QWidget *widget, const char *role);

// Shows or hides a child widget; never turns an unparented widget into a window of its own.
void setShown(QWidget *widget, bool shown);

// Takes a widget off the page (hidden, out of its parent's layout) and deletes it from the event
// loop: it may hold the control whose tap is being delivered, or a finger scroller that must not
// leave the gesture manager during a delivery. Null is ignored.
void discard(QWidget *widget);

// Lets a tap anywhere on a button's face, its child widgets included, press the button.
void passTapsThrough(QWidget *button);

// Calls `explain` when a tap ends on the widget while it is disabled, so that a control the
// state forbids can say why instead of saying nothing. Lives as long as the widget.
void onDisabledTap(QWidget *widget, std::function<void()> explain);

// A flat icon button of the icon font, with its tooltip.
QToolButton *iconButton(const QString &glyph, const QColor &color, double iconSize, const QString &tooltip,
                        QWidget *parent = nullptr);

// Calls `retranslate` now and after each change of the interface language, for as long as
// `owner` lives (through a locale scope of the process-wide controller).
void onLanguage(QObject *owner, std::function<void(const PosL10n &)> retranslate);

} // namespace PosKit
