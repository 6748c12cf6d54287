#pragma once

#include "domain/view_models/pos_report_views.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>

#include <exception>
#include <functional>
#include <optional>

class PosInvoiceDetailPanel;
class PosInvoiceRowsView;
class QLabel;
class QWidget;

// The period's invoices in one card: a row per invoice that opens in place to its items, totals
// and payments. The detail is fetched through the loader the first time a row opens and kept for
// the block's life; at most one row is open. The rows are painted by one widget (up to several
// hundred of them), so only the open row's detail is made of real widgets.
class PosReportInvoicesBlock : public QFrame
{
    Q_OBJECT

public:
    using DetailLoader = std::function<QCoro::Task<ReportInvoiceDetailView>(qint64)>;

    explicit PosReportInvoicesBlock(QWidget *parent = nullptr);
    ~PosReportInvoicesBlock() override;

    void setInputs(const QList<ReportInvoiceView> &invoices, bool shiftMode, DetailLoader loadDetail,
                   const QString &baseCurrencyName);
    const QList<ReportInvoiceView> &invoices() const { return m_invoices; }

    // Opens the row of the order id, or closes it when it is the open one.
    void toggle(qint64 orderId);
    // Closes the open row at once and forgets the fetched details; an answer still on its way is
    // dropped.
    void startAfresh();

    std::optional<qint64> expandedId() const { return m_expandedId; }
    std::optional<qint64> loadingId() const { return m_loadingId; }
    std::optional<QString> detailErrorText() const;
    bool hasCachedDetail(qint64 orderId) const { return m_details.contains(orderId); }
    PosInvoiceRowsView *rowsView() const { return m_rows; }
    // The open row's detail area; none while no row is open.
    PosInvoiceDetailPanel *detailPanel() const;
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *headerRow() const { return m_header; }

signals:
    // A detail fetch ended (stored, failed or dropped).
    void detailSettled(qint64 orderId);

private:
    friend class PosInvoiceRowsView;
    QCoro::Task<void> fetchDetail(qint64 orderId);
    void applyTexts();
    void refreshDetail();

    QList<ReportInvoiceView> m_invoices;
    bool m_shiftMode = true;
    DetailLoader m_loadDetail;
    QString m_baseCurrencyName;
    std::optional<qint64> m_expandedId;
    QHash<qint64, ReportInvoiceDetailView> m_details;
    std::optional<qint64> m_loadingId;
    // Counts the fresh starts; a fetch begun before the last one stores nothing.
    quint64 m_fetchEpoch = 0;
    std::exception_ptr m_detailError;

    QLabel *m_title;
    class ReportTag *m_hint;
    QLabel *m_empty;
    QWidget *m_divider;
    QWidget *m_header;
    QList<QLabel *> m_heads;
    PosInvoiceRowsView *m_rows;
};

// The invoice rows, painted: one widget as tall as all rows plus the open row's detail area, which
// paints only the rows its visible part shows and maps taps to rows.
class PosInvoiceRowsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 58;
    static constexpr int expandSlot = 44;
    static constexpr int amountWidth = 96;
    static constexpr int turnMs = 180;
    static constexpr int growMs = 220;

    explicit PosInvoiceRowsView(PosReportInvoicesBlock *block);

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
