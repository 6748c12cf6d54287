#pragma once

#include <QCoroTask>
#include <QFrame>

#include <memory>

class PosApi;
class PosBusyButton;
class PosElidedLabel;
class QLineEdit;
class QToolButton;

// Asks for the restaurant owner's password before this terminal's register may be changed; it
// answers yes only once the server accepted the password. The typed password is never logged and
// is cleared when the dialog closes.
class PosOwnerPasswordDialog : public QFrame
{
    Q_OBJECT

public:
    PosOwnerPasswordDialog(std::shared_ptr<PosApi> api, QWidget *parent = nullptr);
    ~PosOwnerPasswordDialog() override;

    // Opens the dialog over the opener's window (a tap beside it does not close it); true once the
    // server accepted the password, false in every other case (closed, opener gone).
    static QCoro::Task<bool> confirm(QWidget *opener, std::shared_ptr<PosApi> api);

    // Sends the typed password unless a check runs already (Continue and Enter).
    QCoro::Task<void> submit();

    // As wide as the dialog may be (420), as high as its content needs.
    QSize sizeHint() const override;

    bool isBusy() const { return m_busy; }
    QLineEdit *passwordEdit() const { return m_password; }
    PosElidedLabel *errorText() const { return m_error; }
    PosBusyButton *confirmButton() const { return m_confirm; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);
    void close(bool accepted);

    std::shared_ptr<PosApi> m_api;
    bool m_busy = false;
    QToolButton *m_close;
    QLineEdit *m_password;
    PosElidedLabel *m_error;
    PosBusyButton *m_confirm;
};
