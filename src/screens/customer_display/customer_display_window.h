#pragma once

#include "l10n/pos_locale.h"

#include <QCoroTask>
#include <QRectF>
#include <QVariant>
#include <QWidget>

class CustomerDisplayScreen;
class CustomerDisplaySnapshotValue;
class PosWindowController;

// The root view of the customer display window: the screen in the language and direction that
// were chosen when the window opened, and the answers to the window's calls.
class CustomerDisplayApp : public QWidget
{
    Q_OBJECT

public:
    // Fills `window`.
    CustomerDisplayApp(PosLocale locale, QWidget *window);

    CustomerDisplaySnapshotValue *snapshotValue() const { return m_value; }
    CustomerDisplayScreen *screen() const { return m_screen; }

    // "pos_customer_display": "update" takes a snapshot's JSON text or decoded map; an object
    // becomes the snapshot, anything else the empty one; text that is no JSON, or a snapshot whose
    // quantities or amounts do not read, fails and keeps the snapshot. Any other method fails with
    // "Not implemented: " and its name.
    QVariant handleChannel(const QString &method, const QVariant &argument);

private:
    CustomerDisplaySnapshotValue *m_value;
    CustomerDisplayScreen *m_screen;
};

// The frame when the argument string gives none: 800 x 600 at (100, 100).
inline const QRectF customerDisplayDefaultFrame{100, 100, 800, 600};

// The customer display in the controller's window: placed at the frame of its argument string,
// frameless and without a taskbar entry, full screen only when the frame lies on a screen other
// than the primary one (never over the cashier's screen); it answers "update" on
// "pos_customer_display" and "window_close" on its own control channel.
QCoro::Task<void> runCustomerDisplayWindow(PosWindowController *controller);
