/*
 * Checks how an error held in a std::exception_ptr becomes a kind, a retry decision and words for
 * the user. Each _data slot fills a table, and the slot of the same name runs once per row and
 * passes the row's error to classifyAppError, PosNetworkErrors or posErrorText. The words depend
 * on the interface language, which is state shared by the slots. A slot that loads the locale
 * controller therefore sets Arabic and resets the controller at its end, because other slots
 * expect Arabic words without choosing a language.
 */
#include "core/pos_api_exception.h"
#include "core/pos_format_exception.h"
#include "core/pos_json_type_error.h"
#include "core/pos_network_exception.h"
#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "support/async_test.h"
#include "support/temp_preferences.h"
#include "support/test_registry.h"
#include "util/app_error.h"
#include "util/pos_network_errors.h"

#include <QtTest>

namespace {

// The exception is stored under the static type E, so pass the concrete type: an error handed over
// through a base reference would be sliced and classified as its base.
template<typename E>
std::exception_ptr errorOf(E e)
{
    return std::make_exception_ptr(std::move(e));
}

// A std::runtime_error brings only its text, so rows built here test what is recognised from the
// wording and not from a dedicated exception type.
std::exception_ptr textError(const QString &text)
{
    return errorOf(std::runtime_error(text.toStdString()));
}

// Starts from Qt's reply code, so these rows cover the mapping in fromReplyError as well as the
// classification after it.
std::exception_ptr netError(QNetworkReply::NetworkError e)
{
    return errorOf(PosNetworkException::fromReplyError(e));
}

} // namespace

// Test columns carry their values by metatype, which addColumn and QFETCH need for these two
// types. The macro specialises a Qt template, so it must stay at global scope, before the first
// use.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(AppErrorKind)

class TestAppError : public QObject
{
    Q_OBJECT

private slots:
    // Kind and transience are two separate answers, and neither follows from the other: "protocol"
    // is offline but not transient, while "text abort" is unknown but transient. A new row has to
    // state both.
    void kinds_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<AppErrorKind>("kind");
        QTest::addColumn<bool>("transient");
        using K = AppErrorKind;
        QTest::newRow("401") << errorOf(PosApiException(401, Json::object())) << K::unauthorized << false;
        QTest::newRow("403") << errorOf(PosApiException(403, Json::object())) << K::unauthorized << false;
        QTest::newRow("404") << errorOf(PosApiException(404, Json::object())) << K::notFound << false;
        // A 4xx status without a kind of its own falls to client; 401, 403 and 404 above are the
        // ones picked out.
        QTest::newRow("409") << errorOf(PosApiException(409, Json::object())) << K::client << false;
        // 302 is neither a 4xx nor a 5xx, so it stays unknown even though it arrives as a
        // PosApiException.
        QTest::newRow("302") << errorOf(PosApiException(302, Json::object())) << K::unknown << false;
        // The server did answer, so even a 503 does not count as transient.
        QTest::newRow("503") << errorOf(PosApiException(503, Json::object())) << K::server << false;
        QTest::newRow("refused") << netError(QNetworkReply::ConnectionRefusedError) << K::offline << true;
        QTest::newRow("host lookup") << netError(QNetworkReply::HostNotFoundError) << K::offline << true;
        QTest::newRow("closed") << netError(QNetworkReply::RemoteHostClosedError) << K::offline << true;
        // The client's own connect time-out is an outage, not our request limit.
        QTest::newRow("connection timed out") << netError(QNetworkReply::TimeoutError) << K::offline << true;
        QTest::newRow("unreachable") << netError(QNetworkReply::TemporaryNetworkFailureError) << K::offline << true;
        QTest::newRow("tls") << netError(QNetworkReply::SslHandshakeFailedError) << K::offline << true;
        QTest::newRow("protocol") << netError(QNetworkReply::ProtocolFailure) << K::offline << false;
        // Our own limit is a timeout and not transient, the reverse of the TimeoutError row above
        // on both counts.
        QTest::newRow("request limit") << errorOf(PosNetworkException::timeout(10000)) << K::timeout << false;
        QTest::newRow("text socket") << textError("SocketException: Broken pipe") << K::offline << true;
        // Unlike the typed handshake failure above, this alert text is offline without being
        // transient.
        QTest::newRow("text tls alert") << textError("TLSV1_ALERT_PROTOCOL_VERSION") << K::offline << false;
        QTest::newRow("text unreachable") << textError("Network is unreachable") << K::offline << true;
        QTest::newRow("text client lookup") << textError("ClientException: Failed host lookup: 'x'") << K::offline << true;
        QTest::newRow("text timed out") << textError("Operation timed out") << K::timeout << false;
        // With "Connection" in place of "Operation" the same "timed out" becomes transient, yet
        // the kind stays timeout and does not turn into offline as it does for the typed error.
        QTest::newRow("text connection timed out") << textError("Connection timed out") << K::timeout << true;
        QTest::newRow("text abort") << textError("Software caused connection abort") << K::unknown << true;
        QTest::newRow("format type") << errorOf(PosFormatException("bad number")) << K::badResponse << false;
        QTest::newRow("server value") << errorOf(PosJsonTypeError("qty", "a quantity a till can hold", "a number"))
                                      << K::badResponse << false;
        // The JSON library builds its parse errors only through create(), which takes an id, a
        // byte position, a text and the JSON value concerned, here none.
        QTest::newRow("json parse") << std::make_exception_ptr(Json::parse_error::create(101, 1, "x", nullptr))
                                    << K::badResponse << false;
        // No status field exists here: the digits inside the text are enough to give the kind.
        QTest::newRow("text 401") << textError("got 401 back") << K::unauthorized << false;
        QTest::newRow("text 404") << textError("route 404") << K::notFound << false;
        QTest::newRow("text 502") << textError("bad gateway 502") << K::server << false;
        QTest::newRow("plain") << textError("something else") << K::unknown << false;
        // An int does not derive from std::exception, so there is no what() to read; it must still
        // end as unknown and not escape the classifier.
        QTest::newRow("not std") << std::make_exception_ptr(42) << K::unknown << false;
    }

    void kinds()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(AppErrorKind, kind);
        QFETCH(bool, transient);
        QCOMPARE(classifyAppError(error).kind, kind);
        // Reading an exception_ptr does not use it up, so the same error can be given to both
        // functions.
        QCOMPARE(PosNetworkErrors::isTransient(error), transient);
    }

    // A read may be sent again after the client's own time-out as after a lost connection; a
    // server answer or a broken exchange is final.
    void retryableRead_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("retry");
        QTest::newRow("request limit") << errorOf(PosNetworkException::timeout(10000)) << true;
        // Not transient in kinds(), yet retryable here: isRetryableRead accepts time-outs on top
        // of the lost connections.
        QTest::newRow("text timed out") << textError("Operation timed out") << true;
        QTest::newRow("refused") << netError(QNetworkReply::ConnectionRefusedError) << true;
        QTest::newRow("protocol") << netError(QNetworkReply::ProtocolFailure) << false;
        QTest::newRow("500") << errorOf(PosApiException(500, Json::object())) << false;
        QTest::newRow("plain") << textError("something else") << false;
        // A null pointer holds no error and must not be rethrown, which would be undefined
        // behaviour; the answer is simply false.
        QTest::newRow("none") << std::exception_ptr() << false;
    }

    void retryableRead()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, retry);
        QCOMPARE(PosNetworkErrors::isRetryableRead(error), retry);
    }

    void messageCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // "<none>" for no message
        QTest::newRow("exact 320") << QString(320, QLatin1Char('a')) << QString(320, QLatin1Char('a'));
        // The limit is 320 characters before the ellipsis, so 400 become 320 plus one, 321 in all.
        // The row above shows that exactly 320 stay whole.
        QTest::newRow("400 cut") << QString(400, QLatin1Char('b')) << QString(320, QLatin1Char('b')) + QChar(0x2026);
        QTest::newRow("trimmed") << "  hello  " << "hello";
        // One "Exception: " is removed wherever it stands, not only at the start. Taking the first
        // leaves "State" + "Exception: x"; removing both would leave "Statex".
        QTest::newRow("prefix removed once") << "StateException: Exception: x" << "StateException: x";
        QTest::newRow("empty") << "" << "<none>";
        // Trimming leaves nothing, and nothing counts as no message, not as an empty one.
        QTest::newRow("blank") << "   " << "<none>";
    }

    void messageCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const ClassifiedAppError c = classifyAppError(textError(text));
        // The marker keeps an absent optional apart from an empty string, which a text column
        // could not show clearly.
        if (message == QLatin1String("<none>"))
            QVERIFY(!c.message.has_value());
        else
            QCOMPARE(c.message, message);
    }

    // The message field of a server answer obeys the same limit as plain exception text: 400
    // characters end as 320 plus the ellipsis, hence 321.
    void serverMessageIsCutToo()
    {
        const QString longText(400, QLatin1Char('m'));
        const auto c = classifyAppError(errorOf(PosApiException(422, Json{{"message", longText.toStdString()}})));
        QCOMPARE(c.kind, AppErrorKind::client);
        QCOMPARE(c.message->size(), 321);
    }

    void friendlyMessage()
    {
        // The expected words are read in Arabic while this slot sets no language itself, so it
        // depends on Arabic being in force.
        const QString connection = PosL10n(PosLocale::ar).t(QStringLiteral("login.connectionError"));
        // The key has no Arabic letters, so this fails if the lookup merely hands the key back.
        QVERIFY(connection.contains(QStringLiteral("فيلمورا")));
        QCOMPARE(PosNetworkErrors::friendlyMessage(netError(QNetworkReply::ConnectionRefusedError)), connection);
        // A time-out and a refused connection differ in kind but share the same words here.
        QCOMPARE(PosNetworkErrors::friendlyMessage(errorOf(PosNetworkException::timeout(10000))), connection);
        QCOMPARE(PosNetworkErrors::friendlyMessage(errorOf(PosApiException(422, Json{{"message", "Wrong password"}}))),
                 QStringLiteral("Wrong password"));
        // Neither an empty text nor a non-standard exception gets substitute words: the caller
        // receives an empty string.
        QCOMPARE(PosNetworkErrors::friendlyMessage(textError(QString())), QString());
        QCOMPARE(PosNetworkErrors::friendlyMessage(std::make_exception_ptr(42)), QString());
        // An answer no reader can take is told in the cashier's words, never the reader's.
        const QString unreadable = PosL10n(PosLocale::ar).t(QStringLiteral("error.badResponseBody"));
        QCOMPARE(PosNetworkErrors::friendlyMessage(errorOf(PosJsonTypeError("total", "a number", "string"))), unreadable);
        QCOMPARE(PosNetworkErrors::friendlyMessage(errorOf(PosFormatException("bad number"))), unreadable);
        // Here the reader's error is known only by its text, and it must give the same words as
        // the typed errors above.
        QCOMPARE(PosNetworkErrors::friendlyMessage(textError(QStringLiteral("FormatException: Unexpected character"))),
                 unreadable);
    }

    // The table-order snack bars show this text: a reader's words never reach them.
    void errorTextOfAnUnreadableAnswer()
    {
        const QString unreadable = PosL10n(PosLocale::ar).t(QStringLiteral("error.badResponseBody"));
        QCOMPARE(posErrorText(errorOf(PosJsonTypeError("total", "a number", "string"))), unreadable);
        QCOMPARE(posErrorText(errorOf(PosFormatException("bad number"))), unreadable);
        // Ordinary text passes through unchanged; only the reader's errors are replaced.
        QCOMPARE(posErrorText(textError(QStringLiteral("Table is busy"))), QStringLiteral("Table is busy"));
    }

    // A request without an answer is told in the cashier's words, never the client's: a change that
    // went out may be on the server (or was taken when its answer began); a read, or a change that
    // never went out whole, only did not get through. The error view's own title and body say the
    // latter: it carries no message of its own.
    void wordsOfARequestWithoutAnAnswer_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("message");
        // These stay as values so that ofChange can derive several rows from one error before it
        // is wrapped.
        const auto refused = PosNetworkException::fromReplyError(QNetworkReply::ConnectionRefusedError);
        const auto closed = PosNetworkException::fromReplyError(QNetworkReply::ContentReSendError);
        const auto cut = PosNetworkException::unfinishedAnswer(20000, 200, true);
        QTest::newRow("read timed out") << errorOf(PosNetworkException::timeout(10000)) << "error.timeoutBody" << false;
        QTest::newRow("read refused") << errorOf(refused) << "error.offlineBody" << false;
        QTest::newRow("read whose answer was cut") << errorOf(cut) << "error.timeoutBody" << false;
        // The same time-out as in the first row: marking it as a change sent whole moves it from
        // the time-out body to "error.mayNotHaveReached" and gives it a message.
        QTest::newRow("change sent whole, timed out") << errorOf(PosNetworkException::timeout(10000).ofChange(true))
                                                      << "error.mayNotHaveReached" << true;
        QTest::newRow("change sent whole, connection closed") << errorOf(closed.ofChange(true)) << "error.mayNotHaveReached" << true;
        QTest::newRow("change not sent whole") << errorOf(closed.ofChange(false)) << "error.offlineBody" << false;
        QTest::newRow("change taken, answer cut") << errorOf(cut.ofChange(true)) << "error.takenAnswerCut" << true;
        // The unknown outcome needs no ofChange to get these words.
        QTest::newRow("outcome unknown") << errorOf(PosNetworkException::unknownOutcome(Json::object(), std::nullopt))
                                         << "error.mayNotHaveReached" << true;
        QTest::newRow("not taken") << errorOf(PosNetworkException::notTaken()) << "error.notTaken" << true;
    }

    void wordsOfARequestWithoutAnAnswer()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, key);
        QFETCH(bool, message);
        // Declared before the controller is loaded, so it is in place for every setLocale call and
        // destroyed only after the reset.
        TempPreferences prefs;
        auto *controller = runTask(PosLocaleController::load());
        for (const PosLocale locale : {PosLocale::ar, PosLocale::en}) {
            runTask(controller->setLocale(locale));
            const QString words = PosL10n(locale).t(key);
            // If a missing text came back as its key, both sides of the next comparison could be
            // the same key and pass; this rules that out.
            QVERIFY(words != key);
            QCOMPARE(posErrorText(error), words);
            const ClassifiedAppError c = classifyAppError(error);
            // posErrorText gives words for every row, but classifyAppError fills message only
            // where the row says so.
            if (message)
                QCOMPARE(c.message, words);
            else
                QVERIFY(!c.message);
        }
        runTask(controller->setLocale(PosLocale::ar));
        PosLocaleController::resetForTesting();
    }

    void friendlyMessageFollowsTheInterfaceLanguage()
    {
        TempPreferences prefs;
        auto *controller = runTask(PosLocaleController::load());
        runTask(controller->setLocale(PosLocale::en));
        // The English words are written out instead of looked up, so a change to that translation
        // must be made here too.
        QCOMPARE(PosNetworkErrors::friendlyMessage(netError(QNetworkReply::HostNotFoundError)),
                 QStringLiteral("Could not reach Velmora server.\nCheck your internet and try again."));
        runTask(controller->setLocale(PosLocale::ar));
        PosLocaleController::resetForTesting();
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its .moc has to be included after it; QTest
// finds the slots through that meta-object.
POS_TEST(TestAppError)
#include "test_app_error.moc"
