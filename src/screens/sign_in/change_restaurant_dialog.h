#pragma once

#include "widgets/pos_password_prompt.h"

#include <QCoroTask>
#include <QString>

// Confirms a change of restaurant with the activation password before activation is shown again:
// the password is checked against the bound restaurant through a server facade of its own, and
// nothing of the answer is kept.
class ChangeRestaurantDialog : public PosPasswordPrompt
{
    Q_OBJECT

public:
    explicit ChangeRestaurantDialog(QString restaurantSlug, QWidget *parent = nullptr);

    // Opens the dialog over the opener's window; true once the password was accepted, false when
    // it was cancelled or closed (also when the opener goes away meanwhile).
    static QCoro::Task<bool> confirm(QWidget *opener, QString restaurantSlug);

    bool isChecking() const { return isBusy(); }
    PosStyledButton *continueButton() const { return confirmButton(); }
};
