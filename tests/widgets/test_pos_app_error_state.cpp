/*
 * Checks how PosAppErrorState turns a failure or a bare message into a kind, a title, a body, an
 * icon, a detail line and a retry button. Failures are either real ones, from a PosApiClient
 * asking a loopback server, or a std::runtime_error that carries a chosen text. A slot ending in
 * _data fills the table that the slot of the same name fetches from. The views are built inside a
 * local test window, and their parts are looked up by object name. The wording compared is
 * English, so the tests lean on the locale that init() sets.
 */
#include "core/pos_api_client.h"
#include "l10n/pos_locale_controller.h"
#include "platform/pos_secure_store.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/memory_secure_store.h"
#include "support/plain_text_check.h"
#include "support/test_registry.h"
#include "theme/pos_colors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/widget_test_env.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using standin::Response;

// Test tables store their cells by metatype, so both enums are declared here, at global scope and
// ahead of the first addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(AppErrorKind)
Q_DECLARE_METATYPE(PosErrorLayout)

namespace {

// The failure a GET to the route ends with.
std::exception_ptr errorStateFailureOf(PosApiClient &client, const QString &path)
{
    // The failure is kept as an exception_ptr, so the very exception the client raised can be
    // handed to fromError().
    return taskError(client.get(path));
}

// Gives an empty string both for a missing label and for a label without text. A test that has to
// tell the two apart looks at the pointer itself.
QString errorStateDetail(const PosAppErrorState *view)
{
    const auto *detail = view->findChild<PosElidedLabel *>(QStringLiteral("detail"));
    return detail ? detail->text() : QString();
}

} // namespace

// Qt Test runs init() before and cleanup() after every test slot, and again for every data row, so
// each row starts with a new environment and a new store.
class TestPosAppErrorState : public QObject
{
    Q_OBJECT

    std::unique_ptr<WidgetTestEnv> m_env;
    // The store given to PosSecureStore. cleanup() takes it out of use there, while this pointer
    // holds the object until the next init() replaces it.
    std::shared_ptr<MemorySecureStore> m_secure;

private slots:
    void init()
    {
        // English is fixed here because the expected titles, bodies and captions are English
        // literals.
        m_env = std::make_unique<WidgetTestEnv>(PosLocale::en);
        m_secure = std::make_shared<MemorySecureStore>();
        PosSecureStore::setInstance(m_secure);
    }
    void cleanup()
    {
        // Undone in the reverse order of init(): the store is withdrawn while the environment
        // still stands.
        PosSecureStore::setInstance(nullptr);
        m_env.reset();
    }

    // The failures a screen meets, produced for real over loopback: the stand-in's refusals, a
    // port nobody listens on and a route that never answers.
    void fromErrorOverLoopback_data()
    {
        // Holds an HTTP status as digits, or one of the words "refused" and "hang". The values of
        // each row must follow the order of the columns.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<AppErrorKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("detail"); // empty: none (the title and body say it in the cashier's words)
        // 401 and 403 must look the same to the cashier. The message carries a <b> tag on purpose,
        // so a label that rendered markup would not match the expected text.
        QTest::newRow("401") << "401" << AppErrorKind::unauthorized << "Session expired" << "Sign in again."
                             << PosIcons::lock << PosColors::brandRed << "Token expired <b>now</b>";
        QTest::newRow("403") << "403" << AppErrorKind::unauthorized << "Session expired" << "Sign in again."
                             << PosIcons::lock << PosColors::brandRed << "Token expired <b>now</b>";
        QTest::newRow("404") << "404" << AppErrorKind::notFound << "Not found" << "Unavailable." << PosIcons::searchOff
                             << PosColors::brandRed << "Token expired <b>now</b>";
        QTest::newRow("422") << "422" << AppErrorKind::client << "Request failed" << "Check your input and try again."
                             << PosIcons::infoOutline << PosColors::brandRed << "Token expired <b>now</b>";
        // A server fault differs from the refusals above in colour as well: dangerRed here,
        // brandRed for 401, 403, 404 and 422.
        QTest::newRow("500") << "500" << AppErrorKind::server << "Server error"
                             << "A temporary server problem. Wait and try again." << PosIcons::cloudOff
                             << PosColors::dangerRed << "Token expired <b>now</b>";
        // This row and the next get no HTTP answer at all, so there is no server text to show and
        // the detail column is empty.
        QTest::newRow("refused port") << "refused" << AppErrorKind::offline << "No connection"
                                      << "Check your internet or try another network, then try again."
                                      << PosIcons::wifiOff << PosColors::amber << "";
        QTest::newRow("hung route") << "hang" << AppErrorKind::timeout << "Timed out"
                                    << "Network is slow or the server did not respond." << PosIcons::hourglass
                                    << PosColors::amber << "";
    }
    void fromErrorOverLoopback()
    {
        QFETCH(QString, fault);
        QFETCH(AppErrorKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, glyph);
        QFETCH(QColor, color);
        QFETCH(QString, detail);

        standin::Server server;
        // The server listens on every row. On the refused row its origin is replaced below, so the
        // client never turns to it.
        QVERIFY(server.listen());
        QString origin = server.origin();
        const QString path = QStringLiteral("/api/v1/menu");
        if (fault == QLatin1String("refused")) {
            // Listening without a port number lets the system pick a free one. The number is read
            // before close(), since a closed server reports port 0; after that a connection to it
            // is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            origin = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        } else if (fault == QLatin1String("hang")) {
            server.route(QStringLiteral("GET"), path, [](const standin::Request &) { return Response::hang(); });
        } else {
            const int status = fault.toInt();
            // Captured by value because the handler runs later, during the request, when the block
            // that holds status has already ended.
            server.route(QStringLiteral("GET"), path, [status, detail](const standin::Request &) {
                return Response::json({{"message", detail.toStdString()}}, status);
            });
        }
        auto client = PosApiClient::create(origin);
        // Bounds the hung row to 300 ms an attempt. It has to be set before the request starts.
        client->setAttemptTimeout(std::chrono::milliseconds(300));
        const std::exception_ptr error = errorStateFailureOf(*client, path);
        QVERIFY(error);

        // Declared before the window, so the counter outlives the view whose handler refers to it.
        int retries = 0;
        auto window = posTestWindow(900, 700);
        auto *view = PosAppErrorState::fromError(error, [&retries] { ++retries; }, PosErrorLayout::fullPage,
                                                 window.get());
        view->resize(window->size());
        view->show();

        QCOMPARE(view->kind(), kind);
        QCOMPARE(view->title(), title);
        QCOMPARE(view->body(), body);
        auto *icon = view->findChild<PosIconView *>(QStringLiteral("icon"));
        QVERIFY(icon);
        QCOMPARE(icon->glyph(), glyph);
        QCOMPARE(icon->color(), color);
        // The icon's background is its own colour at an opacity of 0.12, so it changes with the
        // kind.
        QCOMPARE(icon->fill(), PosColors::withAlpha(color, 0.12));
        // An empty column demands that there is no detail widget at all, which the text alone
        // could not show.
        if (detail.isEmpty())
            QVERIFY(!view->detail());
        else
            QCOMPARE(errorStateDetail(view), detail); // the server's text, markup shown as written
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("title"))->text(), title);
        POS_VERIFY_PLAIN_TEXT(view);

        QVERIFY(view->retryButton());
        QCOMPARE(view->retryButton()->text(), QStringLiteral("Retry"));
        // The simulated click is delivered before mouseClick() returns, so the count can be
        // compared at once.
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
    }

    void fromMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<AppErrorKind>("kind");
        QTest::addColumn<bool>("hasDetail");
        // Here the kind can come from the wording alone, as no exception type is passed along.
        QTest::newRow("refused") << "Connection refused (OS Error: errno = 111)" << AppErrorKind::offline << true;
        // Three spaces count as no message, just like the empty string in the next row.
        QTest::newRow("blank") << "   " << AppErrorKind::unknown << false;
        QTest::newRow("empty") << "" << AppErrorKind::unknown << false;
        QTest::newRow("plain text") << "Could not load the printers" << AppErrorKind::unknown << true;
    }
    void fromMessage()
    {
        QFETCH(QString, message);
        QFETCH(AppErrorKind, kind);
        QFETCH(bool, hasDetail);

        auto window = posTestWindow(900, 700);
        auto *view = PosAppErrorState::fromMessage(message, window.get());
        view->show();
        QCOMPARE(view->kind(), kind);
        // fromMessage() is given neither a layout nor a retry here, so the compact form without a
        // button is what it must choose.
        QCOMPARE(view->errorLayout(), PosErrorLayout::compact);
        QVERIFY(!view->retryButton());
        QVERIFY(!view->findChild<QPushButton *>());
        QCOMPARE(view->findChild<PosElidedLabel *>(QStringLiteral("detail")) != nullptr, hasDetail);
        // The detail may be a part of the message, so containment is asked for and not equality.
        if (hasDetail)
            QVERIFY(message.contains(errorStateDetail(view)));
        if (kind == AppErrorKind::offline) {
            auto *icon = view->findChild<PosIconView *>(QStringLiteral("icon"));
            QCOMPARE(icon->glyph(), PosIcons::wifiOff);
            QCOMPARE(icon->color(), PosColors::amber);
        }
    }

    // Neither form shows a button without a retry; a blank detail shows no line in either.
    void retryAndDetailPerLayout_data()
    {
        QTest::addColumn<PosErrorLayout>("layout");
        QTest::addColumn<bool>("withRetry");
        QTest::addColumn<QString>("message");
        // Three layouts with four rows each give 12 rows. The layout's name is put into the row
        // name to keep the names distinct.
        for (PosErrorLayout layout : {PosErrorLayout::fullPage, PosErrorLayout::compact, PosErrorLayout::banner}) {
            const char *name = layout == PosErrorLayout::banner ? "banner" : layout == PosErrorLayout::compact ? "compact" : "card";
            QTest::addRow("%s, retry, detail", name) << layout << true << "HTTP 503 from upstream";
            QTest::addRow("%s, no retry, detail", name) << layout << false << "HTTP 503 from upstream";
            // Whitespace with a line break and, in the next row, an empty string both stand for a
            // blank detail.
            QTest::addRow("%s, retry, blank", name) << layout << true << " \n ";
            QTest::addRow("%s, no retry, blank", name) << layout << false << "";
        }
    }
    void retryAndDetailPerLayout()
    {
        QFETCH(PosErrorLayout, layout);
        QFETCH(bool, withRetry);
        QFETCH(QString, message);

        auto window = posTestWindow(900, 700);
        // Left default-constructed, the callback is empty, and that is how "no retry" is
        // expressed.
        PosAppErrorState::Retry retry;
        if (withRetry)
            retry = [] {};
        auto *view = PosAppErrorState::fromError(std::make_exception_ptr(std::runtime_error(message.toStdString())),
                                                 retry, layout, window.get());
        view->show();
        QCOMPARE(view->findChildren<QPushButton *>().size(), withRetry ? 1 : 0);
        QCOMPARE(view->findChild<PosElidedLabel *>(QStringLiteral("detail")) != nullptr,
                 !message.trimmed().isEmpty());
        // The text decides the expected kind: "HTTP 503 from upstream" gives server, the blank
        // texts give unknown.
        QCOMPARE(view->kind(), message.contains(QLatin1String("503")) ? AppErrorKind::server : AppErrorKind::unknown);
    }

    // A long server text stays inside the banner: two lines at most, cut with an ellipsis.
    void bannerCutsDetailToTwoLines()
    {
        auto window = posTestWindow(600, 400);
        // 44 characters repeated 8 times make 352, far more than two lines of a 600 pixel banner
        // can hold.
        const QString longText = QStringLiteral("The upstream gateway did not answer in time ").repeated(8);
        auto *view = PosAppErrorState::fromError(std::make_exception_ptr(std::runtime_error(longText.toStdString())),
                                                 [] {}, PosErrorLayout::banner, window.get());
        view->setFixedWidth(600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *detail = view->findChild<PosElidedLabel *>(QStringLiteral("detail"));
        // The lines depend on the label's width, which is known only after the layout has run.
        QTRY_VERIFY(detail->width() > 0);
        QCOMPARE(detail->shownLines().size(), 2);
        QVERIFY(detail->isElided());
        QVERIFY(detail->shownLines().last().endsWith(QChar(0x2026)));
    }

    // The retry caption follows the language; title and body keep the one in force at creation.
    void retryFollowsLanguage()
    {
        auto window = posTestWindow(900, 700);
        // The text "x" points to no particular cause, so the title is the general one compared
        // below.
        auto *view = PosAppErrorState::fromError(std::make_exception_ptr(std::runtime_error("x")), [] {},
                                                 PosErrorLayout::fullPage, window.get());
        m_env->setLocale(PosLocale::ar);
        QCOMPARE(view->retryButton()->text(), QStringLiteral("إعادة المحاولة"));
        QCOMPARE(view->title(), QStringLiteral("Something went wrong"));
    }

    // Creating a view needs the locale controller; without it the call must throw std::logic_error
    // instead of showing untranslated text.
    void withoutControllerFails()
    {
        PosLocaleController::resetForTesting();
        try {
            // The delete frees the view should the call succeed, before QFAIL reports it.
            delete PosAppErrorState::fromMessage(QStringLiteral("x"));
            QFAIL("expected a failure");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("PosLocaleController not initialized"));
        }
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc file is included after the class.
POS_TEST(TestPosAppErrorState)
#include "test_pos_app_error_state.moc"
