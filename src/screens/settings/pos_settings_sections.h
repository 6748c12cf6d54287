#pragma once

#include "domain/view_models/pos_report_views.h"
#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_debt_accounts_section.h"
#include "screens/settings/pos_item_note_presets_section.h"
#include "screens/settings/pos_period_filter_bar.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_stations_section.h"
#include "screens/settings/pos_shift_tax_section.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PosEditableText;
class PosRepositories;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The section bodies of the settings and reports screen, each with exactly the inputs the screen
// hands it. These are the first cut: the report sections show the real period filter and their
// headline figures, the shift-and-tax section its fields; the other sections name themselves.
// The screen refreshes a body in place with new inputs, never builds it again.

struct PosReportsSectionInputs
{
    // shiftMode, loading (the range load), the range, periodLabel, the period and register actions.
    PosPeriodFilterInputs filter;
    QString summaryPeriodLabel;
    QString salesLabel;
    qint64 completedOrders = 0;
    QString debtsLabel;
    qint64 debtOrders = 0;
    qint64 openOrders = 0;
    QString openSalesLabel;
    qint64 hospitalityOrders = 0;
    QString hospitalityLabel;
    QList<ReportInvoiceView> invoices;
    std::optional<CashDrawerReportView> cashDrawer;
    bool canPrint = true;
    QString baseCurrencyName;
    QString currencySymbol;
    std::function<QCoro::Task<ReportInvoiceDetailView>(qint64)> loadInvoiceDetail;
    std::function<void()> onOpenDebts;
    std::function<void()> onPrintDaily;
    std::function<void()> onPrintCashDrawer;
};

struct PosDebtsSectionInputs
{
    PosPeriodFilterInputs filter;
    QString grandTotalLabel;
    qint64 ordersCount = 0;
    qint64 accountsCount = 0;
    QList<DebtAccountView> accounts;
};

struct PosStationSalesSectionInputs
{
    PosPeriodFilterInputs filter;
    QString grandRevenueLabel;
    QString grandQtyLabel;
    qint64 stationsCount = 0;
    QList<StationSalesStationView> stations;
    bool canPrint = true;
    std::function<void()> onPrintReport;
    std::function<void(const StationSalesStationView &)> onPrintStation;
};

struct PosKitchenVoidsSectionInputs
{
    PosPeriodFilterInputs filter;
    qint64 itemsCount = 0;
    QString totalLabel;
    QList<KitchenVoidItemView> rows;
    bool canPrint = true;
    std::function<void()> onPrint;
    bool marketMode = false;
};

// The report sections: the period filter over a row of headline figures.
class PosReportSectionBody : public QWidget
{
    Q_OBJECT

public:
    explicit PosReportSectionBody(QWidget *parent = nullptr);

    PosPeriodFilterBar *filterBar() const { return m_filter; }

protected:
    struct Figure
    {
        QString captionKey;
        QString value;
    };
    void showFigures(const PosPeriodFilterInputs &filter, const QList<Figure> &figures);
    // A print button below the figures.
    QPushButton *addPrintButton(const QString &name, std::function<void()> onTap);

private:
    PosPeriodFilterBar *m_filter = nullptr;
    QWidget *m_figures = nullptr;
    QVBoxLayout *m_column;
    QVBoxLayout *m_extra;
    QString m_figuresSignature;
};

class PosReportsSection : public PosReportSectionBody
{
    Q_OBJECT

public:
    explicit PosReportsSection(QWidget *parent = nullptr);
    void setInputs(const PosReportsSectionInputs &inputs);
    const PosReportsSectionInputs &inputs() const { return m_inputs; }

private:
    PosReportsSectionInputs m_inputs;
};

class PosDebtsSection : public PosReportSectionBody
{
    Q_OBJECT

public:
    explicit PosDebtsSection(QWidget *parent = nullptr);
    void setInputs(const PosDebtsSectionInputs &inputs);
    const PosDebtsSectionInputs &inputs() const { return m_inputs; }

private:
    PosDebtsSectionInputs m_inputs;
};

class PosStationSalesSection : public PosReportSectionBody
{
    Q_OBJECT

public:
    explicit PosStationSalesSection(QWidget *parent = nullptr);
    void setInputs(const PosStationSalesSectionInputs &inputs);
    const PosStationSalesSectionInputs &inputs() const { return m_inputs; }
    QPushButton *printButton() const { return m_print; }

private:
    PosStationSalesSectionInputs m_inputs;
    QPushButton *m_print;
};

class PosKitchenVoidsSection : public PosReportSectionBody
{
    Q_OBJECT

public:
    explicit PosKitchenVoidsSection(QWidget *parent = nullptr);
    void setInputs(const PosKitchenVoidsSectionInputs &inputs);
    const PosKitchenVoidsSectionInputs &inputs() const { return m_inputs; }
    QPushButton *printButton() const { return m_print; }

private:
    PosKitchenVoidsSectionInputs m_inputs;
    QPushButton *m_print;
};

// A section whose body comes later: its icon and subtitle. The order history answers a reload.
class PosSectionPlaceholder : public QWidget
{
    Q_OBJECT

public:
    PosSectionPlaceholder(const QString &iconGlyph, const QString &textKey, QWidget *parent = nullptr);

private:
    QLabel *m_text = nullptr;
};

class PosAppOrdersHistorySection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    PosAppOrdersHistorySection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent = nullptr);
    // Loads the history again.
    QCoro::Task<void> reload();
    int reloadCount() const { return m_reloads; }

private:
    std::shared_ptr<const PosRepositories> m_repositories;
    int m_reloads = 0;
};

// An amount label of the report mappers ("1,250 IQD") laid out for the page's direction: the signed
// figure keeps its order and its minus sign beside text of either direction.
QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction);
