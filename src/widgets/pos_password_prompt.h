#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;

// What a password prompt says.
struct PosPasswordPromptTexts
{
    QString title;
    QString message;
    QString fieldLabel;
    QString confirm;
    // Shown when only blanks were typed.
    QString required;
    // A cancel button beside the confirm button; none when empty (the close button remains).
    QString cancel = {};
    QString glyph = {};
    // The message in a tinted box rather than as a plain line.
    bool boxedMessage = false;
    // Blanks around the password are dropped before the check; otherwise sent as typed.
    bool trimmed = false;
};

// Asks for a password that a server checks: one field, the error line, confirm (and cancel), busy
// while the check runs. It answers yes only once the check accepted the password; a tap beside it
// or Escape do not close it. The typed password is never logged and is cleared when it closes.
class PosPasswordPrompt : public PosFormDialog
{
    Q_OBJECT

public:
    // Checks a password: the refusal to show, or an empty text once accepted. Must not throw.
    using Check = std::function<QCoro::Task<QString>(QString password)>;

    PosPasswordPrompt(const PosPasswordPromptTexts &texts, Check check, QWidget *parent = nullptr);
    ~PosPasswordPrompt() override;

    // Opens the prompt over the opener's window; true once the password was accepted, false in
    // every other case (closed, cancelled, opener gone).
    static QCoro::Task<bool> ask(QWidget *opener, PosPasswordPrompt *prompt);

    // Checks the typed password unless a check runs already (confirm and Enter).
    QCoro::Task<void> submit();

    QLineEdit *passwordEdit() const { return m_password; }
    PosStyledButton *confirmButton() const { return m_confirm; }
    // None without a cancel text.
    PosStyledButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setChecking(bool checking);
    void close(bool accepted);

    PosPasswordPromptTexts m_texts;
    Check m_check;
    QLineEdit *m_password;
    PosStyledButton *m_cancel = nullptr;
    PosStyledButton *m_confirm;
};
