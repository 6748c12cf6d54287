#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// The plain note of one line, asked for when the restaurant has no note presets.
class LineNotePrompt : public PosFormDialog
{
    Q_OBJECT

public:
    explicit LineNotePrompt(const QString &currentNote, QWidget *parent = nullptr);

    // The field's trimmed text on save (possibly empty: the note is cleared), else none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString currentNote);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    std::optional<QString> m_result;
    QPlainTextEdit *m_field;
    PosStyledButton *m_cancel;
    PosStyledButton *m_save;
};
