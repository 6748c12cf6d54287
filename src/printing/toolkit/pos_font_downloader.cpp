/*
 * Supplies the bytes of the receipt fonts, from a folder on disk when a usable copy is there, else
 * by download, after which the copy is stored. The constructor settles which base addresses are
 * accepted, and fetch() derives both the download address and the cache path from one file name
 * per slot. Bytes from either source must pass the same font check. Instances must be owned by a
 * shared_ptr, as standard() makes them, because fetch() calls shared_from_this().
 */
#include "printing/toolkit/pos_font_downloader.h"

#include "core/pos_api_client.h"
#include "core/pos_format_exception.h"
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

#ifndef POS_FONT_DOWNLOAD_BASE
#define POS_FONT_DOWNLOAD_BASE "https://notofonts.github.io/fonts"
#endif

namespace {

bool isLoopbackFontHost(const QString &host)
{
    // The name needs a test of its own, since QHostAddress parses numeric addresses and does not
    // look up names.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString fontFamilyFolder(PosPdfFontSlot slot)
{
    switch (slot) {
    case PosPdfFontSlot::ArabicRegular:
    case PosPdfFontSlot::ArabicBold:
        return QStringLiteral("NotoSansArabic");
    case PosPdfFontSlot::LatinRegular:
    case PosPdfFontSlot::LatinBold:
        return QStringLiteral("NotoSans");
    }
    return QString();
}

} // namespace

PosHttpFontDownloader::PosHttpFontDownloader(const QUrl &base, QString folder)
    : m_base(base)
    , m_folder(std::move(folder))
{
    // Plain http is accepted just for this machine itself. Throwing here means that no instance
    // with another base exists, so fetch() need not check again.
    const QString scheme = base.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    const bool localHttp = scheme == QLatin1String("http") && isLoopbackFontHost(base.host());
    if (!base.isValid() || base.host().isEmpty() || !(https || localHttp))
        throw std::invalid_argument("Fonts are downloaded over https only");
}

PosHttpFontDownloader::~PosHttpFontDownloader() = default;

std::shared_ptr<PosHttpFontDownloader> PosHttpFontDownloader::standard()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/fonts");
    return std::make_shared<PosHttpFontDownloader>(QUrl(QStringLiteral(POS_FONT_DOWNLOAD_BASE)), folder);
}

QString PosHttpFontDownloader::fileName(PosPdfFontSlot slot)
{
    switch (slot) {
    case PosPdfFontSlot::ArabicRegular:
        return QStringLiteral("NotoSansArabic-Regular.ttf");
    case PosPdfFontSlot::ArabicBold:
        return QStringLiteral("NotoSansArabic-Bold.ttf");
    case PosPdfFontSlot::LatinRegular:
        return QStringLiteral("NotoSans-Regular.ttf");
    case PosPdfFontSlot::LatinBold:
        return QStringLiteral("NotoSans-Bold.ttf");
    }
    return QString();
}

QUrl PosHttpFontDownloader::addressOf(PosPdfFontSlot slot) const
{
    QUrl url = m_base;
    QString path = url.path();
    // Lets the base be given with or without a final slash: "/fonts" and "/fonts/" both lead to
    // "/fonts/NotoSans/hinted/ttf/NotoSans-Bold.ttf".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + fontFamilyFolder(slot) + QStringLiteral("/hinted/ttf/") + fileName(slot));
    return url;
}

QString PosHttpFontDownloader::cachePathOf(PosPdfFontSlot slot) const
{
    return m_folder + QLatin1Char('/') + fileName(slot);
}

QCoro::Task<QByteArray> PosHttpFontDownloader::fetch(PosPdfFontSlot slot)
{
    // Keeps this object alive while the download is awaited, even if the caller lets go of it.
    const auto self = shared_from_this();
    const QString path = cachePathOf(slot);
    {
        // The inner block closes the file before the code below replaces it. A copy that is
        // missing, too large or no valid font falls through to the download.
        QFile kept(path);
        if (kept.open(QIODevice::ReadOnly) && kept.size() <= sizeLimit) {
            const QByteArray bytes = kept.readAll();
            if (PosReceiptPdfFonts::isValidTtfBytes(bytes))
                co_return bytes;
        }
    }

    // Created at the first download, so fonts found on disk need no client.
    if (!m_client)
        m_client = PosApiClient::create();
    PosExternalOptions options;
    options.sizeLimit = sizeLimit;
    options.sameOriginRedirects = true;
    const std::shared_ptr<PosApiClient> client = m_client;
    const PosRawResponse answer = co_await client->getExternal(addressOf(slot), options);
    // Both checks come before the write, so an error page or a damaged answer is never stored as a
    // font.
    if (answer.status != 200)
        throw std::runtime_error("The font download answered HTTP " + std::to_string(answer.status));
    if (!PosReceiptPdfFonts::isValidTtfBytes(answer.body))
        throw PosFormatException("Not a valid TTF/OTF font file");

    // Kept for the next start; a folder that cannot be written only costs a download next time.
    QDir().mkpath(m_folder);
    // QSaveFile puts the new file in place at commit(), so an interrupted write leaves no half
    // font under this name.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(answer.body) != answer.body.size() || !save.commit())
        qDebug().noquote() << QStringLiteral("PosReceiptPdfFonts: could not keep the downloaded font at ") + path;
    co_return answer.body;
}
