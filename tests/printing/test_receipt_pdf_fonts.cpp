// The receipt fonts: compiled-in first, the download second (driven through the stand-in's font
// route), the warm-up and its flag, and apply().
#include "printing/toolkit/pos_receipt_pdf_fonts.h"
#include "standin/asset_files.h"
#include "standin/restaurant_routes.h"
#include "standin/standin_server.h"
#include "support/async_test.h"
#include "support/test_registry.h"
#include "theme/pos_font_assets.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts the loads that reach the second source.
class CountingFontDownloader final : public PosFontDownloader
{
public:
    explicit CountingFontDownloader(std::shared_ptr<PosFontDownloader> real)
        : m_real(std::move(real))
    {
    }
    // Counts calls, not network requests: a fetch that fails, or that the wrapped downloader
    // answers from its folder, still adds one.
    int fetches = 0;
    QCoro::Task<QByteArray> fetch(PosPdfFontSlot slot) override
    {
        ++fetches;
        // The local copy lives in the coroutine frame, so the wrapped downloader stays alive
        // across the await even if this object is destroyed meanwhile.
        auto real = m_real;
        co_return co_await real->fetch(slot);
    }

private:
    std::shared_ptr<PosFontDownloader> m_real;
};

// Replaces a file that already exists but creates no folders, so the folder part of the name must
// be there already. A short write ends the run, since a half-written file would make the test
// check something else.
QString writeFontTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Builds the path the downloader is expected to ask for. The family folder is worked out here,
// while the file name comes from the downloader: ArabicBold gives the prefix followed by
// /NotoSansArabic/hinted/ttf/NotoSansArabic-Bold.ttf.
QString fontRoutePath(PosPdfFontSlot slot)
{
    const bool arabic = slot == PosPdfFontSlot::ArabicRegular || slot == PosPdfFontSlot::ArabicBold;
    return standin::assets::fontPrefix + (arabic ? QStringLiteral("/NotoSansArabic") : QStringLiteral("/NotoSans"))
         + QStringLiteral("/hinted/ttf/") + PosHttpFontDownloader::fileName(slot);
}

} // namespace

// Tests the static font store and the downloader behind it. A test first passes its sources to
// setSources(), which leaves the store not ready, then runs warmUp() or theme() and reads the
// result through loaded() and fontsReady(). Because the store is shared by the whole process,
// cleanup() puts the default sources back.
class TestReceiptPdfFonts : public QObject
{
    Q_OBJECT

    std::unique_ptr<standin::Server> m_server;
    // Replaced in init(), so no test finds a font that an earlier one kept on disk.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Each call makes a new object over the same folder, so a font kept by one downloader is
    // visible to the next within a test.
    std::shared_ptr<PosHttpFontDownloader> downloader()
    {
        return std::make_shared<PosHttpFontDownloader>(QUrl(m_server->origin() + standin::assets::fontPrefix),
                                                       m_dir->filePath(QStringLiteral("kept")));
    }

private slots:
    void init()
    {
        m_server = std::make_unique<standin::Server>();
        standin::routes::installAssetRoutes(*m_server);
        QVERIFY(m_server->listen());
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        // Done before the server goes away, so the store no longer holds a downloader that points
        // at it.
        PosReceiptPdfFonts::setSources(PosReceiptPdfFonts::defaultSources());
        m_server.reset();
    }

    void headerTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << false;
        // The length is given because the bytes contain zeros. Without it QByteArray would stop at
        // the first zero and this row would repeat the empty one.
        QTest::newRow("three bytes of a truetype header") << QByteArray("\x00\x01\x00", 3) << false;
        QTest::newRow("truetype") << QByteArray("\x00\x01\x00\x00", 4) << true;
        QTest::newRow("opentype cff") << QByteArray("OTTO....") << true;
        QTest::newRow("apple true") << QByteArray("true") << true;
        // Web font containers are refused although they hold fonts: only the three plain headers
        // above pass.
        QTest::newRow("web font") << QByteArray("wOFF\x00\x01\x00\x00", 8) << false;
        QTest::newRow("web font 2") << QByteArray("wOF2....") << false;
        QTest::newRow("html") << QByteArray("<!DOCTYPE html>") << false;
    }

    void headerTest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(PosReceiptPdfFonts::isValidTtfBytes(bytes), valid);
    }

    void warmUpLoadsTheCompiledInFonts()
    {
        auto counting = std::make_shared<CountingFontDownloader>(downloader());
        PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
        // Only the second source is swapped; the asset paths stay at their defaults, so any fetch
        // would mean that a compiled-in font had failed.
        sources.downloader = counting;
        PosReceiptPdfFonts::setSources(sources);
        // setSources() has dropped the ready state, even if something in the same process warmed
        // the fonts up before.
        QVERIFY(!PosReceiptPdfFonts::fontsReady());
        runTask(PosReceiptPdfFonts::warmUp());
        QVERIFY(PosReceiptPdfFonts::fontsReady());
        // Both counters are needed: fetches would also show a font taken from the download folder,
        // which never reaches the server.
        QCOMPARE(counting->fetches, 0);
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicRegular)->source, PosFontAssets::sansArabicRegular);
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicBold)->family, PosFontAssets::sansArabicFamily);
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicBold)->weight, QFont::Bold);
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::LatinBold)->family, PosFontAssets::sansFamily);

        const PosPdfTheme theme = runTask(PosReceiptPdfFonts::theme());
        // The order matters: the Arabic family is tried first and the Latin one fills in the
        // characters it lacks.
        QCOMPARE(theme.defaultStyle.families(), (QStringList{PosFontAssets::sansArabicFamily, PosFontAssets::sansFamily}));
        QCOMPARE(theme.defaultStyle.color, QColor(Qt::black));
        QCOMPARE(theme.bold.weight, QFont::Bold);
    }

    void aDamagedAssetIsLoggedAndTheDownloadedFontUsed_data()
    {
        QTest::addColumn<QByteArray>("asset");
        QTest::newRow("three bytes") << QByteArray("\x00\x01\x00", 3);
        // At 204 bytes this is far longer than a header, so it can only be turned down for its
        // first four bytes, not for its length.
        QTest::newRow("web font header") << QByteArray("wOFF").append(QByteArray(200, 'x'));
    }

    void aDamagedAssetIsLoggedAndTheDownloadedFontUsed()
    {
        QFETCH(QByteArray, asset);
        PosReceiptPdfFonts::Sources sources = PosReceiptPdfFonts::defaultSources();
        // Index 0 is the Arabic regular slot, as the checks below confirm. The other three paths
        // stay intact, so a single slot needs the download.
        sources.assetPaths[0] = writeFontTestFile(*m_dir, QStringLiteral("broken.ttf"), asset);
        // Kept under its own type as well, because cachePathOf() is needed at the end.
        const auto http = downloader();
        sources.downloader = http;
        PosReceiptPdfFonts::setSources(sources);

        // This has to come before the warm-up. It also makes the message compulsory: Qt Test fails
        // the test if no matching line is logged.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^PosReceiptPdfFonts: Arabic regular asset failed \\(.+\\)")));
        runTask(PosReceiptPdfFonts::warmUp());
        QVERIFY(PosReceiptPdfFonts::fontsReady());
        // A downloaded font carries this fixed word as its source, where a compiled-in one carries
        // its asset path.
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicRegular)->source, QStringLiteral("download"));
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicRegular)->family, PosFontAssets::sansArabicFamily);
        QCOMPARE(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicBold)->source, PosFontAssets::sansArabicBold);

        const auto requests = m_server->requests();
        // One request for four slots: the damaged asset does not send the healthy ones to the
        // network.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, fontRoutePath(PosPdfFontSlot::ArabicRegular));
        QVERIFY(!requests[0].hasHeader("Authorization"));
        QVERIFY(!requests[0].hasHeader("X-Correlation-Id"));
        QVERIFY(requests[0].query.isEmpty());
        // Kept on disk for the next start.
        QFile kept(http->cachePathOf(PosPdfFontSlot::ArabicRegular));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), standin::assets::fontFile(PosHttpFontDownloader::fileName(PosPdfFontSlot::ArabicRegular)));
    }

    void aKeptFontIsTestedAgainWhenReadBack()
    {
        const auto http = downloader();
        const QByteArray first = runTask(http->fetch(PosPdfFontSlot::LatinBold));
        QCOMPARE(m_server->requestCount(), 1);
        // The same bytes come back while the count stays at 1, so the second fetch was answered
        // from the kept copy.
        QCOMPARE(runTask(http->fetch(PosPdfFontSlot::LatinBold)), first);
        QCOMPARE(m_server->requestCount(), 1);

        // A damaged copy on disk is not used: the font is fetched again.
        writeFontTestFile(*m_dir, QStringLiteral("kept/NotoSans-Bold.ttf"), QByteArray("<html>"));
        QCOMPARE(runTask(http->fetch(PosPdfFontSlot::LatinBold)), first);
        // The count going from 1 to 2 shows that the damaged copy was noticed and replaced by a
        // new download, not returned or reported as an error.
        QCOMPARE(m_server->requestCount(), 2);
    }

    void aDownloadThatIsNotAFontIsRefused()
    {
        // The page arrives with status 200, so the status gives no hint and the refusal has to
        // come from looking at the bytes.
        m_server->setFault(QStringLiteral("GET"), fontRoutePath(PosPdfFontSlot::LatinRegular), standin::Response::html(200));
        QVERIFY(taskError(downloader()->fetch(PosPdfFontSlot::LatinRegular)) != nullptr);
        // This is a new downloader, but it shares the folder with the one above, so it names the
        // file that would have been written.
        QVERIFY(!QFile::exists(downloader()->cachePathOf(PosPdfFontSlot::LatinRegular)));
    }

    void downloadsAreHttpsOnly_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://fonts.example.com/fonts" << true;
        QTest::newRow("plain http elsewhere") << "http://fonts.example.com/fonts" << false;
        // Plain http is accepted for the loopback address, which the other tests depend on, since
        // they download from the local server.
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/fonts" << true;
        QTest::newRow("ftp") << "ftp://fonts.example.com/" << false;
        QTest::newRow("file") << "file:///tmp/fonts" << false;
    }

    void downloadsAreHttpsOnly()
    {
        QFETCH(QString, base);
        QFETCH(bool, accepted);
        // Stays true unless the constructor throws std::invalid_argument. An exception of another
        // type is not caught here and so is not mistaken for a refusal.
        bool made = true;
        try {
            PosHttpFontDownloader d{QUrl(base), m_dir->path()};
            // The font path is added to the base path, not put in its place: /fonts becomes
            // /fonts/NotoSansArabic/hinted/ttf/NotoSansArabic-Bold.ttf.
            QCOMPARE(d.addressOf(PosPdfFontSlot::ArabicBold).path(),
                     QUrl(base).path() + QStringLiteral("/NotoSansArabic/hinted/ttf/NotoSansArabic-Bold.ttf"));
        } catch (const std::invalid_argument &) {
            made = false;
        }
        QCOMPARE(made, accepted);
        QVERIFY(PosHttpFontDownloader::standard()->addressOf(PosPdfFontSlot::LatinRegular).scheme() == QLatin1String("https"));
    }

    void aFailedDownloadLeavesTheFontsNotReadyAndTheNextWarmUpReloadsAllFour()
    {
        PosReceiptPdfFonts::Sources sources;
        // None of these four files exists, so each slot fails on its asset and has to go to the
        // downloader.
        for (std::size_t i = 0; i < 4; ++i)
            sources.assetPaths[i] = m_dir->filePath(QStringLiteral("missing-%1.ttf").arg(i));
        auto counting = std::make_shared<CountingFontDownloader>(downloader());
        sources.downloader = counting;
        PosReceiptPdfFonts::setSources(sources);
        // Only the Arabic bold request fails, and only once, so the second warm-up can succeed
        // with the same sources.
        m_server->setFault(QStringLiteral("GET"), fontRoutePath(PosPdfFontSlot::ArabicBold),
                           standin::Response::raw(503, "busy"), 1);

        // One call covers one message, so four slots need four calls.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("asset failed")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("asset failed")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("asset failed")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("asset failed")));
        QVERIFY(taskError(PosReceiptPdfFonts::warmUp()) != nullptr);
        QVERIFY(!PosReceiptPdfFonts::fontsReady());
        // Four fetches although one failed: the error is reported after the other slots have had
        // their turn, and the fonts that did load stay available.
        QCOMPARE(counting->fetches, 4);
        QVERIFY(PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicRegular));
        QVERIFY(!PosReceiptPdfFonts::loaded(PosPdfFontSlot::ArabicBold));
        QVERIFY(PosReceiptPdfFonts::loaded(PosPdfFontSlot::LatinBold));

        // The first warm-up used up the earlier four expectations, so the second needs its own.
        for (int i = 0; i < 4; ++i)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("asset failed")));
        runTask(PosReceiptPdfFonts::warmUp());
        QVERIFY(PosReceiptPdfFonts::fontsReady());
        // 4 + 4 = 8: the second warm-up asks for all the slots again, not just for the one that
        // was missing.
        QCOMPARE(counting->fetches, 8);
        for (auto slot : {PosPdfFontSlot::ArabicRegular, PosPdfFontSlot::ArabicBold, PosPdfFontSlot::LatinRegular,
                          PosPdfFontSlot::LatinBold})
            QCOMPARE(PosReceiptPdfFonts::loaded(slot)->source, QStringLiteral("download"));
    }

    void applyBeforeAnyWarmUpChangesOnlyTheInk()
    {
        // Leaves the store with nothing loaded, so apply() has no family to put in and keeps the
        // style's own.
        PosReceiptPdfFonts::setSources(PosReceiptPdfFonts::defaultSources());
        PosPdfTextStyle style;
        style.family = QStringLiteral("Own");
        style.fallback = {QStringLiteral("Own Fallback")};
        style.color = Qt::red;
        style.fontSize = 9;
        // Both weights are tried because apply() looks at different font slots for regular and
        // bold text.
        for (QFont::Weight w : {QFont::Normal, QFont::Bold}) {
            style.weight = w;
            PosPdfTextStyle expected = style;
            expected.color = Qt::black;
            QCOMPARE(PosReceiptPdfFonts::apply(style), expected);
        }
    }

    void applyAfterOnlyTheThemeKeepsABoldStylesOwnFallback()
    {
        PosReceiptPdfFonts::setSources(PosReceiptPdfFonts::defaultSources());
        runTask(PosReceiptPdfFonts::theme());
        // theme() does not load the Latin bold slot, and the rest of this test builds on that gap.
        QVERIFY(!PosReceiptPdfFonts::loaded(PosPdfFontSlot::LatinBold));
        PosPdfTextStyle bold;
        bold.weight = QFont::Bold;
        bold.fallback = {QStringLiteral("Own Fallback")};
        const PosPdfTextStyle b = PosReceiptPdfFonts::apply(bold);
        QCOMPARE(b.family, PosFontAssets::sansArabicFamily);
        // With no Latin bold font to offer, apply() sets the Arabic family but leaves the fallback
        // list alone, so the style does not lose the one it came with.
        QCOMPARE(b.fallback, QStringList{QStringLiteral("Own Fallback")});
        QCOMPARE(b.weight, QFont::Bold);

        PosPdfTextStyle regular;
        regular.fallback = {QStringLiteral("Own Fallback")};
        // The regular Latin font is loaded, so here the style's own fallback is replaced, not
        // extended.
        QCOMPARE(PosReceiptPdfFonts::apply(regular).fallback, QStringList{PosFontAssets::sansFamily});
        // The ready flag needs the full warm-up; loading the theme alone does not set it.
        QVERIFY(!PosReceiptPdfFonts::fontsReady());
    }
};

POS_TEST(TestReceiptPdfFonts)

#include "test_receipt_pdf_fonts.moc"
