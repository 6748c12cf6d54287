#pragma once

#include "core/api_json.h"
#include "core/json.h"
#include "core/pos_token_storage.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

struct PosGetOptions
{
    bool authenticate = true;
    std::optional<QString> lang;
    bool retryTransient = true;
};

struct PosPostOptions
{
    bool authenticate = true;
    bool ignoreUnauthorized = false;
    // Sending it twice leaves the server as sending it once: it sets a value (a discount, a flag),
    // ends what it names (a release) or changes nothing. Such a POST is sent a second time when
    // the first went out and got no answer; any other is not (PosApiRequest::repeatSafe).
    bool setsValue = false;

    // Signed in, and setting a value.
    static PosPostOptions valueSet() { return {true, false, true}; }
};

// A 2xx answer. `notJson` marks a body folded into {"message": …} because the server sent
// something other than a JSON object (a captive portal page, say).
struct PosApiAnswer
{
    Json body;
    int status = 0;
    bool notJson = false;
};

// Limits of one external download; the defaults are the client's own.
struct PosExternalOptions
{
    // Bytes; a larger answer (or one that announces it) is abandoned with std::length_error.
    qint64 sizeLimit = 8 * 1024 * 1024;
    // The limit of one attempt; the client's attempt limit when none.
    std::optional<std::chrono::milliseconds> timeout;
    bool retryTransient = true;
    // Follow redirects within the address's own origin only.
    bool sameOriginRedirects = false;
};

// The unprocessed answer of an external download.
struct PosRawResponse
{
    int status = 0;
    QByteArray body;
};

enum class PosHttpMethod { Get, Post, Patch, Put, Delete };

struct PosApiRequest
{
    PosHttpMethod method = PosHttpMethod::Get;
    QString path;
    std::optional<Json> body;
    bool authenticate = true;
    bool ignoreUnauthorized = false;
    bool retryTransient = true;
    std::optional<QString> lang;
    // Whether the request may go a second time after the first went out whole and got no answer
    // (a time-out, a reset, a server that froze after taking it). A repeat must leave the server
    // as one send does: a read, a value set (PUT, PATCH), a thing removed (DELETE), or a POST that
    // says so (it sets a value, or carries an id the server knows a repeat by). Unset: by the method.
    std::optional<bool> repeatSafe;
};

// GET, PUT, PATCH and DELETE unless the request says otherwise; a POST only when it says so.
bool posRequestRepeatSafe(const PosApiRequest &request);

// What the server holds after a change that went out whole and got no answer.
enum class PosChangeOutcome {
    applied,    // the server holds the change: the state read stands for its answer
    notApplied, // the server plainly does not hold it: it may be sent (again)
    undecided,  // it cannot be told (another change came in between, say): never sent blind
};

// How sendChange decides about such a change from the table read back.
struct PosChangeCheck
{
    // Judges the state read back against `basis`; without one nothing is judged and the failure
    // goes on as it came.
    std::function<PosChangeOutcome(const Json &basis, const Json &readBack)> judge;
    // The state read back as the answer of the change it stands for; unchanged when not set.
    std::function<Json(Json readBack)> answerOf;
    // What the table held before the change (opaque here), carried by the failure of a change left
    // undecided, so that its next send is judged against the same.
    Json basis;
    // Set when nothing is known here of what the table holds: the table is read before the change
    // is sent, and the basis made from that read; none when what was read is not the table, and
    // then the change does not go out (PosTableUnreadException), as when the read fails.
    std::function<std::optional<Json>(const Json &readBack)> basisFromRead;
    // Keeps the basis made from that read with the change before it goes out (a sender that ends
    // while it waits for the answer leaves it to be judged); when that fails, the change does not
    // go out (PosNetworkException::notTaken()).
    std::function<QCoro::Task<void>(Json basis)> keepBasis;
    // The change went out before and got no answer: the state is judged before it is sent again.
    bool judgeFirst = false;
    // Awaited right before the change itself goes out, each time (none: it goes at once): a sender
    // that keeps one change on the wire waits its turn here; the turn is given back when that send
    // has ended. A failure is the change not sent.
    std::function<QCoro::Task<std::shared_ptr<void>>()> turn;
    // A change judged applied stands only when a second read (another table the change reaches,
    // say) confirms it; unconfirmed, or without `confirmRead`, it is undecided.
    std::function<bool(const Json &confirmState)> confirms;
    std::optional<PosApiRequest> confirmRead;
    // The answer a change stands for, with what the second read holds (the target table's order
    // of a transfer, whose copy is then kept too). Also read for a change applied whose answer's
    // body was lost.
    std::function<Json(Json answer, const Json &confirmState)> confirmedAnswerOf;
};

// The decision about one change that went out whole and got no answer, each time its table has
// been read back. Both roads of such a change (sendChange, and the flows' changes sent straight
// through a use case) decide here.
class PosChangeJudgement
{
public:
    explicit PosChangeJudgement(PosChangeCheck check);
    // The state read back (none: it could not be read). True: the server plainly does not hold the
    // change, and it is to be sent (once in all). False: applied, the state is its answer.
    // Otherwise throws PosNetworkException: outcomeUnknown() with the basis and the state (as
    // answerOf gives it) when it cannot be told, notTaken() when it was not taken a second time.
    bool sendAgain(const std::optional<Json> &state);
    // Whether a change sendAgain found applied needs the check's second read, and that read's
    // verdict (none: it could not be read). Unconfirmed: throws as an undecided change does, with
    // `state`.
    bool needsConfirmation() const { return bool(m_check.confirms); }
    void confirm(const Json &state, const std::optional<Json> &confirmState) const;
    const PosChangeCheck &check() const { return m_check; }
    // The basis read from the server before the first send (PosChangeCheck::basisFromRead).
    void setBasis(Json basis) { m_check.basis = std::move(basis); }

private:
    PosChangeCheck m_check;
    bool m_sentAgain = false;
};

// The one road to the central server: builds the address and headers, sends with a limit per
// attempt and at most one repetition, decodes every answer to a JSON object or a PosApiException,
// and runs the unauthorized callback once when the server rejects the session.
// Held by shared_ptr; a request in flight keeps its client alive.
class PosApiClient : public std::enable_shared_from_this<PosApiClient>
{
public:
    using UnauthorizedCallback = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds defaultAttemptTimeout{10000};
    // An attempt's limit that fires this much later than due found the process not running at
    // the time (stopped, starved): the network is given answerGrace to read what reached the
    // socket meanwhile before the attempt counts as unanswered.
    static constexpr qint64 lateLimitMs = 20;
    static constexpr std::chrono::milliseconds answerGrace{1000};
    static constexpr qint64 externalAnswerLimit = PosExternalOptions{}.sizeLimit;
    // Far above the largest menu; a larger answer fails the request (PosAnswerTooLargeException)
    // before it is read whole, and is not sent again.
    static constexpr qint64 answerLimit = 32 * 1024 * 1024;

    // Without a base, the vendor's default origin. Either way it is normalised and resolved.
    static std::shared_ptr<PosApiClient> create(std::optional<QString> base = std::nullopt);
    ~PosApiClient();

    QString origin() const { return m_origin; }

    QCoro::Task<Json> get(QString path, PosGetOptions options = {});
    QCoro::Task<Json> post(QString path, Json body, PosPostOptions options = {});
    QCoro::Task<Json> patch(QString path, Json body);
    QCoro::Task<Json> put(QString path, Json body);
    QCoro::Task<void> del(QString path);
    // Like the operations above, with the full answer (status, folded-body mark). An answer whose
    // status and headers came but whose body did not is never sent again: a refusal is thrown as
    // PosApiException with that status and an empty body, a 2xx as the unfinished answer's
    // PosNetworkException (appliedWithoutBody() for a change). The HTTP stack never sends a request
    // a second time by itself: whether it goes again is decided here.
    QCoro::Task<PosApiAnswer> send(PosApiRequest request);
    // Sends a change to the server's state. When the server took it but the body of its answer
    // never came, the answer to `readBack` (a read of that state) stands in for it; when that read
    // fails too, the change's own failure is thrown (appliedWithoutBody()).
    // A change that is not repeat-safe and went out whole without an answer is never sent again
    // blind: with a `check`, the state read back is judged. Applied: that state is the answer.
    // Plainly not applied: sent once more (once in all), and when that too goes unanswered and is
    // plainly not applied, PosNetworkException::notTaken() is thrown. Undecided, or not readable:
    // PosNetworkException::outcomeUnknown(), with the check's basis and the state when it was read
    // (as check.answerOf gives it). A change whose basis is read first does not go out when that
    // read fails (readBasis).
    QCoro::Task<PosApiAnswer> sendChange(PosApiRequest change, PosApiRequest readBack, PosChangeCheck check = {});

    // An absolute http(s) address; no headers of ours, no "lang", size-capped. Any status is returned.
    QCoro::Task<PosRawResponse> getExternal(QUrl address, PosExternalOptions options = {});

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> saveToken(std::optional<QString> token);
    QCoro::Task<void> clearSession();
    bool hasToken() const { return m_tokens.hasToken(); }

    void setTableSessionToken(const std::optional<QString> &token);
    std::optional<QString> tableSessionToken() const { return m_tableSession; }

    void setUnauthorizedCallback(UnauthorizedCallback callback);

    // What a client on another thread needs to send as this one does now. `live` turns false as
    // soon as this client's token or table session changes: such a copy must send nothing more.
    struct ThreadCopy
    {
        QString origin;
        std::optional<QString> token;
        std::optional<QString> tableSession;
        std::chrono::milliseconds attemptTimeout = defaultAttemptTimeout;
        std::shared_ptr<const std::atomic_bool> live;
    };
    QCoro::Task<ThreadCopy> threadCopy();
    // A client over `network`, a manager of the calling thread, that sends with the copy's token
    // and table session. It has no unauthorized callback: a 401 it meets is reported to the
    // original client through rejectSession() on that client's thread.
    static std::shared_ptr<PosApiClient> fromThreadCopy(const ThreadCopy &copy, QNetworkAccessManager &network);
    // The server refused this client's session on a request a copy sent: the unauthorized
    // handling that send() runs itself (once at a time).
    QCoro::Task<void> rejectSession();

    QUrl uri(const QString &path, const std::optional<QString> &lang = std::nullopt) const;
    PosHeaderList headers(const std::optional<QString> &token, bool json = false) const;

    // The limit of one attempt; tests shorten it.
    void setAttemptTimeout(std::chrono::milliseconds timeout) { m_attemptTimeout = timeout; }
    std::chrono::milliseconds attemptTimeout() const { return m_attemptTimeout; }

    // The process-wide request language ("ar", "ku", "fa", "en", "tr").
    static void setUiLang(const QString &code);
    static QString uiLang();

    // Told (on the thread of the request) whenever a request of any client of the process got a
    // 2xx answer from the server: the server answers again. One listener per process.
    static void setAnswerListener(std::function<void()> listener);

    // How many changes (requests other than a GET) of any client of the process have ended so far,
    // answered or not. A read sent before the count last grew may not show the latest of them.
    static quint64 changesEnded();

    // The client of the most recently built facade.
    static void setLastBuilt(const std::shared_ptr<PosApiClient> &client);
    static std::shared_ptr<PosApiClient> lastBuilt();

    static const QByteArray userAgent;

private:
    explicit PosApiClient(QString origin, QNetworkAccessManager *borrowedNetwork = nullptr);
    // Copies made before a change of token or table session send nothing more.
    void endThreadCopies();

    struct RawReply
    {
        int status = 0;
        QByteArray body;
        // Where a redirect points (its Location), resolved against the address it was sent to.
        QUrl redirectTo;
    };
    QCoro::Task<RawReply> transmit(QNetworkRequest request, PosHttpMethod method, QByteArray payload,
                                   qint64 sizeLimit, std::chrono::milliseconds timeout);
    QCoro::Task<void> handleUnauthorized();
    // The state read back, or none when it could not be read as the server's JSON.
    QCoro::Task<std::optional<PosApiAnswer>> readState(PosApiRequest readBack);
    // The basis of a change read from its table before it goes out (check.basisFromRead). Throws
    // PosTableUnreadException when the read is anything but the table, PosNetworkException (of a
    // change not sent) when the server cannot be reached at all, and a 401 as it came.
    QCoro::Task<Json> readBasis(PosApiRequest readBack, const PosChangeCheck &check);

    QString m_origin;
    PosTokenStorage m_tokens;
    std::unique_ptr<QNetworkAccessManager> m_ownNam;
    QNetworkAccessManager *m_nam = nullptr;
    std::optional<QString> m_tableSession;
    // A copy's token, sent instead of the stored one.
    bool m_tokenFixed = false;
    std::optional<QString> m_fixedToken;
    std::shared_ptr<std::atomic_bool> m_copiesLive = std::make_shared<std::atomic_bool>(true);
    UnauthorizedCallback m_onUnauthorized;
    bool m_unauthorizedInFlight = false;
    std::chrono::milliseconds m_attemptTimeout = defaultAttemptTimeout;
};
