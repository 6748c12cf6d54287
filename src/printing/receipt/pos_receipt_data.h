#pragma once

#include "core/json.h"
#include "domain/value_objects/pos_receipt_layout.h"
#include "printing/layout/pos_pdf_document.h"
#include "printing/layout/pos_pdf_style.h"
#include "printing/toolkit/pos_receipt_spacing.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// One line of the receipt as it prints.
struct PosReceiptLine
{
    QString name;
    double qty = 1;
    double unitPrice = 0;
    // Zero on a free line.
    double printedTotal = 0;
    bool isHospitality = false;
    QString note;
    std::optional<QString> variant;
};

// One total row, in the order it prints.
struct PosReceiptTotal
{
    enum class Kind { Breakdown, Final, Paid };

    QString label;
    double amount = 0;
    Kind kind = Kind::Breakdown;
    // The sign of the part paid in another currency; none: the receipt's own currency.
    std::optional<QString> symbol;
};

// Another currency's line under the totals.
struct PosReceiptForeignAmount
{
    QString label;
    double amount = 0;
    QString symbol;
};

// A receipt payload {"restaurant", "order", "receipt", "layout"} read once, with every value the
// roll and the A4 layouts print from. Money values are read strictly: a present value that is not
// a JSON number raises PosJsonTypeError naming its key, and nothing is built.
class PosReceiptData
{
public:
    // `now` is the moment printed when neither the order nor the receipt carries one.
    static PosReceiptData fromPayload(const Json &payload, const QDateTime &now);

    // The payload's "layout" (the default layout when it is missing or no object).
    static PosReceiptLayout layoutOf(const Json &payload);

    const Json &restaurant() const { return m_restaurant; }
    const Json &order() const { return m_order; }
    const Json &receipt() const { return m_receipt; }
    const PosReceiptLayout &layout() const { return m_layout; }
    // A4 with the layout's margins, else the roll of the layout's width, without a height.
    static PosPdfPageFormat pageFormatOf(const PosReceiptLayout &layout);
    PosPdfPageFormat pageFormat() const { return pageFormatOf(m_layout); }

    // The trimmed label of the receipt's "labels" when not empty, else the default of the key
    // (empty for keys whose default prints nothing).
    QString caption(const char *key) const;

    QString lang() const { return m_lang; }
    QString currencySymbol() const { return m_currencySymbol; }
    double baseSize() const { return m_baseSize; }
    double headerSize() const { return m_headerSize; }
    QFont::Weight headerWeight() const { return m_layout.boldHeader() ? QFont::Bold : QFont::Normal; }
    PosPdfAlign textAlign() const { return m_textAlign; }
    const PosReceiptSpacing &spacing() const { return m_spacing; }
    // A regular (or bold) style of the size; fonts are applied by the text builders.
    static PosPdfTextStyle style(double size, bool bold = false);

    QString restaurantName() const;
    QString phone() const;
    void setLogo(std::optional<QImage> logo) { m_logo = std::move(logo); }
    const std::optional<QImage> &logo() const { return m_logo; }

    // The order's "created_at", else the receipt's "printed_at", else the moment given.
    const QDateTime &moment() const { return m_moment; }

    bool isDraft() const;
    bool isPartial() const;
    bool isHospitality() const;
    QString partialCaption() const;
    QString hospitalityCaption() const;
    std::optional<QString> debtLabel() const;
    QString serviceTypeLabel() const;

    // The meta block's entries, caption and value, in print order; empty columns are empty lists.
    struct MetaEntry
    {
        QString caption;
        QString value;
    };
    QList<MetaEntry> metaLeft() const;
    QList<MetaEntry> metaRight() const;

    const QList<PosReceiptLine> &lines() const { return m_lines; }
    // A copy with only the first `kept` lines, which remembers how many it left off.
    PosReceiptData withLinesKept(int kept) const;
    // How many lines a receipt too long for its paper leaves off (0: none).
    int linesLeftOff() const { return m_linesLeftOff; }
    // Breakdown rows (when shown and a subtotal is present), the final line, then paid and change
    // (when shown and the receipt is no draft). A bill paid partly in another currency (dollars,
    // euros or the one a "both:" settlement names) has a paid row per currency: the dinars (when
    // any), then the foreign part with its sign or code. A bill paid all in one other currency has
    // its paid and change rows in that currency.
    QList<PosReceiptTotal> totals() const;
    // The other-currency lines when the layout shows them.
    QList<PosReceiptForeignAmount> foreignAmounts() const;
    // The cashier's table note when it prints, else empty.
    QString tableNote() const;

    // A whole number when within 0.001 of one, else the shortest decimal form.
    static QString quantityText(double qty);

private:
    QString labelFor(const char *key, const char *fallback) const;
    QString taxLabel(const char *key, const char *arabicName) const;
    std::optional<double> money(const char *key) const;

    Json m_restaurant = Json::object();
    Json m_order = Json::object();
    Json m_receipt = Json::object();
    Json m_labels = Json::object();
    PosReceiptLayout m_layout;
    QString m_lang;
    QString m_currencySymbol;
    double m_baseSize = 13;
    double m_headerSize = 17;
    PosPdfAlign m_textAlign = PosPdfAlign::Center;
    PosReceiptSpacing m_spacing;
    std::optional<QImage> m_logo;
    QDateTime m_moment;

    std::optional<double> m_subtotal;
    double m_discount = 0;
    double m_taxState = 0;
    double m_taxService = 0;
    double m_total = 0;
    double m_received = 0;
    double m_paid = 0;
    double m_change = 0;
    // The foreign part carried as paid_usd: dollars, or the currency a "both:" settlement names.
    double m_paidUsd = 0;
    QString m_paidUsdSign = QStringLiteral("$");
    double m_paidEur = 0;
    // The sign of the one other currency a bill was paid in; none: dinars, or dinars with another.
    std::optional<QString> m_tenderSign;
    QList<PosReceiptLine> m_lines;
    int m_linesLeftOff = 0;
    QList<PosReceiptForeignAmount> m_foreign;
};
