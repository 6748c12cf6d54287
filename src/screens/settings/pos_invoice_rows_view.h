#pragma once

#include "domain/view_models/pos_report_views.h"

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class PosInvoiceDetailPanel;
class PosReportInvoicesBlock;
class QFontMetrics;
class QPainter;

// The invoice rows, painted: one widget as tall as all rows plus the open row's detail area, which
// paints only the rows its visible part shows and maps taps to rows.
class PosInvoiceRowsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 58;
    static constexpr int expandSlot = 44;
    static constexpr int amountWidth = 96;
    // The invoice, table, date and settlement columns, which share the width left.
    static constexpr int sharedColumns = 4;
    static constexpr int turnMs = 180;
    static constexpr int growMs = 220;

    explicit PosInvoiceRowsView(PosReportInvoicesBlock *block);

    // A payment label split at its " · " into lines no wider than the width where they can be:
    // each line takes as many parts as fit, three lines at most (dinars, a foreign currency and
    // the change).
    static QStringList amountLines(const QString &amount, const QFontMetrics &metrics, int width);
    // The amount column's lines as a row draws them on a page of the direction: the invoice's
    // payment lines (else its total) isolated part by part, on one line when it fits the column.
    static QStringList amountTextLines(const ReportInvoiceView &invoice, const QFontMetrics &metrics,
                                       Qt::LayoutDirection direction);

    int rowCount() const;
    // The row's rectangle in this widget; its detail area lies right under it.
    QRect rowRect(int index) const;
    int rowAt(int y) const;
    int indexOf(qint64 orderId) const;
    // The open row's arrow turn in degrees (0 … 180).
    double arrowAngle(qint64 orderId) const;
    // The current height of the open row's detail area.
    int openDetailHeight() const;
    bool isAnimating() const;
    // Ends the running animations at once (tests, screenshots).
    void finishAnimations();
    PosInvoiceDetailPanel *panel() const { return m_panel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PosReportInvoicesBlock;
    // The block opened, closed or switched rows, or the open detail changed.
    void openChanged(std::optional<qint64> previous, std::optional<qint64> now);
    void detailChanged(bool animate = true);
    double growProgress() const;
    void relayout();
    int detailTarget() const;
    int areaHeight(qint64 orderId) const;
    void paintRow(QPainter &p, const ReportInvoiceView &invoice, const QRect &box, bool open) const;

    PosReportInvoicesBlock *m_block;
    PosInvoiceDetailPanel *m_panel = nullptr;
    // The row that is closing and the height its area had when it began to close.
    std::optional<qint64> m_closingId;
    int m_closingFrom = 0;
    // The open area's height when it began to grow (0 for a row that just opened).
    int m_openFrom = 0;
    // The row whose arrow turns back.
    std::optional<qint64> m_turnFrom;
    // The open area as last laid out.
    std::optional<qint64> m_lastOpenId;
    int m_lastOpenHeight = 0;
    QVariantAnimation m_grow;
    QVariantAnimation m_turn;
    int m_pressRow = -1;
    // The settlement labels as wrapped, by label and width.
    mutable QHash<QString, QStringList> m_badgeLines;
    // The arrow glyph by colour and pixel ratio.
    mutable QHash<QString, QPixmap> m_arrows;
};
