#pragma once

#include "widgets/pos_styled_button.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class TableOrderDialog;

// The plain note of one line, asked for when the restaurant has no note presets.
class LineNotePrompt : public QWidget
{
    Q_OBJECT

public:
    explicit LineNotePrompt(const QString &currentNote, QWidget *parent = nullptr);
    ~LineNotePrompt() override;

    // The field's trimmed text on save (possibly empty: the note is cleared), else none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString currentNote);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    TableOrderDialog *frame() const { return m_frame; }

private:
    std::optional<QString> m_result;
    TableOrderDialog *m_frame = nullptr;
    QPlainTextEdit *m_field;
    QWidget *m_actions;
    PosStyledButton *m_cancel;
    PosStyledButton *m_save;
};
