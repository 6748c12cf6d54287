#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QString>

class PosBusyButton;
class PosElidedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Confirms a change of restaurant with the activation password before activation is shown again:
// the password is checked against the bound restaurant through a server facade of its own, and
// nothing of the answer is kept.
class ChangeRestaurantDialog : public QFrame
{
    Q_OBJECT

public:
    ChangeRestaurantDialog(QString restaurantSlug, QWidget *parent = nullptr);

    // Opens the dialog over the opener's window; true once the password was accepted, false when
    // it was cancelled or closed (also when the opener goes away meanwhile).
    static QCoro::Task<bool> confirm(QWidget *opener, QString restaurantSlug);

    // Checks the typed password unless a check runs already (Continue and Enter).
    QCoro::Task<void> submit();

    // As wide as the dialog may be (420), as high as its content needs.
    QSize sizeHint() const override;

    bool isChecking() const { return m_checking; }
    QLineEdit *passwordEdit() const { return m_password; }
    PosElidedLabel *errorText() const { return m_error; }
    PosBusyButton *continueButton() const { return m_continue; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setChecking(bool checking);
    void close(bool accepted);

    const QString m_slug;
    bool m_checking = false;
    QToolButton *m_close;
    QLineEdit *m_password;
    PosElidedLabel *m_error;
    QPushButton *m_cancel;
    PosBusyButton *m_continue;
};
