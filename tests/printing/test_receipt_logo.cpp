// The receipt logo against the stand-in's logo routes: each failure gives no logo, no cache entry
// and no crash; a good logo is fetched once per address.
#include "printing/print_test_support.h"
#include "printing/toolkit/pos_receipt_logo.h"
#include "standin/asset_files.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/test_registry.h"

#include <QtTest>

// Runs PosReceiptLogo against a local HTTP server that init() builds anew for each test row, so
// request counts start at zero. The loader's cache and clock are static and outlive a test, which
// is why they are set up and torn down around each one. The clock reads m_now, so a test moves
// time by changing that number instead of waiting. The loading tests wait for load() through
// runTask, then compare the returned optional with isCached() and with the requests the server
// recorded. The last test needs no request and measures what centered() lays out.
class TestReceiptLogo : public QObject
{
    Q_OBJECT

    std::unique_ptr<standin::Server> m_server;
    // In milliseconds. Qt Test runs all the test functions on one object, so an advance made in
    // one test is still there in the next; rely on differences, not on the starting value.
    qint64 m_now = 1000000;

    QString address(const QString &path) const { return m_server->origin() + path; }

private slots:
    void init()
    {
        m_server = std::make_unique<standin::Server>();
        standin::routes::installAssetRoutes(*m_server);
        QVERIFY(m_server->listen());
        PosReceiptLogo::clearCache();
        // The lambda holds this and the loader keeps it after init() returns, so cleanup() has to
        // replace it.
        PosReceiptLogo::setClock([this] { return m_now; });
    }

    void cleanup()
    {
        PosReceiptLogo::setClock({});
        PosReceiptLogo::clearCache();
        m_server.reset();
    }

    void aBrokenLogoGivesNoLogoAndNoCacheEntry_data()
    {
        // Only the path changes from row to row: a bad status, wrong content, too many bytes and
        // an overstated picture size must all end the same way.
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << standin::assets::missingLogoPath;
        QTest::newRow("html page") << standin::assets::htmlLogoPath;
        QTest::newRow("body over the cap") << standin::assets::oversizedLogoPath;
        QTest::newRow("header claims huge dimensions") << standin::assets::hugeHeaderLogoPath;
    }

    void aBrokenLogoGivesNoLogoAndNoCacheEntry()
    {
        QFETCH(QString, path);
        const QString url = address(path);
        QVERIFY(!runTask(PosReceiptLogo::load(url)));
        QVERIFY(!PosReceiptLogo::isCached(url));
        // Exactly one request shows that the address was really asked, so the refusal came from
        // the reply, and that the failure was not retried.
        QCOMPARE(m_server->requestsTo(QStringLiteral("GET"), path).size(), 1);
        // An empty optional passes through centered() as nothing to draw, so a caller can hand
        // over the result of load() unchecked.
        QVERIFY(!PosReceiptLogo::centered(std::nullopt, 48));
    }

    void addressesThatAreNotHttpGiveNoLogo_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("blank") << "   ";
        QTest::newRow("ftp") << "ftp://127.0.0.1/logo.png";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no host") << "http://";
        QTest::newRow("not an address") << "::::";
    }

    void addressesThatAreNotHttpGiveNoLogo()
    {
        QFETCH(QString, url);
        QVERIFY(!runTask(PosReceiptLogo::load(url)));
        QVERIFY(!PosReceiptLogo::isCached(url));
        // The count covers requests of any method and path: the address is turned down before
        // anything is sent.
        QCOMPARE(m_server->requestCount(), 0);
    }

    void aGoodLogoIsFetchedOnceForTwoReceipts()
    {
        const QString url = address(standin::assets::logoPath);
        // The first load has spaces around the address and the second has none. The single request
        // counted below shows that both end up at the same cache entry.
        const std::optional<QImage> first = runTask(PosReceiptLogo::load(QStringLiteral("  ") + url + QStringLiteral(" ")));
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(240, 120));
        const std::optional<QImage> second = runTask(PosReceiptLogo::load(url));
        QVERIFY(second);
        QCOMPARE(*second, *first);
        QVERIFY(PosReceiptLogo::isCached(url));
        const auto requests = m_server->requestsTo(QStringLiteral("GET"), standin::assets::logoPath);
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].hasHeader("Authorization"));
        QVERIFY(!requests[0].hasHeader("X-Correlation-Id"));
    }

    void aFailedAddressIsAskedAgainOnlyAfterAPause()
    {
        const QString url = address(standin::assets::logoPath);
        // The final 1 limits the fault to one reply, so the server serves the good logo from the
        // second request on.
        m_server->setFault(QStringLiteral("GET"), standin::assets::logoPath, standin::Response::raw(404, "gone"), 1);
        QVERIFY(!runTask(PosReceiptLogo::load(url)));
        // The clock has not moved since the failure, so this load gives nothing without a request
        // and the count stays at 1.
        QVERIFY(!runTask(PosReceiptLogo::load(url)));
        QCOMPARE(m_server->requestCount(), 1);

        // Advances by exactly failurePause, so the test also fixes the boundary: a pause that has
        // just run out already allows a new request.
        m_now += std::chrono::duration_cast<std::chrono::milliseconds>(PosReceiptLogo::failurePause).count();
        QVERIFY(runTask(PosReceiptLogo::load(url)));
        QVERIFY(PosReceiptLogo::isCached(url));
        QCOMPARE(m_server->requestCount(), 2);
    }

    void aHangingLogoHostIsGivenUpWithoutHoldingTheCaller()
    {
        const QString url = address(standin::assets::logoPath);
        // With no count given, the fault is not limited to one reply. The load has to end by its
        // own time limit for runTask to return.
        m_server->setFault(QStringLiteral("GET"), standin::assets::logoPath, standin::Response::hang());
        QVERIFY(!runTask(PosReceiptLogo::load(url)));
        // One attempt only.
        QCOMPARE(m_server->requestCount(), 1);
        QVERIFY(!PosReceiptLogo::isCached(url));
    }

    void centeredFitsTheLogoInsideItsSquare_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("side");
        // The side is held between 24 and 120: 200 comes down to 120, 10 goes up to 24, and 48
        // stays as it is.
        QTest::newRow("above the range") << 200.0 << 120.0;
        QTest::newRow("below the range") << 10.0 << 24.0;
        QTest::newRow("inside") << 48.0 << 48.0;
    }

    void centeredFitsTheLogoInsideItsSquare()
    {
        QFETCH(double, size);
        QFETCH(double, side);
        QImage image(240, 120, QImage::Format_RGB32);
        image.fill(Qt::black);
        const PrintLaid l = layOutPrint(PosReceiptLogo::centered(image, size));
        const PosPdfLaidOut *node = l.root->findAll(PosPdfKind::Image).front();
        QCOMPARE(node->rect.size(), QSizeF(side, side));
        QVERIFY(qAbs(node->rect.center().x() - kPrintContent / 2) < 0.001);
        // The 240 by 120 picture is twice as wide as high, so it fills the width and half the
        // height: a side of 48 gives 48 by 24.
        QCOMPARE(node->paint->imageRect.size(), QSizeF(side, side / 2));
    }
};

POS_TEST(TestReceiptLogo)

#include "test_receipt_logo.moc"
