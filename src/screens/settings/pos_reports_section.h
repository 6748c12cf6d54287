#pragma once

#include "screens/settings/pos_settings_sections.h"

#include <QLabel>
#include <QList>
#include <QWidget>

class PosAppErrorState;
class PosMetricsRow;
class PosPeriodFilterBar;
class PosReportInvoicesBlock;
class PosStyledButton;
class ReportCard;
class ReportHeadline;
class QScrollArea;
class QVBoxLayout;

// The sales report of the shift or a date range: the period filter, the headline card with the
// sales total and the daily print, the cash drawer card, the key figures and the invoices. It
// holds no state of its own: new inputs update the same widgets, so the scroll position stays.
class PosReportsSection : public QWidget
{
    Q_OBJECT

public:
    explicit PosReportsSection(QWidget *parent = nullptr);
    void setInputs(const PosReportsSectionInputs &inputs);
    const PosReportsSectionInputs &inputs() const { return m_inputs; }
    // As when first shown: no invoice open, no fetched detail kept, scrolled to the top.
    void startAfresh();

    PosPeriodFilterBar *filterBar() const { return m_filter; }
    ReportHeadline *headline() const { return m_headline; }
    PosStyledButton *debtsButton() const { return m_debtsButton; }
    PosStyledButton *printButton() const { return m_printButton; }
    // The cash drawer card; hidden without cash drawer figures.
    QWidget *cashDrawerCard() const { return m_drawerHolder; }
    PosStyledButton *drawerPrintButton() const { return m_drawerPrint; }
    // The drawer line of a label key ("reports.balanceIqd" …): its label and its amount; none
    // when the line is not shown.
    std::pair<QLabel *, QLabel *> drawerLine(const QString &key) const;
    PosMetricsRow *metrics() const { return m_metrics; }
    PosReportInvoicesBlock *invoicesBlock() const { return m_invoices; }
    // The error shown in place of the figures and invoices; none while the answer reads.
    PosAppErrorState *unreadablePanel() const { return m_unreadable; }
    QScrollArea *scrollPage() const { return m_scroll; }

    // "1,234,567 د.ع": whole number, halves away from zero, the symbol (or "د.ع") after a blank.
    static QString formatIqd(double amount, const QString &currencySymbol);

private:
    void applyDrawer();
    void applyMetrics();

    PosReportsSectionInputs m_inputs;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    PosPeriodFilterBar *m_filter;
    ReportHeadline *m_headline;
    PosStyledButton *m_debtsButton;
    PosStyledButton *m_printButton;
    QWidget *m_drawerHolder;
    ReportCard *m_drawer;
    QLabel *m_drawerTitle;
    QLabel *m_drawerHint;
    PosStyledButton *m_drawerPrint;
    struct DrawerLine
    {
        QString key;
        QWidget *row;
        QLabel *label;
        QLabel *amount;
    };
    QList<DrawerLine> m_drawerLines;
    QWidget *m_drawerDivider;
    PosMetricsRow *m_metrics = nullptr;
    // Holds the figures' row; it scrolls sideways when the row is wider than the card.
    QScrollArea *m_metricsStrip = nullptr;
    QString m_metricsSignature;
    PosReportInvoicesBlock *m_invoices;
    PosAppErrorState *m_unreadable = nullptr;
};
