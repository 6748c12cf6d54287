/*
 * Turns the raw sign-in input into a login command, or throws a PosDomainException for the first
 * credential that is missing.
 */
#include "domain/engines/pos_auth_engine.h"

#include "domain/errors/pos_domain_exception.h"

LoginCommand PosAuthEngine::prepareLogin(const QString &email, const QString &password,
                                         std::optional<qint64> restaurantId,
                                         const std::optional<QString> &restaurantSlug)
{
    const QString trimmedEmail = email.trimmed();
    if (trimmedEmail.isEmpty())
        throw PosDomainException(QStringLiteral("auth.email_required"), QStringLiteral("Email is required"));
    // Tested untrimmed, so a password of spaces passes where an email of spaces is refused.
    if (password.isEmpty())
        throw PosDomainException(QStringLiteral("auth.password_required"), QStringLiteral("Password is required"));
    std::optional<QString> slug;
    if (restaurantSlug && !restaurantSlug->trimmed().isEmpty())
        slug = restaurantSlug->trimmed();
    std::optional<qint64> id;
    // An id of 0 or -3 raises no error: the command simply carries no id, as it carries no slug
    // for a blank one.
    if (restaurantId && *restaurantId >= 1)
        id = restaurantId;
    return LoginCommand{.email = trimmedEmail,
                        .password = password,
                        .restaurantSlug = slug,
                        .restaurantId = id,
                        .deviceName = QStringLiteral("POS")};
}
