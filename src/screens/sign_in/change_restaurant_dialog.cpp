/*
 * Asks for the activation password and tries it by running a device activation for the given
 * restaurant. The base class gets the texts and a check function, which answers with an empty
 * string when the activation goes through and with a message when it throws.
 */
#include "screens/sign_in/change_restaurant_dialog.h"

#include "l10n/pos_locale_controller.h"
#include "screens/sign_in/pos_sign_in_card.h"
#include "util/pos_network_errors.h"

namespace {

PosPasswordPromptTexts changeRestaurantTexts()
{
    const PosL10n &l10n = posL10n();
    return {.title = l10n.t(QStringLiteral("activation.unlockTitle")),
            .message = l10n.t(QStringLiteral("activation.unlockMessage")),
            .fieldLabel = l10n.t(QStringLiteral("activation.password")),
            .confirm = l10n.t(QStringLiteral("activation.unlockConfirm")),
            .required = l10n.t(QStringLiteral("activation.unlockRequired")),
            .cancel = l10n.t(QStringLiteral("common.cancel")),
            .boxedMessage = true,
            .trimmed = true};
}

// Takes both strings by value: the coroutine has to own them across the wait, where references
// could dangle.
QCoro::Task<QString> checkActivationPassword(QString slug, QString password)
{
    try {
        // The answer only proves the password and is not kept.
        co_await PosSignInCard::activateDevice(std::move(password), std::move(slug));
    } catch (...) {
        co_return PosNetworkErrors::refusalOrFriendlyMessage(std::current_exception());
    }
    co_return QString();
}

} // namespace

// The check hands out a copy of the slug on each call and keeps its own, so that another try after
// a wrong password still has it.
ChangeRestaurantDialog::ChangeRestaurantDialog(QString restaurantSlug, QWidget *parent)
    : PosPasswordPrompt(
          changeRestaurantTexts(),
          [slug = std::move(restaurantSlug)](QString password) { return checkActivationPassword(slug, std::move(password)); },
          parent)
{
    setObjectName(QStringLiteral("changeRestaurantDialog"));
}

QCoro::Task<bool> ChangeRestaurantDialog::confirm(QWidget *opener, QString restaurantSlug)
{
    co_return co_await ask(opener, new ChangeRestaurantDialog(std::move(restaurantSlug)));
}

#include "moc_change_restaurant_dialog.cpp"
