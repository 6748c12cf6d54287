/*
 * Asks the server for a newer version with one unauthenticated GET and turns whatever comes back
 * into an AppUpdateStatus. check() first reads the installed version, which goes into the query,
 * then awaits the client and parses the body. The address filter stands apart: it needs no client
 * and sends nothing.
 */
#include "services/updates/app_update_check.h"

#include "services/api/pos_api_path.h"

#include <QCoreApplication>

AppUpdateCheck::AppUpdateCheck(std::shared_ptr<PosApiClient> client, VersionSource installedVersion)
    : m_client(std::move(client))
    , m_installedVersion(std::move(installedVersion))
{
}

QString AppUpdateCheck::installedVersion() const
{
    QString version;
    try {
        version = m_installedVersion ? m_installedVersion() : QCoreApplication::applicationVersion();
    } catch (...) {
        version.clear();
    }
    version = version.trimmed();
    return version.isEmpty() ? fallbackVersion : version;
}

QCoro::Task<AppUpdateStatus> AppUpdateCheck::check()
{
    // A copy held in the coroutine's frame keeps the client alive while the request is suspended,
    // even if this object goes first. After the co_await no member is read.
    auto client = m_client;
    const QString version = installedVersion();
    const PosApiPath::Query query{{QStringLiteral("product"), QStringLiteral("pos")},
                                  {QStringLiteral("platform"), QStringLiteral("windows")},
                                  {QStringLiteral("current_version"), version}};
    PosApiRequest request;
    request.method = PosHttpMethod::Get;
    request.path = PosApiPath::withQuery(QStringLiteral("/api/v1/app-updates/check"), query);
    request.authenticate = false;
    request.retryTransient = false;
    try {
        const PosApiAnswer answer = co_await client->send(request);
        // A page that is not JSON (a captive portal, say) says nothing about updates.
        if (answer.notJson || !answer.body.is_object())
            co_return AppUpdateStatus::noUpdate();
        co_return AppUpdateStatus::fromJson(answer.body);
    } catch (...) {
    }
    // A failed send and a body that fromJson refuses by throwing both end here.
    co_return AppUpdateStatus::noUpdate();
}

std::optional<QUrl> AppUpdateCheck::openableDownloadUrl(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    const QString text = address->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return url;
}
