#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

class PosApiClient;

// The four receipt fonts.
enum class PosPdfFontSlot { ArabicRegular, ArabicBold, LatinRegular, LatinBold };

// The second source of the receipt fonts, after the compiled-in ones.
class PosFontDownloader
{
public:
    virtual ~PosFontDownloader() = default;
    // The font file of the slot, header-tested; raises when it cannot be had.
    virtual QCoro::Task<QByteArray> fetch(PosPdfFontSlot slot) = 0;
};

// Noto fonts from one fixed https host (a build setting), kept on disk in the application-data
// folder and tested again whenever they are read back. None of our headers is sent. Held by
// shared_ptr; a download in flight keeps it alive.
class PosHttpFontDownloader final : public PosFontDownloader,
                                    public std::enable_shared_from_this<PosHttpFontDownloader>
{
public:
    static constexpr qint64 sizeLimit = 4 * 1024 * 1024;

    // `base` must be https; plain http is accepted only for a loopback host. std::invalid_argument
    // otherwise.
    PosHttpFontDownloader(const QUrl &base, QString folder);
    ~PosHttpFontDownloader() override;

    // The build's font host and "<application data>/fonts".
    static std::shared_ptr<PosHttpFontDownloader> standard();

    QCoro::Task<QByteArray> fetch(PosPdfFontSlot slot) override;

    QUrl addressOf(PosPdfFontSlot slot) const;
    QString cachePathOf(PosPdfFontSlot slot) const;
    static QString fileName(PosPdfFontSlot slot);

private:
    QUrl m_base;
    QString m_folder;
    std::shared_ptr<PosApiClient> m_client;
};
