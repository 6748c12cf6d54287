/*
 * Fills four process-wide font slots and hands their families to the styles of printed text. A
 * load tries the slot's asset first and the downloader second, registers the bytes with
 * QFontDatabase and stores the result in one shared PdfFontState. warmUp empties and refills the
 * slots before it raises the ready flag, theme builds the document defaults from them, and apply
 * reads them without loading anything. Slots and flag are touched under the lock; sources,
 * registrations and the warm-up count are not, so they belong to the UI thread.
 */
#include "printing/toolkit/pos_receipt_pdf_fonts.h"

#include "core/pos_format_exception.h"
#include "theme/pos_font_assets.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <exception>
#include <stdexcept>

namespace {

struct PdfFontState
{
    // Documents are laid out on worker threads too (the receipt preview): the slots and the ready
    // flag are read under this lock; loading and registering stay on the UI thread.
    QMutex lock;
    // Indexed by the numeric value of PosPdfFontSlot, like Sources::assetPaths, so a change to the
    // order of the enum has to be carried into both. An empty entry means not loaded, emptied
    // again or failed.
    std::array<std::optional<PosPdfFont>, 4> fonts;
    bool ready = false;
    // Number of the latest warm-up, by which an older run can tell that it has been overtaken.
    quint64 warmUps = 0;
    std::optional<PosReceiptPdfFonts::Sources> sources;
    // Font file content (SHA-256) to the family it registered; registrations are never removed.
    QHash<QByteArray, QString> registered;
};

PdfFontState &pdfFontState()
{
    static PdfFontState state;
    return state;
}

// Returns a copy, which a load keeps across its await: a setSources in the meantime cannot release
// the downloader that load is waiting on.
PosReceiptPdfFonts::Sources currentPdfFontSources()
{
    PdfFontState &st = pdfFontState();
    if (!st.sources)
        st.sources = PosReceiptPdfFonts::defaultSources();
    return *st.sources;
}

QString pdfFontSlotLabel(PosPdfFontSlot slot)
{
    switch (slot) {
    case PosPdfFontSlot::ArabicRegular:
        return QStringLiteral("Arabic regular");
    case PosPdfFontSlot::ArabicBold:
        return QStringLiteral("Arabic bold");
    case PosPdfFontSlot::LatinRegular:
        return QStringLiteral("Latin regular");
    case PosPdfFontSlot::LatinBold:
        return QStringLiteral("Latin bold");
    }
    return QString();
}

QFont::Weight pdfFontSlotWeight(PosPdfFontSlot slot)
{
    return slot == PosPdfFontSlot::ArabicBold || slot == PosPdfFontSlot::LatinBold ? QFont::Bold : QFont::Normal;
}

// The weight comes from the slot, not from the file: the same bytes given for ArabicRegular and
// ArabicBold are registered once and yield two fonts of one family, Normal and Bold. Raises
// PosFormatException for an unknown header and for bytes the font database refuses.
PosPdfFont registerPdfFont(const QByteArray &bytes, PosPdfFontSlot slot, const QString &source)
{
    if (!PosReceiptPdfFonts::isValidTtfBytes(bytes))
        throw PosFormatException("Not a valid TTF/OTF font file");
    PdfFontState &st = pdfFontState();
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    QString family = st.registered.value(key);
    if (family.isEmpty()) {
        // A negative id is Qt's refusal. The map is filled only once a family is known, so refused
        // bytes are tried afresh the next time.
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw PosFormatException("Not a valid TTF/OTF font file");
        family = families.first();
        st.registered.insert(key, family);
    }
    return PosPdfFont{family, pdfFontSlotWeight(slot), source};
}

PosPdfFont loadPdfFontAsset(const QString &path, PosPdfFontSlot slot)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return registerPdfFont(file.readAll(), slot, path);
}

QCoro::Task<PosPdfFont> loadPdfFontSlot(PosPdfFontSlot slot)
{
    const PosReceiptPdfFonts::Sources sources = currentPdfFontSources();
    // C++ allows no co_await inside a catch block, so the handler only saves the message and the
    // download follows after it.
    QString failure;
    try {
        co_return loadPdfFontAsset(sources.assetPaths[std::size_t(slot)], slot);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    qDebug().noquote() << QStringLiteral("PosReceiptPdfFonts: %1 asset failed (%2), using the downloadable font")
                              .arg(pdfFontSlotLabel(slot), failure);
    if (!sources.downloader)
        throw std::runtime_error("No font download is configured");
    const QByteArray bytes = co_await sources.downloader->fetch(slot);
    co_return registerPdfFont(bytes, slot, QStringLiteral("download"));
}

} // namespace

PosReceiptPdfFonts::Sources PosReceiptPdfFonts::defaultSources()
{
    Sources s;
    // Must follow the slot numbering, since loadPdfFontSlot picks the path by the slot's value.
    s.assetPaths = {PosFontAssets::sansArabicRegular, PosFontAssets::sansArabicBold, PosFontAssets::sansRegular,
                    PosFontAssets::sansBold};
    // A downloader that cannot be built leaves the pointer null. The assets still load, and only a
    // slot whose asset fails then raises.
    try {
        s.downloader = PosHttpFontDownloader::standard();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("PosReceiptPdfFonts: no font download (%1)").arg(QString::fromUtf8(e.what()));
    }
    return s;
}

// Registrations are kept, so a font whose bytes are already known gets its family back without
// being registered again.
void PosReceiptPdfFonts::setSources(Sources sources)
{
    PdfFontState &st = pdfFontState();
    st.sources = std::move(sources);
    QMutexLocker hold(&st.lock);
    st.fonts = {};
    st.ready = false;
}

QCoro::Task<PosPdfFont> PosReceiptPdfFonts::font(PosPdfFontSlot slot)
{
    // loaded copies the slot and lets go of the lock, so the lock is not held while the load below
    // is awaited.
    if (const auto held = loaded(slot))
        co_return *held;
    const PosPdfFont loadedFont = co_await loadPdfFontSlot(slot);
    PdfFontState &st = pdfFontState();
    QMutexLocker hold(&st.lock);
    st.fonts[std::size_t(slot)] = loadedFont;
    co_return loadedFont;
}

QCoro::Task<PosPdfFont> PosReceiptPdfFonts::regular()
{
    return font(PosPdfFontSlot::ArabicRegular);
}

QCoro::Task<PosPdfFont> PosReceiptPdfFonts::bold()
{
    return font(PosPdfFontSlot::ArabicBold);
}

QCoro::Task<PosPdfFont> PosReceiptPdfFonts::latinRegular()
{
    return font(PosPdfFontSlot::LatinRegular);
}

QCoro::Task<PosPdfFont> PosReceiptPdfFonts::latinBold()
{
    return font(PosPdfFontSlot::LatinBold);
}

QCoro::Task<PosPdfTheme> PosReceiptPdfFonts::theme()
{
    const PosPdfFont latin = co_await latinRegular();
    const PosPdfFont base = co_await regular();
    const PosPdfFont boldFont = co_await bold();
    // Answered by the slot filled for base, unless it was emptied in between.
    const PosPdfFont textFont = co_await regular();
    PosPdfTheme t;
    t.base = base;
    t.bold = boldFont;
    t.fallback = {latin.family};
    t.defaultStyle.family = textFont.family;
    t.defaultStyle.fallback = {latin.family};
    t.defaultStyle.color = Qt::black;
    co_return t;
}

QCoro::Task<void> PosReceiptPdfFonts::warmUp()
{
    PdfFontState &st = pdfFontState();
    // Of two overlapping runs 1 and 2, the first finds 2 in the counter at its end and leaves the
    // flag alone.
    const quint64 run = ++st.warmUps;
    {
        QMutexLocker hold(&st.lock);
        st.fonts = {};
        st.ready = false;
    }

    // Eager tasks: the four loads run at once.
    QCoro::Task<PosPdfFont> loads[] = {regular(), bold(), latinRegular(), latinBold()};
    // The remaining loads are awaited after a failure too, so one bad slot does not keep the
    // others from being filled. The error raised is the first in array order, not the first in
    // time.
    std::exception_ptr first;
    for (auto &load : loads) {
        try {
            co_await std::move(load);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_await theme();
    // A newer warm-up has emptied the fonts again; it sets the flag itself.
    if (run == pdfFontState().warmUps) {
        QMutexLocker hold(&pdfFontState().lock);
        pdfFontState().ready = true;
    }
}

bool PosReceiptPdfFonts::fontsReady()
{
    PdfFontState &st = pdfFontState();
    QMutexLocker hold(&st.lock);
    return st.ready;
}

PosPdfTextStyle PosReceiptPdfFonts::apply(const PosPdfTextStyle &style)
{
    PosPdfTextStyle out = style;
    out.color = Qt::black;
    PdfFontState &st = pdfFontState();
    const bool isBold = style.isBold();
    QMutexLocker hold(&st.lock);
    const auto &font = st.fonts[std::size_t(isBold ? PosPdfFontSlot::ArabicBold : PosPdfFontSlot::ArabicRegular)];
    const auto &fallback = st.fonts[std::size_t(isBold ? PosPdfFontSlot::LatinBold : PosPdfFontSlot::LatinRegular)];
    // Tested before the fallback: without the main font, the Latin one is not put into the style
    // either.
    if (!font)
        return out;
    out.family = font->family;
    if (fallback)
        out.fallback = {fallback->family};
    return out;
}

std::optional<PosPdfFont> PosReceiptPdfFonts::loaded(PosPdfFontSlot slot)
{
    PdfFontState &st = pdfFontState();
    QMutexLocker hold(&st.lock);
    return st.fonts[std::size_t(slot)];
}

bool PosReceiptPdfFonts::isValidTtfBytes(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return false;
    // The first signature needs its explicit length because it begins with a zero byte: read as a
    // C string it would be empty.
    const QByteArray head = bytes.left(4);
    return head == QByteArray("\x00\x01\x00\x00", 4) || head == QByteArrayLiteral("OTTO")
        || head == QByteArrayLiteral("true");
}
