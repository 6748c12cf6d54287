#pragma once

#include "domain/commands/settings_commands.h"

#include <QString>

#include <optional>

// The validator of the sign-in credentials. Stateless and synchronous.
class PosAuthEngine
{
public:
    // The email trimmed (not lower-cased) and required, the password required as typed; a blank
    // slug and an id below 1 are dropped; the device name is always "POS".
    static LoginCommand prepareLogin(const QString &email, const QString &password,
                                     std::optional<qint64> restaurantId,
                                     const std::optional<QString> &restaurantSlug);
};
