#pragma once

#include <QObject>

#include <stdexcept>

// Lets one who prints in the background follow the print window a print may open: it is told when
// the window has opened, so that it need not wait for the person at the window, and it can close
// the window unprinted (or keep it from opening). A print whose window was closed so ends with
// PosPrintWindowWithdrawn; one the person had already sent to a printer ends as printed.
class PosPrintWindowWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool hasOpened() const { return m_opened; }
    bool isWithdrawn() const { return m_withdrawn; }

    // Closes the window unprinted, or keeps it from opening. Once is enough.
    void withdraw();
    // For the dialog road: the window is open now.
    void noteOpened();

signals:
    void opened();
    void withdrawn();

private:
    bool m_opened = false;
    bool m_withdrawn = false;
};

// The print's window was closed, or kept from opening, by the one who watched it: nothing was
// printed, and nobody chose not to print.
class PosPrintWindowWithdrawn : public std::runtime_error
{
public:
    PosPrintWindowWithdrawn()
        : std::runtime_error("the print window was closed before anything was printed")
    {
    }
};
