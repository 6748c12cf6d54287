/*
 * Turns a captured exception into one line for the cashier, or into a yes or no on trying again.
 * The exception is rethrown and caught by type, and the outage decisions are left to
 * PosOutageRules.
 */
#include "util/pos_network_errors.h"

#include "core/pos_api_exception.h"
#include "core/pos_device_binding.h"
#include "core/pos_network_exception.h"
#include "l10n/pos_locale_controller.h"
#include "util/app_error.h"
#include "util/pos_outage_rules.h"


namespace {

// Rethrows only to learn the type; nothing escapes. The pointer must not be null, which
// friendlyMessage checks first.
bool networkErrorsIsBindingSave(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PosDeviceBinding::SaveFailed &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QString PosNetworkErrors::friendlyMessage(const std::exception_ptr &error)
{
    // Tested before the general classification, so that this failure keeps its own text.
    if (error && networkErrorsIsBindingSave(error))
        return posL10n().t(QStringLiteral("binding.saveFailed"));
    const ClassifiedAppError c = classifyAppError(error);
    if (c.kind == AppErrorKind::offline || c.kind == AppErrorKind::timeout)
        return posL10n().t(QStringLiteral("login.connectionError"));
    // A reader's own words ("should be a number but is string") mean nothing to the cashier.
    if (c.kind == AppErrorKind::badResponse)
        return posL10n().t(QStringLiteral("error.badResponseBody"));
    if (c.message)
        return *c.message;
    const QString text = posErrorText(error);
    if (text.size() <= 240)
        return text;
    // The cut text is 241 characters long: 240 and the ellipsis.
    return text.left(240) + QChar(0x2026);
}

QString PosNetworkErrors::refusalOrFriendlyMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PosApiException &refusal) {
        // The server's words are returned uncut, without passing through the classification.
        return refusal.message();
    } catch (...) {
    }
    return friendlyMessage(error);
}

bool PosNetworkErrors::isTransient(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return PosOutageRules::isTransient(e);
    } catch (...) {
        // Something thrown that is not a std::exception has no text to judge, so it is not
        // retried.
        return false;
    }
}

bool PosNetworkErrors::isRetryableRead(const std::exception_ptr &error)
{
    if (!error)
        return false;
    if (isTransient(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Compared with timeout alone: a failure that is offline for the error view but not
        // transient is not read again.
        return PosOutageRules::forErrorView(e) == PosOutageRules::Outage::timeout;
    } catch (...) {
        return false;
    }
}
