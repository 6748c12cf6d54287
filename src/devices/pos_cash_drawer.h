#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class PosApi;

// No printer to open the drawer on; the text is what the cashier reads.
class PosCashDrawerException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The cash drawer on the receipt printer's drawer port, opened with the ESC/POS drawer kick as raw
// bytes. Keeps no state.
class PosCashDrawer
{
public:
    // ESC @ (initialise), then ESC p 0 60 120: a pulse on pin 2, 120 ms on, 240 ms off.
    static QByteArray pulseBytes();

    // The terminal's receipt printer, else the cashier printer of the print configuration (asked
    // of the server only then), matched against the installed printers; without any name the
    // system's default printer, else the first listed. Raises PosCashDrawerException (no printer
    // installed, a name that matches none), the request's error, or the spooler's.
    static QCoro::Task<void> open(std::shared_ptr<PosApi> api);

    // The cashier station's printer (the first "cashier" station with a printer), else
    // "pos_printers"."cashier"; none when neither names one.
    static std::optional<QString> cashierPrinterHint(const Json &printConfig);
    static QString noPrinterMessage();
    static QString unmatchedMessage(const QString &name);
};
