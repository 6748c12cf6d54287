/*
 * Converts the update-check answer between JSON and a value object. Reading is tolerant: a missing
 * phase becomes "ok" and seconds of an unusable kind become none. Writing puts out the same seven
 * keys each time, with null for absent values.
 */
#include "models/app_update_status.h"

#include "core/pos_json_reader.h"

namespace {

// Goes by the JSON kind: 90 and "90" both give 90, while 1.5, true and null give none. A number
// sent as 90.0 gives none too, since JSON parsing keeps it as floating point and not as an
// integer.
std::optional<qint64> secondsOf(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return PosJson::wholeNumberValue(*value);
    if (value->is_string())
        return PosJson::parseInteger(QString::fromStdString(value->get<std::string>()));
    return std::nullopt; // a fraction or anything else
}

// An absent text becomes JSON null but an empty one stays "", so the two remain distinct in the
// output.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

AppUpdateStatus::AppUpdateStatus(bool updateAvailable, QString phase, std::optional<QString> latestVersion,
                                 std::optional<QString> downloadUrl, std::optional<QString> message,
                                 std::optional<qint64> secondsRemaining, std::optional<QString> forceAfterAt)
    : m_updateAvailable(updateAvailable)
    , m_phase(std::move(phase))
    , m_latestVersion(std::move(latestVersion))
    , m_downloadUrl(std::move(downloadUrl))
    , m_message(std::move(message))
    , m_secondsRemaining(secondsRemaining)
    , m_forceAfterAt(std::move(forceAfterAt))
{
}

AppUpdateStatus AppUpdateStatus::fromJson(const Json &answer)
{
    const PosJsonReader read = PosJsonReader::tolerant(answer);
    return AppUpdateStatus(read.isTrue("update_available"), read.text("phase", QStringLiteral("ok")),
                           read.text("latest_version"), read.text("download_url"), read.text("message"),
                           secondsOf(read.value("seconds_remaining")), read.text("force_after_at"));
}

Json AppUpdateStatus::toJson() const
{
    Json out = Json::object();
    out["update_available"] = m_updateAvailable;
    out["phase"] = m_phase.toStdString();
    out["latest_version"] = textOrNull(m_latestVersion);
    out["download_url"] = textOrNull(m_downloadUrl);
    out["message"] = textOrNull(m_message);
    out["seconds_remaining"] = m_secondsRemaining ? Json(*m_secondsRemaining) : Json(nullptr);
    out["force_after_at"] = textOrNull(m_forceAfterAt);
    return out;
}
