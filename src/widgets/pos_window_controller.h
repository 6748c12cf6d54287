#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// One top-level window of the program with the argument string it was opened with: empty for the
// main window, the opener's string for a secondary window (the customer display's begins with
// "customer_display"). A secondary window runs the entry the program installed, in this process.
class PosWindowController : public QObject
{
    Q_OBJECT

public:
    using Entry = std::function<QCoro::Task<void>(PosWindowController *controller)>;

    // Owned by the window.
    PosWindowController(QWidget *window, QString arguments);

    QWidget *window() const { return m_window; }
    const QString &arguments() const { return m_arguments; }

    // The controller of a top-level window, or none.
    static PosWindowController *of(const QWidget *window);

    // What a secondary window runs; set once by the program entry.
    static void setSecondaryEntry(Entry entry);
    // A new top-level window with the argument string, handed to the installed entry (not
    // awaited). Without an entry the window is closed again and none is returned.
    static PosWindowController *openSecondary(QString arguments);

private:
    QPointer<QWidget> m_window;
    QString m_arguments;
};
