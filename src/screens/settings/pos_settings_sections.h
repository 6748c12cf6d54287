#pragma once

#include "domain/view_models/pos_report_views.h"
#include "domain/view_models/pos_settings_form_view.h"
#include "screens/settings/pos_period_filter_bar.h"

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
// hands it. The report sections have headers of their own (pos_reports_section.h,
// pos_report_sections.h, pos_app_orders_history_section.h); here the shift-and-tax section has its
// fields and the other sections name themselves. The screen refreshes a body in place with new
// inputs, never builds it again.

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

struct PosShiftTaxSectionInputs
{
    std::optional<QString> settingsError;
    PosEditableText *shiftStart = nullptr;
    PosEditableText *shiftEnd = nullptr;
    PosEditableText *usdRate = nullptr;
    PosEditableText *eurRate = nullptr;
    QList<ExchangeCurrencyView> exchangeCurrencies;
    // One rate text per currency code, in the order they were first loaded.
    QList<std::pair<QString, PosEditableText *>> rateTexts;
    QString baseCurrency;
    bool stateTaxEnabled = false;
    bool serviceTaxEnabled = false;
    PosEditableText *stateTaxLabel = nullptr;
    PosEditableText *stateTaxRate = nullptr;
    PosEditableText *serviceTaxLabel = nullptr;
    PosEditableText *serviceTaxRate = nullptr;
    std::function<void(bool)> onStateTaxChanged;
    std::function<void(bool)> onServiceTaxChanged;
    // The text to write the picked time into, and the picker's title (none: "reports.pickTime").
    std::function<void(PosEditableText *, std::optional<QString>)> onPickTime;
};

// Shift times, exchange rates and the two taxes, each field bound to the screen's text.
class PosShiftTaxSection : public QWidget
{
    Q_OBJECT

public:
    explicit PosShiftTaxSection(QWidget *parent = nullptr);
    void setInputs(const PosShiftTaxSectionInputs &inputs);
    const PosShiftTaxSectionInputs &inputs() const { return m_inputs; }

    // The rate field shown for a currency code ("USD", "EUR" or another exchange currency), or
    // the fixed dollar and euro fields while no exchange currency is configured; none when the
    // code has no field.
    QWidget *rateField(const QString &code) const;
    QPushButton *timeTile(bool start) const { return start ? m_startTile : m_endTile; }

private:
    void rebuildRates();
    void applyTexts();

    PosShiftTaxSectionInputs m_inputs;
    QWidget *m_error = nullptr;
    QVBoxLayout *m_errorHolder;
    QPushButton *m_startTile;
    QPushButton *m_endTile;
    QWidget *m_rates;
    QVBoxLayout *m_ratesColumn;
    QList<std::pair<QString, QWidget *>> m_rateFields;
    QString m_ratesSignature;
    QWidget *m_taxes;
};

// A section whose body comes later: its icon and subtitle.
class PosSectionPlaceholder : public QWidget
{
    Q_OBJECT

public:
    PosSectionPlaceholder(const QString &iconGlyph, const QString &textKey, QWidget *parent = nullptr);

private:
    QLabel *m_text = nullptr;
};

class PosDebtAccountsSection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    PosDebtAccountsSection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent = nullptr);

private:
    std::shared_ptr<const PosRepositories> m_repositories;
};

class PosItemNotePresetsSection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    PosItemNotePresetsSection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent = nullptr);

private:
    std::shared_ptr<const PosRepositories> m_repositories;
};

class PosReceiptLayoutSection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    PosReceiptLayoutSection(std::shared_ptr<const PosRepositories> repositories, QWidget *parent = nullptr);
    void setMarketPos(bool marketPos) { m_marketPos = marketPos; }
    bool marketPos() const { return m_marketPos; }

private:
    std::shared_ptr<const PosRepositories> m_repositories;
    bool m_marketPos = false;
};

// The print sections come with the print configuration store; until then they show what they
// are given.
class PosPrintStationsSection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    explicit PosPrintStationsSection(QWidget *parent = nullptr);
    void setInputs(bool marketPos, bool useLocalCashierPrinter);
    bool marketPos() const { return m_marketPos; }
    bool useLocalCashierPrinter() const { return m_useLocalCashierPrinter; }

private:
    bool m_marketPos = false;
    bool m_useLocalCashierPrinter = false;
};

class PosPrintCategoriesListSection : public PosSectionPlaceholder
{
    Q_OBJECT

public:
    explicit PosPrintCategoriesListSection(QWidget *parent = nullptr);
    void setMarketPos(bool marketPos) { m_marketPos = marketPos; }
    bool marketPos() const { return m_marketPos; }

private:
    bool m_marketPos = false;
};

// An amount label of the report mappers ("1,250 IQD") laid out for the page's direction: the signed
// figure keeps its order and its minus sign beside text of either direction.
QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction);
