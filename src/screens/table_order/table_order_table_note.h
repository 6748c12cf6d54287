#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

class TableOrderScreenController;

// The table note as the cashier has it (the note field's text), its copy from the order, and its
// saving to the order through the table's flow.
class TableOrderTableNote : public QObject
{
    Q_OBJECT

public:
    explicit TableOrderTableNote(TableOrderScreenController *controller);

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The text becomes the order's note.
    void syncFromOrder();
    // Saves the text first when it differs from the order's note.
    QCoro::Task<void> ensureSaved();
    // Saves `notes` as the order's note; the cart shows it when the flow took it, a failure is
    // thrown to the caller.
    QCoro::Task<void> save(QString notes);

private:
    TableOrderScreenController *m_controller;
    QString m_text;
};
