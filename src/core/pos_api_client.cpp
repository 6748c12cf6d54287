#include "core/pos_api_client.h"

#include "core/api_json.h"
#include "core/pos_api_exception.h"
#include "core/pos_api_settings.h"
#include "core/pos_format_exception.h"
#include "core/pos_json_type_error.h"
#include "core/pos_network_exception.h"
#include "core/pos_send_once_body.h"
#include "core/pos_table_unread_exception.h"
#include "core/pos_uuid.h"
#include "platform/pos_blocking_call.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace {

QMutex g_staticsMutex;
QString g_uiLang = QStringLiteral("ar");
std::weak_ptr<PosApiClient> g_lastBuilt;
std::function<void()> g_answerListener;
std::atomic<quint64> g_changesEnded{0};

// Counts a change as ended when its send ends, however it ends (answered, refused, failed,
// abandoned with its frame).
struct ChangeEnd
{
    bool change = false;
    ~ChangeEnd()
    {
        if (change)
            g_changesEnded.fetch_add(1);
    }
};

const QStringList kLanguages = {QStringLiteral("ar"), QStringLiteral("ku"), QStringLiteral("fa"),
                                QStringLiteral("en"), QStringLiteral("tr")};

QByteArray percentEncoded(const QString &s)
{
    return QUrl::toPercentEncoding(s);
}

bool isAnswerError(QNetworkReply::NetworkError e)
{
    // Errors Qt raises for an HTTP status; the answer itself arrived. A request Qt wanted to send
    // again got no answer of its own.
    if (e == QNetworkReply::ContentReSendError)
        return false;
    return e == QNetworkReply::NoError || (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError)
        || e == QNetworkReply::ProtocolInvalidOperationError;
}

// Failures that come before a connection to the server was made: nothing of the request went out.
bool beforeAnyConnection(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

// Above this an answer is decoded on a worker thread: at about 25 ms per MiB, larger answers
// would hold the UI thread for more than a frame.
constexpr qsizetype kDecodeOffThreadBytes = 128 * 1024;

struct DecodedAnswer
{
    Json body;
    bool notJson = false;
};

DecodedAnswer decodeAnswer(const QByteArray &raw, int status)
{
    DecodedAnswer d;
    d.body = posJsonDecodeMap(QString::fromUtf8(raw), status, &d.notJson);
    return d;
}

// The state read back as the answer of the change it stands for.
PosApiAnswer changeAnswerOf(const PosChangeCheck &check, PosApiAnswer state)
{
    if (check.answerOf)
        state.body = check.answerOf(std::move(state.body));
    return state;
}

// A redirect that keeps the method and body (307, 308), within the origin of the address the
// request was sent to: that address did not take it, so it may go once to the new one.
bool followableRedirect(const QUrl &sentTo, int status, const QUrl &target)
{
    return (status == 307 || status == 308) && target.isValid()
        && target.scheme().compare(sentTo.scheme(), Qt::CaseInsensitive) == 0
        && target.host().compare(sentTo.host(), Qt::CaseInsensitive) == 0 && target.port() == sentTo.port();
}

struct DeleteLater
{
    void operator()(QObject *o) const { o->deleteLater(); }
};

} // namespace

bool posRequestRepeatSafe(const PosApiRequest &request)
{
    return request.repeatSafe.value_or(request.method != PosHttpMethod::Post);
}

const QByteArray PosApiClient::userAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/121.0.0.0 Safari/537.36 VelmoraPOS/1.0");

std::shared_ptr<PosApiClient> PosApiClient::create(std::optional<QString> base)
{
    const QString origin = resolveApiBase(base ? *base : defaultApiOrigin());
    return std::shared_ptr<PosApiClient>(new PosApiClient(origin));
}

PosApiClient::PosApiClient(QString origin, QNetworkAccessManager *borrowedNetwork)
    : m_origin(std::move(origin))
    , m_ownNam(borrowedNetwork ? nullptr : std::make_unique<QNetworkAccessManager>())
    , m_nam(borrowedNetwork ? borrowedNetwork : m_ownNam.get())
{
    // The bearer token must never follow a redirect to another host or down to plain HTTP.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

PosApiClient::~PosApiClient() = default;

void PosApiClient::setUiLang(const QString &code)
{
    const QString c = code.trimmed().toLower();
    if (!kLanguages.contains(c))
        return;
    QMutexLocker lock(&g_staticsMutex);
    g_uiLang = c;
}

QString PosApiClient::uiLang()
{
    QMutexLocker lock(&g_staticsMutex);
    return g_uiLang;
}

void PosApiClient::setLastBuilt(const std::shared_ptr<PosApiClient> &client)
{
    QMutexLocker lock(&g_staticsMutex);
    g_lastBuilt = client;
}

void PosApiClient::setAnswerListener(std::function<void()> listener)
{
    QMutexLocker lock(&g_staticsMutex);
    g_answerListener = std::move(listener);
}

std::shared_ptr<PosApiClient> PosApiClient::lastBuilt()
{
    QMutexLocker lock(&g_staticsMutex);
    return g_lastBuilt.lock();
}

QUrl PosApiClient::uri(const QString &path, const std::optional<QString> &lang) const
{
    QUrl url(m_origin + path);
    QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);

    std::optional<QString> chosen = lang;
    if (!chosen) {
        for (const auto &[k, v] : items)
            if (k == QLatin1String("lang")) {
                chosen = v;
                break;
            }
    }
    if (!chosen)
        chosen = uiLang();

    bool placed = false;
    for (auto &item : items) {
        if (item.first == QLatin1String("lang")) {
            if (!placed)
                item.second = *chosen;
            placed = true;
        }
    }
    if (!placed)
        items.append({QStringLiteral("lang"), *chosen});

    QByteArray query;
    bool seenLang = false;
    for (const auto &[k, v] : items) {
        if (k == QLatin1String("lang")) {
            if (seenLang)
                continue;
            seenLang = true;
        }
        if (!query.isEmpty())
            query.append('&');
        query.append(percentEncoded(k)).append('=').append(percentEncoded(v));
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

PosHeaderList PosApiClient::headers(const std::optional<QString> &token, bool json) const
{
    PosHeaderList h = apiJsonHeaders(json);
    h.append({QByteArrayLiteral("User-Agent"), userAgent});
    h.append({QByteArrayLiteral("X-Correlation-Id"), generatePosUuid().toLatin1()});
    if (token && !token->isEmpty())
        h.append({QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8()});
    if (m_tableSession)
        h.append({QByteArrayLiteral("X-Pos-Table-Session"), m_tableSession->toUtf8()});
    return h;
}

void PosApiClient::setTableSessionToken(const std::optional<QString> &token)
{
    std::optional<QString> session;
    if (token && !token->trimmed().isEmpty())
        session = token->trimmed();
    if (session != m_tableSession)
        endThreadCopies();
    m_tableSession = std::move(session);
}

void PosApiClient::endThreadCopies()
{
    m_copiesLive->store(false);
    m_copiesLive = std::make_shared<std::atomic_bool>(true);
}

QCoro::Task<PosApiClient::ThreadCopy> PosApiClient::threadCopy()
{
    auto self = shared_from_this();
    ThreadCopy copy;
    copy.live = m_copiesLive;
    copy.token = co_await getToken();
    // The token read may have been replaced while it was read.
    if (copy.live != m_copiesLive)
        copy.live = std::make_shared<const std::atomic_bool>(false);
    copy.origin = m_origin;
    copy.tableSession = m_tableSession;
    copy.attemptTimeout = m_attemptTimeout;
    co_return copy;
}

std::shared_ptr<PosApiClient> PosApiClient::fromThreadCopy(const ThreadCopy &copy, QNetworkAccessManager &network)
{
    std::shared_ptr<PosApiClient> client(new PosApiClient(copy.origin, &network));
    client->m_tokenFixed = true;
    client->m_fixedToken = copy.token;
    client->m_tableSession = copy.tableSession;
    client->m_attemptTimeout = copy.attemptTimeout;
    return client;
}

QCoro::Task<void> PosApiClient::rejectSession()
{
    auto self = shared_from_this();
    co_await handleUnauthorized();
}

void PosApiClient::setUnauthorizedCallback(UnauthorizedCallback callback)
{
    m_onUnauthorized = std::move(callback);
}

QCoro::Task<std::optional<QString>> PosApiClient::getToken()
{
    auto self = shared_from_this();
    co_return co_await m_tokens.getToken();
}

QCoro::Task<void> PosApiClient::saveToken(std::optional<QString> token)
{
    auto self = shared_from_this();
    endThreadCopies();
    co_await m_tokens.saveToken(std::move(token));
}

QCoro::Task<void> PosApiClient::clearSession()
{
    auto self = shared_from_this();
    endThreadCopies();
    co_await m_tokens.saveToken(std::nullopt);
    m_tableSession.reset();
}

QCoro::Task<Json> PosApiClient::get(QString path, PosGetOptions options)
{
    PosApiRequest r;
    r.method = PosHttpMethod::Get;
    r.path = std::move(path);
    r.authenticate = options.authenticate;
    r.lang = options.lang;
    r.retryTransient = options.retryTransient;
    co_return (co_await send(std::move(r))).body;
}

QCoro::Task<Json> PosApiClient::post(QString path, Json body, PosPostOptions options)
{
    PosApiRequest r;
    r.method = PosHttpMethod::Post;
    r.path = std::move(path);
    r.body = std::move(body);
    r.authenticate = options.authenticate;
    r.ignoreUnauthorized = options.ignoreUnauthorized;
    if (options.setsValue)
        r.repeatSafe = true;
    co_return (co_await send(std::move(r))).body;
}

QCoro::Task<Json> PosApiClient::patch(QString path, Json body)
{
    PosApiRequest r;
    r.method = PosHttpMethod::Patch;
    r.path = std::move(path);
    r.body = std::move(body);
    co_return (co_await send(std::move(r))).body;
}

QCoro::Task<Json> PosApiClient::put(QString path, Json body)
{
    PosApiRequest r;
    r.method = PosHttpMethod::Put;
    r.path = std::move(path);
    r.body = std::move(body);
    co_return (co_await send(std::move(r))).body;
}

QCoro::Task<void> PosApiClient::del(QString path)
{
    PosApiRequest r;
    r.method = PosHttpMethod::Delete;
    r.path = std::move(path);
    co_await send(std::move(r));
}

quint64 PosApiClient::changesEnded()
{
    return g_changesEnded.load();
}

QCoro::Task<PosApiAnswer> PosApiClient::send(PosApiRequest request)
{
    auto self = shared_from_this();
    const ChangeEnd changeEnd{request.method != PosHttpMethod::Get};

    std::optional<QString> token;
    if (request.authenticate && m_tokenFixed)
        token = m_fixedToken;
    else if (request.authenticate)
        token = co_await m_tokens.getToken();
    const bool tokenSent = token.has_value() && !token->isEmpty();
    const int attempts = (request.method == PosHttpMethod::Get && !request.retryTransient) ? 1 : 2;
    const QByteArray payload = request.body ? QByteArray::fromStdString(request.body->dump()) : QByteArray();

    // A change is never redirected by Qt (it would send it empty, or as a GET), and Qt cannot
    // follow a 307 or 308 with a body it may not read twice: one to the same origin is followed
    // here, once, with the whole body.
    std::optional<QUrl> redirectedTo;
    // The previous attempt went out whole and got no answer.
    bool repeat = false;
    for (int attempt = 1;; ++attempt) {
        // Built anew per attempt: a new correlation id, and a table session set meanwhile.
        QNetworkRequest req(redirectedTo ? *redirectedTo : uri(request.path, request.lang));
        for (const auto &[name, value] : headers(token, request.body.has_value()))
            req.setRawHeader(name, value);

        RawReply raw;
        std::optional<PosApiException> refusedUnread;
        try {
            raw = co_await transmit(req, request.method, payload, answerLimit, m_attemptTimeout);
        } catch (const PosNetworkException &e) {
            // A refusal whose body never came is still the server's refusal: its status is known.
            const int status = e.answerStatus();
            if (e.answerBegun() && (status < 200 || status > 299))
                refusedUnread.emplace(status, Json::object(), !e.answerIsJson());
            else if (!e.isRepeatable() || attempt >= attempts)
                throw;
            // It went out whole and nothing came back: the server may have taken it. Only a
            // request whose repeat leaves the server as one send does goes again.
            else if (e.sentWithoutAnswer() && !posRequestRepeatSafe(request))
                throw;
            else {
                repeat = e.sentWithoutAnswer();
                continue;
            }
        } catch (const std::length_error &) {
            throw PosAnswerTooLargeException(answerLimit);
        }
        if (refusedUnread) {
            refusedUnread->setAnswersRepeat(repeat);
            if (refusedUnread->statusCode() == 401 && tokenSent && !request.ignoreUnauthorized)
                co_await handleUnauthorized();
            throw *refusedUnread;
        }

        if (!redirectedTo && followableRedirect(req.url(), raw.status, raw.redirectTo)) {
            redirectedTo = raw.redirectTo;
            --attempt;
            continue;
        }
        DecodedAnswer decoded;
        if (raw.body.size() > kDecodeOffThreadBytes) {
            const QByteArray text = std::move(raw.body);
            const int status = raw.status;
            // Made before the await: GCC 12 mishandles temporaries inside a co_await.
            QCoro::Task<DecodedAnswer> decoding = PosBlockingCall::run<DecodedAnswer>(
                QThreadPool::globalInstance(), [text, status] { return decodeAnswer(text, status); });
            decoded = co_await std::move(decoding);
        } else {
            decoded = decodeAnswer(raw.body, raw.status);
        }
        Json body = std::move(decoded.body);
        const bool notJson = decoded.notJson;
        if (raw.status >= 200 && raw.status <= 299) {
            if (!notJson) {
                std::function<void()> listener;
                {
                    QMutexLocker lock(&g_staticsMutex);
                    listener = g_answerListener;
                }
                if (listener)
                    listener();
            }
            co_return PosApiAnswer{std::move(body), raw.status, notJson};
        }

        PosApiException refused(raw.status, std::move(body), notJson);
        refused.setAnswersRepeat(repeat);
        if (raw.status == 401 && tokenSent && !request.ignoreUnauthorized)
            co_await handleUnauthorized();
        throw refused;
    }
}

QCoro::Task<std::optional<PosApiAnswer>> PosApiClient::readState(PosApiRequest readBack)
{
    auto self = shared_from_this();
    std::optional<PosApiAnswer> state;
    try {
        state = co_await send(std::move(readBack));
    } catch (...) {
    }
    if (state && state->notJson)
        state.reset();
    co_return state;
}

QCoro::Task<Json> PosApiClient::readBasis(PosApiRequest readBack, const PosChangeCheck &check)
{
    auto self = shared_from_this();
    // Only the table itself is a basis. Anything else and the change does not go out now (it
    // waits as one that could not be sent): its answer, lost on the way, could never be judged.
    PosApiAnswer before;
    try {
        before = co_await send(std::move(readBack));
    } catch (const PosNetworkException &e) {
        if (e.connectionNotMade())
            throw e.ofChange(false);
        throw PosTableUnreadException(e.what(), e.answerBegun());
    } catch (const PosApiException &e) {
        if (e.statusCode() == 401)
            throw;
        throw PosTableUnreadException(e.what(), true);
    } catch (const std::exception &e) {
        throw PosTableUnreadException(e.what(), true);
    }
    std::optional<Json> basis;
    try {
        if (!before.notJson)
            basis = check.basisFromRead(before.body);
    } catch (const PosJsonTypeError &) {
        // An order that does not read is not the table either.
    }
    if (!basis)
        throw PosTableUnreadException("answered " + std::to_string(before.status) + " with something that is not the table", true);
    co_return std::move(*basis);
}

PosChangeJudgement::PosChangeJudgement(PosChangeCheck check)
    : m_check(std::move(check))
{
}

bool PosChangeJudgement::sendAgain(const std::optional<Json> &state)
{
    if (!state || !m_check.judge)
        throw PosNetworkException::unknownOutcome(m_check.basis, std::nullopt);
    PosChangeOutcome outcome = PosChangeOutcome::undecided;
    try {
        outcome = m_check.judge(m_check.basis, *state);
    } catch (const PosJsonTypeError &) {
        // A state that does not read tells nothing.
    }
    switch (outcome) {
    case PosChangeOutcome::applied:
        return false;
    case PosChangeOutcome::notApplied:
        if (m_sentAgain)
            throw PosNetworkException::notTaken();
        m_sentAgain = true;
        return true;
    case PosChangeOutcome::undecided:
        break;
    }
    throw PosNetworkException::unknownOutcome(m_check.basis, m_check.answerOf ? m_check.answerOf(*state) : *state);
}

void PosChangeJudgement::confirm(const Json &state, const std::optional<Json> &confirmState) const
{
    bool confirmed = false;
    try {
        confirmed = confirmState && m_check.confirms && m_check.confirms(*confirmState);
    } catch (const PosJsonTypeError &) {
    }
    if (!confirmed)
        throw PosNetworkException::unknownOutcome(m_check.basis, m_check.answerOf ? m_check.answerOf(state) : state);
}

QCoro::Task<PosApiAnswer> PosApiClient::sendChange(PosApiRequest change, PosApiRequest readBack, PosChangeCheck check)
{
    auto self = shared_from_this();
    const bool judged = bool(check.judge) && !posRequestRepeatSafe(change);
    bool judgeNow = judged && check.judgeFirst;
    PosChangeJudgement judgement(check);
    if (judged && !judgeNow && check.basisFromRead) {
        // Nothing is known here of what the table holds: it is read first, so that a send without
        // an answer can be judged.
        judgement.setBasis(co_await readBasis(readBack, check));
        if (check.keepBasis) {
            bool kept = false;
            try {
                co_await check.keepBasis(judgement.check().basis);
                kept = true;
            } catch (const std::exception &e) {
                qWarning().noquote() << QStringLiteral("PosApiClient: the basis of a change was not kept, it waits: %1").arg(QString::fromUtf8(e.what()));
            }
            if (!kept)
                throw PosNetworkException::notTaken();
        }
    }
    for (;;) {
        if (!judgeNow) {
            std::optional<PosNetworkException> unread;
            try {
                std::shared_ptr<void> turn;
                if (check.turn)
                    turn = co_await check.turn();
                co_return co_await send(change);
            } catch (const PosNetworkException &e) {
                if (!e.appliedWithoutBody() && !(judged && e.sentWithoutAnswer()))
                    throw;
                unread = e;
            }
            if (unread->appliedWithoutBody()) {
                // The server took the change; what it holds now stands in for the answer that was lost.
                std::optional<PosApiAnswer> state = co_await readState(readBack);
                if (!state)
                    throw *unread;
                PosApiAnswer answer = changeAnswerOf(check, std::move(*state));
                if (check.confirmRead && check.confirmedAnswerOf) {
                    std::optional<PosApiAnswer> confirmState = co_await readState(*check.confirmRead);
                    if (confirmState)
                        answer.body = check.confirmedAnswerOf(std::move(answer.body), confirmState->body);
                }
                co_return answer;
            }
        }
        judgeNow = false;
        // Went out whole, no answer: what the server holds now decides whether it took it.
        std::optional<PosApiAnswer> state = co_await readState(readBack);
        if (!judgement.sendAgain(state ? std::optional<Json>(state->body) : std::nullopt)) {
            std::optional<PosApiAnswer> confirmState;
            if (judgement.needsConfirmation()) {
                if (check.confirmRead)
                    confirmState = co_await readState(*check.confirmRead);
                judgement.confirm(state->body, confirmState ? std::optional<Json>(confirmState->body) : std::nullopt);
            }
            PosApiAnswer answer = changeAnswerOf(check, std::move(*state));
            if (confirmState && check.confirmedAnswerOf)
                answer.body = check.confirmedAnswerOf(std::move(answer.body), confirmState->body);
            co_return answer;
        }
    }
}

QCoro::Task<PosRawResponse> PosApiClient::getExternal(QUrl address, PosExternalOptions options)
{
    auto self = shared_from_this();
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || address.host().isEmpty())
        throw std::invalid_argument("Only http and https addresses can be downloaded");

    for (int attempt = 1;; ++attempt) {
        QNetworkRequest req(address);
        // Not our server: none of our headers, and any redirect that keeps https unless the caller
        // trusts only the address's own origin.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.sameOriginRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                                     : QNetworkRequest::NoLessSafeRedirectPolicy);
        try {
            RawReply raw = co_await transmit(req, PosHttpMethod::Get, {}, options.sizeLimit,
                                             options.timeout.value_or(m_attemptTimeout));
            co_return PosRawResponse{raw.status, std::move(raw.body)};
        } catch (const PosNetworkException &e) {
            if (!options.retryTransient || !e.isRepeatable() || attempt >= 2)
                throw;
        }
    }
}

QCoro::Task<PosApiClient::RawReply> PosApiClient::transmit(QNetworkRequest request, PosHttpMethod method,
                                                           QByteArray payload, qint64 sizeLimit,
                                                           std::chrono::milliseconds timeout)
{
    // Qt's HTTP layer sends a request again by itself when its connection drops before an answer
    // has begun (closed or reset, also after the server took it), reading its body anew. Every
    // request goes with a body that cannot be read twice (an empty one when it has none): Qt gives
    // up instead (ContentReSendError), and whether the request goes again is decided in send().
    auto *body = new PosSendOnceBody(payload);
    const bool change = method != PosHttpMethod::Get;
    if (change)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nullptr;
    switch (method) {
    case PosHttpMethod::Get:
        reply = m_nam->sendCustomRequest(request, QByteArrayLiteral("GET"), body);
        break;
    case PosHttpMethod::Post:
        reply = m_nam->post(request, body);
        break;
    case PosHttpMethod::Put:
        reply = m_nam->put(request, body);
        break;
    case PosHttpMethod::Patch:
        reply = m_nam->sendCustomRequest(request, QByteArrayLiteral("PATCH"), body);
        break;
    case PosHttpMethod::Delete:
        reply = m_nam->sendCustomRequest(request, QByteArrayLiteral("DELETE"), body);
        break;
    }
    body->setParent(reply);
    std::unique_ptr<QNetworkReply, DeleteLater> owned(reply);

    // The limit covers the whole attempt, not just silence on the line. It is decided on what has
    // arrived: an answer that has begun is read to its end (for one more limit), and an attempt
    // whose limit came while this process was not running (stopped, starved) first lets the
    // network read what reached the socket meanwhile. Only an attempt that got nothing back may
    // be sent again (a change only when it did not go out whole, or is safe to repeat: send()).
    // Qt tells nothing of an answer before its whole header block is in (nor of a 401 or 407
    // before its body): a status line alone counts as nothing back, but as a request gone out.
    enum class Ended { no, nothingCame, unfinished };
    Ended ended = Ended::no;
    bool tooLarge = false;
    bool answerBegun = false;
    bool extended = false;
    bool graced = false;
    QElapsedTimer clock;
    clock.start();
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the limit is a promise to the server and the user.
    limit.setTimerType(Qt::PreciseTimer);
    auto begun = [reply, &answerBegun] {
        return answerBegun || reply->bytesAvailable() > 0 || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    QObject::connect(&limit, &QTimer::timeout, reply, [&, reply] {
        if (reply->isFinished())
            return;
        if (begun()) {
            if (!extended) {
                extended = true;
                limit.start(timeout);
                return;
            }
            ended = Ended::unfinished;
        } else if (!graced && clock.elapsed() - qint64(timeout.count()) > lateLimitMs) {
            graced = true;
            limit.start(std::min(timeout, answerGrace));
            return;
        } else {
            ended = Ended::nothingCame;
        }
        reply->abort();
    });
    // Qt tells that the request went out whole (headers and body handed to the connection) before
    // anything of an answer: from then on the server may have taken it, also when the connection
    // drops before an answer.
    bool sentWhole = false;
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&sentWhole] { sentWhole = true; });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&sentWhole](qint64 sent, qint64 total) {
        if (total > 0 && sent >= total)
            sentWhole = true;
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&answerBegun] { answerBegun = true; });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, sizeLimit, &tooLarge, &answerBegun](qint64 received, qint64 total) {
        if (received > 0)
            answerBegun = true;
        if (sizeLimit > 0 && (received > sizeLimit || total > sizeLimit) && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    limit.start(timeout);

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    limit.stop();

    // Only a change's failure tells whether it went out: a read's changes nothing on the server.
    // Qt signals nothing of an empty body going out: a change without one counts as gone out
    // once a connection was made.
    const auto failure = [&](const PosNetworkException &e) {
        if (!change)
            return e;
        const bool bodyless = payload.isEmpty() && !(ended == Ended::no && beforeAnyConnection(reply->error()));
        return e.ofChange(sentWhole || bodyless);
    };
    if (ended == Ended::nothingCame)
        throw failure(PosNetworkException::timeout(int(timeout.count())));
    if (ended == Ended::unfinished) {
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        throw failure(PosNetworkException::unfinishedAnswer(int(2 * timeout.count()),
                                                            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                                            type.contains(QLatin1String("json"), Qt::CaseInsensitive)));
    }
    if (tooLarge)
        throw std::length_error("The download is larger than the allowed size");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 307 or 308 is answered whatever the policy: Qt then rewinds the body to follow it, which
    // this body refuses (ContentReSendError), and sends nothing more.
    const bool bodyKeepingRedirect = status.isValid() && (status.toInt() == 307 || status.toInt() == 308)
        && reply->error() == QNetworkReply::ContentReSendError;
    if (status.isValid() && (isAnswerError(reply->error()) || bodyKeepingRedirect)) {
        const QByteArray location = reply->rawHeader("Location");
        co_return RawReply{status.toInt(), reply->readAll(),
                           location.isEmpty() ? QUrl() : reply->url().resolved(QUrl::fromEncoded(location))};
    }
    throw failure(PosNetworkException::fromReplyError(reply->error()));
}

QCoro::Task<void> PosApiClient::handleUnauthorized()
{
    if (m_unauthorizedInFlight || !m_onUnauthorized)
        co_return;
    m_unauthorizedInFlight = true;
    try {
        co_await clearSession();
        UnauthorizedCallback callback = m_onUnauthorized;
        co_await callback();
    } catch (...) {
        m_unauthorizedInFlight = false;
        throw;
    }
    m_unauthorizedInFlight = false;
}
