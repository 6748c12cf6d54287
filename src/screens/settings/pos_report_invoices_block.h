#pragma once

#include "domain/view_models/pos_report_views.h"
#include "screens/settings/pos_invoice_rows_view.h"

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

class PosElidedLabel;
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
    // The list on its way, or the failure of its load (told in its place with a retry); the rows
    // of the answer that did not read, counted in a line under the title.
    void setListState(bool loading, std::exception_ptr failure, std::function<void()> retry, qint64 unreadableRows);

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
    // The count of rows that did not read; hidden when every row read.
    QLabel *unreadableLine() const { return m_unreadableLine; }
    // The failure of the list's load with its retry; none while the list came.
    class PosAppErrorState *failurePanel() const { return m_failure; }
    QWidget *headerRow() const { return m_header; }

signals:
    // A detail fetch ended (stored, failed or dropped).
    void detailSettled(qint64 orderId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each head's whole word when the four shared columns can hold them all: a column whose head is
    // longer than its share takes the width from the others (the rows follow the heads).
    void fitHeads();
    friend class PosInvoiceRowsView;
    QCoro::Task<void> fetchDetail(qint64 orderId);
    void showListFailure();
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
    bool m_listLoading = false;
    std::exception_ptr m_listFailure;
    std::function<void()> m_retryList;
    qint64 m_unreadableRows = 0;

    class QVBoxLayout *m_column;
    QLabel *m_title;
    class ReportTag *m_hint;
    QLabel *m_empty;
    QLabel *m_unreadableLine;
    class PosAppErrorState *m_failure = nullptr;
    QWidget *m_divider;
    QWidget *m_header;
    QList<PosElidedLabel *> m_heads;
    PosInvoiceRowsView *m_rows;
};
