#include "util/app_error.h"

#include "core/pos_api_exception.h"
#include "core/pos_format_exception.h"
#include "core/pos_json_type_error.h"
#include "core/pos_network_exception.h"
#include "core/pos_storage_busy_exception.h"
#include "l10n/pos_locale_controller.h"
#include "util/pos_outage_rules.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int kMessageLimit = 320;

std::optional<QString> cutMessage(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() <= kMessageLimit)
        return t;
    return t.left(kMessageLimit) + QChar(0x2026);
}

QString withoutExceptionPrefix(QString text)
{
    const int at = text.indexOf(QStringLiteral("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

AppErrorKind kindFromStatus(int status)
{
    if (status == 401 || status == 403)
        return AppErrorKind::unauthorized;
    if (status == 404)
        return AppErrorKind::notFound;
    if (status >= 500)
        return AppErrorKind::server;
    if (status < 400)
        return AppErrorKind::unknown;
    return AppErrorKind::client;
}

AppErrorKind kindFromText(const std::exception &error, const QString &text, bool isFormat)
{
    switch (PosOutageRules::forErrorView(error)) {
    case PosOutageRules::Outage::offline:
        return AppErrorKind::offline;
    case PosOutageRules::Outage::timeout:
        return AppErrorKind::timeout;
    case PosOutageRules::Outage::none:
        break;
    }
    if (isFormat || text.contains(QLatin1String("FormatException")))
        return AppErrorKind::badResponse;
    if (PosOutageRules::textHasAny(text, {"401", "403"}))
        return AppErrorKind::unauthorized;
    if (text.contains(QLatin1String("404")))
        return AppErrorKind::notFound;
    if (PosOutageRules::textHasAny(text, {"500", "502", "503"}))
        return AppErrorKind::server;
    return AppErrorKind::unknown;
}

// Not the SQL driver's words: the cashier learns that nothing was kept and the action can be made
// again.
QString storageBusyText()
{
    return posL10n().t(QStringLiteral("error.storageBusy"));
}

// A server value no reader can take (a text for a number, an id beyond 64 bits) is an answer that
// cannot be read, as one that is no JSON.
bool isFormatError(const std::exception &error)
{
    return dynamic_cast<const PosFormatException *>(&error) || dynamic_cast<const PosJsonTypeError *>(&error)
        || dynamic_cast<const nlohmann::json::parse_error *>(&error)
        || dynamic_cast<const nlohmann::json::type_error *>(&error);
}

// A change that went out without an answer: not the client's words, and never "it failed". The
// cashier learns whether it is, or may be, on the server. A read's failure has none of these.
std::optional<QString> unansweredChangeText(const std::exception &error)
{
    const auto *net = dynamic_cast<const PosNetworkException *>(&error);
    if (!net)
        return std::nullopt;
    if (net->appliedWithoutBody())
        return posL10n().t(QStringLiteral("error.takenAnswerCut"));
    if (net->sentWithoutAnswer() || net->outcomeUnknown())
        return posL10n().t(QStringLiteral("error.mayNotHaveReached"));
    if (net->notTakenByServer())
        return posL10n().t(QStringLiteral("error.notTaken"));
    return std::nullopt;
}

// Any other request that got no answer (a read, a change that never went out), in the cashier's
// words: the server could not be reached, or did not answer in time.
std::optional<QString> noAnswerText(const std::exception &error)
{
    const auto *net = dynamic_cast<const PosNetworkException *>(&error);
    if (!net)
        return std::nullopt;
    return posL10n().t(net->kind() == PosNetworkException::Kind::Timeout ? QStringLiteral("error.timeoutBody")
                                                                         : QStringLiteral("error.offlineBody"));
}

} // namespace

QString posErrorText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const PosStorageBusyException &) {
        return storageBusyText();
    } catch (const std::exception &e) {
        // A reader's own words ("should be a number but is string") mean nothing to the cashier.
        if (isFormatError(e))
            return posL10n().t(QStringLiteral("error.badResponseBody"));
        if (const std::optional<QString> unanswered = unansweredChangeText(e))
            return *unanswered;
        if (const std::optional<QString> noAnswer = noAnswerText(e))
            return *noAnswer;
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

ClassifiedAppError classifyAppError(const std::exception_ptr &error)
{
    if (!error)
        return {AppErrorKind::unknown, std::nullopt};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return classifyAppError(e);
    } catch (...) {
        return {AppErrorKind::unknown, std::nullopt};
    }
}

ClassifiedAppError classifyAppError(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const PosApiException *>(&error))
        return {kindFromStatus(api->statusCode()), cutMessage(api->message())};
    if (dynamic_cast<const PosStorageBusyException *>(&error))
        return {AppErrorKind::unknown, storageBusyText()};

    const QString text = QString::fromUtf8(error.what());
    // A request without an answer has no message of its own: the kind's title and body say it in
    // the cashier's words, and the client's words are not for the cashier.
    const std::optional<QString> unanswered = unansweredChangeText(error);
    const bool noAnswer = dynamic_cast<const PosNetworkException *>(&error) != nullptr;
    const std::optional<QString> message = unanswered ? unanswered
        : noAnswer                                    ? std::nullopt
                                                      : cutMessage(withoutExceptionPrefix(text));
    // A server value no reader can take (a text for a number, an id beyond 64 bits) is an answer
    // that cannot be read, as one that is no JSON.
    return {kindFromText(error, text, isFormatError(error)), message};
}
