#pragma once

#include "printing/layout/pos_pdf_style.h"
#include "printing/toolkit/pos_font_downloader.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// A receipt font registered with the font database.
struct PosPdfFont
{
    QString family;
    QFont::Weight weight = QFont::Normal;
    // The asset path it was read from, or "download".
    QString source;

    bool operator==(const PosPdfFont &) const = default;
};

// The document theme: Arabic text in Noto Sans Arabic, what that lacks in Noto Sans, black ink.
struct PosPdfTheme
{
    PosPdfFont base;
    PosPdfFont bold;
    QStringList fallback;
    PosPdfTextStyle defaultStyle;
};

// The four embedded fonts every printed document uses, loaded once per warm-up and shared by the
// whole process, and the style fix-up every printed text goes through. Only static operations.
//
// A font is registered once per distinct file content and never unregistered, so a warm-up can
// never take a font away from a document that is being built. Loading runs on the UI thread;
// fontsReady, apply and loaded may be called from any thread (documents are also laid out on
// worker threads).
class PosReceiptPdfFonts
{
public:
    // Where the fonts come from: first the assets (resource or file paths, in slot order), then
    // the downloader.
    struct Sources
    {
        std::array<QString, 4> assetPaths;
        std::shared_ptr<PosFontDownloader> downloader;
    };
    // The compiled-in fonts, then the standard downloader.
    static Sources defaultSources();
    // Replaces the sources and empties the slots (what they held came from the old sources).
    static void setSources(Sources sources);

    // The font of each slot, loaded first when the slot is empty; a failed load raises and leaves
    // the slot empty.
    static QCoro::Task<PosPdfFont> regular();
    static QCoro::Task<PosPdfFont> bold();
    static QCoro::Task<PosPdfFont> latinRegular();
    static QCoro::Task<PosPdfFont> latinBold();
    static QCoro::Task<PosPdfFont> font(PosPdfFontSlot slot);

    // Loads Latin regular, Arabic regular and Arabic bold as needed (never Latin bold).
    static QCoro::Task<PosPdfTheme> theme();
    // Empties all four slots and loads them again at once; the first failure is raised and the
    // fonts are then not ready.
    static QCoro::Task<void> warmUp();
    static bool fontsReady();

    // Black ink; the Arabic font of the style's weight with the Latin font of the same weight as
    // fallback. Uses what the slots hold now: an empty font slot changes only the ink, an empty
    // fallback slot keeps the style's own fallback list.
    static PosPdfTextStyle apply(const PosPdfTextStyle &style);

    // What the slot holds now.
    static std::optional<PosPdfFont> loaded(PosPdfFontSlot slot);

    // TrueType (00 01 00 00), OpenType ("OTTO") or Apple TrueType ("true") headers only.
    static bool isValidTtfBytes(const QByteArray &bytes);
};
