#pragma once

#include "core/json.h"
#include "domain/entities/pos_order_summary_entity.h"
#include "domain/view_models/pos_app_order_views.h"
#include "services/permissions/pos_permissions.h"

#include "widgets/app_order_card_grid.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppOrderCard;
class AppOrdersEmpty;
class PosDateInputField;
class PosHistoryOrdersGrid;
class PosProgressRing;
class PosRepositories;
class PosStyledButton;
class ReportHeadline;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The orders guests placed online over a date range, as the server keeps them: the dates, a status
// filter, a search by order number or phone that never reaches the server, the period's totals, the
// cards of the orders and a printed list. Unlike the report sections it keeps its own state and
// fetches its own data. Of overlapping fetches only the newest one's answer is taken.
class PosAppOrdersHistorySection : public QWidget
{
    Q_OBJECT

public:
    // Currency, the orders' print maps, the period label, the restaurant name and the summary map.
    using PrintHistory = std::function<QCoro::Task<bool>(QString, QList<Json>, QString, QString, Json)>;

    struct Options
    {
        // The signed-in user's rights: fetching and printing need "pos.orders".
        PosPermissions permissions;
        // Today's local date; the system's when not given.
        std::function<QDate()> today;
        // The history print; the terminal's own when not given.
        PrintHistory print;
    };

    PosAppOrdersHistorySection(std::shared_ptr<const PosRepositories> repositories, Options options,
                               QWidget *parent = nullptr);
    ~PosAppOrdersHistorySection() override;

    // Fetches the history of the dates and status chosen.
    QCoro::Task<void> reload();
    int reloadCount() const { return m_reloads; }

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<PosOrderSummaryEntity> &orders() const { return m_orders; }
    const std::optional<PosAppOrdersHistoryView> &view() const { return m_view; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    const QString &status() const { return m_status; }
    QList<PosOrderSummaryEntity> visibleOrders() const;

    void setRangeFrom(const QDate &day);
    void setRangeTo(const QDate &day);
    void setToday();
    void setStatus(const QString &status);
    QCoro::Task<void> printReport();

    // The parts, as drawn now.
    PosDateInputField *fromField() const { return m_fromField; }
    PosDateInputField *toField() const { return m_toField; }
    PosStyledButton *todayButton() const { return m_todayButton; }
    PosStyledButton *showButton() const { return m_showButton; }
    QList<PosStyledButton *> statusChips() const { return m_chips; }
    QLineEdit *searchEdit() const { return m_search; }
    QWidget *summaryBlock() const { return m_summary; }
    ReportHeadline *summaryHeadline() const { return m_headline; }
    QWidget *usdTile() const { return m_usdTile; }
    QWidget *iqdTile() const { return m_iqdTile; }
    PosStyledButton *printButton() const { return m_printButton; }
    QWidget *errorView() const { return m_errorView; }
    AppOrdersEmpty *emptyPanel() const { return m_empty; }
    PosProgressRing *bodyRing() const { return m_bodyRing; }
    PosHistoryOrdersGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The card of an order id, shown or hidden by the search; none when the order is not loaded.
    AppOrderCard *card(qint64 orderId) const;

    // Columns for a grid width: 3 from 1100, 2 from 720, else 1.
    static int columnsFor(double width);
    // The grid's width: the section's width less 28.
    int gridWidth() const { return width() - 28; }

signals:
    // A fetch ended (answer taken, failure shown or dropped).
    void fetchSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void applyNarrow();
    QString formatMoney(std::optional<double> amount) const;

    const std::shared_ptr<const PosRepositories> m_repos;
    const PosPermissions m_perms;
    const std::function<QDate()> m_today;
    const PrintHistory m_print;
    int m_reloads = 0;
    quint64 m_generation = 0;

    bool m_loading = true;
    std::optional<QString> m_error;
    QList<PosOrderSummaryEntity> m_orders;
    std::optional<PosAppOrdersHistoryView> m_view;
    QDate m_from;
    QDate m_to;
    QString m_status = QStringLiteral("all");
    QString m_searchText;

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    PosProgressRing *m_pullRing;
    QLabel *m_dateTitle;
    QWidget *m_dateFields;
    class QBoxLayout *m_dateFieldsLayout;
    PosDateInputField *m_fromField;
    PosDateInputField *m_toField;
    PosStyledButton *m_todayButton;
    PosStyledButton *m_showButton;
    PosProgressRing *m_showRing;
    QLabel *m_periodLabel;
    QList<PosStyledButton *> m_chips;
    QLineEdit *m_search;
    QWidget *m_searchField;
    QWidget *m_summary;
    ReportHeadline *m_headline;
    QWidget *m_iqdTile;
    QWidget *m_usdTile;
    PosStyledButton *m_printButton;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    PosProgressRing *m_bodyRing;
    QWidget *m_errorView = nullptr;
    QString m_errorViewText;
    AppOrdersEmpty *m_empty;
    PosHistoryOrdersGrid *m_grid;
    // Pulling down at the top.
    std::optional<double> m_pullStart;
    bool m_pullArmed = false;
};

// The cards of the visible orders in columns, 12 pixels apart, 14 on the sides, 12 above and 24
// below. Each order's card is kept by its id across reloads and searches.
class PosHistoryOrdersGrid : public AppOrderCardGrid
{
    Q_OBJECT

public:
    // History cards, their columns following the section's width (which the sidebar leaves to it).
    explicit PosHistoryOrdersGrid(PosAppOrdersHistorySection *section);
};
