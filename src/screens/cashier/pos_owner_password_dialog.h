#pragma once

#include "widgets/pos_password_prompt.h"

#include <QCoroTask>

#include <memory>

class PosApi;

// Asks for the restaurant owner's password before this terminal's register may be changed; it
// answers yes only once the server accepted the password.
class PosOwnerPasswordDialog : public PosPasswordPrompt
{
    Q_OBJECT

public:
    explicit PosOwnerPasswordDialog(std::shared_ptr<PosApi> api, QWidget *parent = nullptr);

    // Opens the dialog over the opener's window (a tap beside it does not close it); true once the
    // server accepted the password, false in every other case (closed, opener gone).
    static QCoro::Task<bool> confirm(QWidget *opener, std::shared_ptr<PosApi> api);
};
