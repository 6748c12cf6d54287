#pragma once

#include "theme/pos_layout.h"
#include "widgets/pos_styled_button.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PosTextFieldWithKeyboard;
class TableOrderDialog;

// Edits the table note in a multi-line field with the touch keyboard of large terminals; answers
// the trimmed text (empty clears the note). Saves nothing itself.
class TableNoteDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxLength = 500;

    TableNoteDialog(const QString &initialText, const PosLayout &layout, QWidget *parent = nullptr);
    ~TableNoteDialog() override;

    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString initialText);

    PosTextFieldWithKeyboard *noteField() const { return m_field; }
    PosStyledButton *cancelButton() const { return m_cancel; }
    PosStyledButton *saveButton() const { return m_save; }
    TableOrderDialog *frame() const { return m_frame; }

private:
    std::optional<QString> m_result;
    TableOrderDialog *m_frame = nullptr;
    PosTextFieldWithKeyboard *m_field;
    QWidget *m_actions;
    PosStyledButton *m_cancel;
    PosStyledButton *m_save;
};
