/*
 * Supplies the password prompt with the owner's texts and a check that asks the server. The prompt
 * calls the check with the typed password; the check turns any exception into a message to show.
 */
#include "screens/cashier/pos_owner_password_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "services/pos_api.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_icons.h"

namespace {

PosPasswordPromptTexts ownerPasswordTexts()
{
    const PosL10n &l10n = posL10n();
    // Sent exactly as typed: blanks around it may belong to the password.
    return {.title = l10n.t(QStringLiteral("register.ownerPasswordTitle")),
            .message = l10n.t(QStringLiteral("register.ownerPasswordMessage")),
            .fieldLabel = l10n.t(QStringLiteral("register.ownerPassword")),
            .confirm = l10n.t(QStringLiteral("register.ownerPasswordConfirm")),
            .required = l10n.t(QStringLiteral("register.ownerPasswordRequired")),
            .glyph = PosIcons::lock};
}

// An empty string means the password was accepted, any other text is the reason it was not.
// Exceptions end here, so the prompt needs to handle only the returned text.
QCoro::Task<QString> checkOwnerPassword(std::shared_ptr<PosApi> api, QString password)
{
    try {
        co_await api->verifyOwnerPassword(password);
    } catch (...) {
        co_return PosNetworkErrors::refusalOrFriendlyMessage(std::current_exception());
    }
    co_return QString();
}

} // namespace

// The check holds its own shared pointer to the API, so a request under way does not depend on the
// caller keeping one.
PosOwnerPasswordDialog::PosOwnerPasswordDialog(std::shared_ptr<PosApi> api, QWidget *parent)
    : PosPasswordPrompt(
          ownerPasswordTexts(), [api](QString password) { return checkOwnerPassword(api, std::move(password)); },
          parent)
{
    setObjectName(QStringLiteral("ownerPasswordDialog"));
}

QCoro::Task<bool> PosOwnerPasswordDialog::confirm(QWidget *opener, std::shared_ptr<PosApi> api)
{
    co_return co_await ask(opener, new PosOwnerPasswordDialog(std::move(api)));
}

#include "moc_pos_owner_password_dialog.cpp"
