#pragma once

#include <QMarginsF>
#include <QString>

#include <optional>

// A PDF page: width, height (none for a roll, which grows with its content) and the format's own
// margin on every side, in points.
struct PosPageFormat
{
    double widthPt = 0;
    std::optional<double> heightPt;
    double marginPt = 0;

    static PosPageFormat a4();
    static PosPageFormat roll58();
    static PosPageFormat roll80();

    bool operator==(const PosPageFormat &) const = default;
};

// How a receipt or a report is put on paper. Built by ReceiptLayoutMapper, which applies the
// allowed sets and ranges; copyWith does not check, the editor keeps its controls in range.
class PosReceiptLayout
{
public:
    struct Values
    {
        int paperMm = 80;
        QString fontScale = QStringLiteral("normal");
        double fontSizePt = 13;
        double lineSpacingPt = 4;
        QString density = QStringLiteral("normal");
        QString align = QStringLiteral("center");
        QString printMethod = QStringLiteral("dialog");
        double marginTop = 8;
        double marginBottom = 8;
        double marginLeft = 8;
        double marginRight = 8;
        bool showRestaurantName = true;
        bool showLogo = false;
        double logoSizePt = 48;
        bool showPhone = false;
        bool showDate = true;
        bool showCashier = true;
        bool showTable = true;
        bool showServiceType = true;
        bool showItemPrices = true;
        bool showItemNotes = true;
        bool showTaxBreakdown = true;
        bool showDualCurrency = true;
        bool showPaidAmounts = true;
        bool showOrderNotes = true;
        bool showThanks = true;
        bool boldHeader = true;

        bool operator==(const Values &) const = default;
    };

    // The fields copyWith may replace; fontScale is always carried over.
    struct Changes
    {
        std::optional<QString> align;
        std::optional<bool> boldHeader;
        std::optional<QString> density;
        std::optional<double> fontSizePt;
        std::optional<double> lineSpacingPt;
        std::optional<double> logoSizePt;
        std::optional<double> marginBottom;
        std::optional<double> marginLeft;
        std::optional<double> marginRight;
        std::optional<double> marginTop;
        std::optional<int> paperMm;
        std::optional<QString> printMethod;
        std::optional<bool> showCashier;
        std::optional<bool> showDate;
        std::optional<bool> showDualCurrency;
        std::optional<bool> showItemNotes;
        std::optional<bool> showItemPrices;
        std::optional<bool> showLogo;
        std::optional<bool> showOrderNotes;
        std::optional<bool> showPaidAmounts;
        std::optional<bool> showPhone;
        std::optional<bool> showRestaurantName;
        std::optional<bool> showServiceType;
        std::optional<bool> showTable;
        std::optional<bool> showTaxBreakdown;
        std::optional<bool> showThanks;
    };

    // The layout of a fresh editor (font size 13).
    PosReceiptLayout() = default;
    explicit PosReceiptLayout(Values values)
        : m_v(std::move(values))
    {
    }

    // The range of every printed base size, whoever sets it.
    static constexpr double minFontSizePt = 5;
    static constexpr double maxFontSizePt = 28;

    const Values &values() const { return m_v; }
    PosReceiptLayout copyWith(const Changes &changes) const;

    int paperMm() const { return m_v.paperMm; }
    bool isA4() const { return m_v.paperMm == 210; }
    const QString &fontScale() const { return m_v.fontScale; }
    double fontSizePt() const { return m_v.fontSizePt; }
    double lineSpacingPt() const { return m_v.lineSpacingPt; }
    const QString &density() const { return m_v.density; }
    const QString &align() const { return m_v.align; }
    const QString &printMethod() const { return m_v.printMethod; }
    double marginTop() const { return m_v.marginTop; }
    double marginBottom() const { return m_v.marginBottom; }
    double marginLeft() const { return m_v.marginLeft; }
    double marginRight() const { return m_v.marginRight; }
    bool showRestaurantName() const { return m_v.showRestaurantName; }
    bool showLogo() const { return m_v.showLogo; }
    double logoSizePt() const { return m_v.logoSizePt; }
    bool showPhone() const { return m_v.showPhone; }
    bool showDate() const { return m_v.showDate; }
    bool showCashier() const { return m_v.showCashier; }
    bool showTable() const { return m_v.showTable; }
    bool showServiceType() const { return m_v.showServiceType; }
    bool showItemPrices() const { return m_v.showItemPrices; }
    bool showItemNotes() const { return m_v.showItemNotes; }
    bool showTaxBreakdown() const { return m_v.showTaxBreakdown; }
    bool showDualCurrency() const { return m_v.showDualCurrency; }
    bool showPaidAmounts() const { return m_v.showPaidAmounts; }
    bool showOrderNotes() const { return m_v.showOrderNotes; }
    bool showThanks() const { return m_v.showThanks; }
    bool boldHeader() const { return m_v.boldHeader; }

    // A4 for 210, the 58 mm roll for 58, the 80 mm roll for anything else.
    PosPageFormat pageFormat() const;
    QMarginsF pageMargins() const;
    // Qt::AlignLeft for "start", centred otherwise.
    Qt::Alignment textAlign() const;
    // The font size held to 5..28, a little smaller when compact.
    double baseFontSize() const;

    bool operator==(const PosReceiptLayout &) const = default;

private:
    Values m_v;
};
