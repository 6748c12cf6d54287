#pragma once

#include "domain/view_models/pos_report_views.h"
#include "widgets/pos_dialog_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class PosProgressRing;
class ShiftDrawerCard;
class ShiftSummaryRowsPanel;
class PosRepositories;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The shift at a glance from the tables overview: dine-in tables and delivery orders, each open
// or settled, with counts, guests and amounts, and the cash the drawer should hold. Only reads;
// the snapshot comes from the 30-second cache. An overlay of the window, on the kit's frame at a
// size of its own.
class ShiftTablesSummaryDialog : public PosDialogFrame
{
    Q_OBJECT

public:
    enum Area { dineIn = 0, delivery = 1 };
    enum SubTab { open = 0, settled = 1 };

    explicit ShiftTablesSummaryDialog(std::shared_ptr<const PosRepositories> repositories, QWidget *parent = nullptr);
    ~ShiftTablesSummaryDialog() override;

    // Opens the dialog over the opener's window and completes when it closes.
    static QCoro::Task<void> show(QWidget *opener, std::shared_ptr<const PosRepositories> repositories);
    // The dialog's size for a window: by size class, then at least 16 px from every edge.
    static QSize dialogSize(const QSize &window);
    // The area and sub-tab chosen after a load.
    static std::pair<Area, SubTab> defaultTabs(const ShiftTablesSummaryView &summary);
    // 250-rounded whole dinars in the "#,###" pattern, a blank and the symbol when there is one.
    static QString iqdAmount(double value, const QString &symbol);
    // The symbol written directly in front of the figure.
    static QString foreignAmount(double value, const QString &symbol);
    // Whether the drawer card shows at all.
    static bool showsDrawer(const ShiftFinancialView &financial);

    // As large as the overlay allows: it bounds the panel to the size for the window.
    static constexpr int unboundedHint = 4096;
    QSize sizeHint() const override { return QSize(unboundedHint, unboundedHint); }
    bool hasHeightForWidth() const override { return false; }

    QCoro::Task<void> load();
    void selectArea(Area area);
    void selectSubTab(SubTab tab);
    void close();

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<ShiftTablesSummaryView> &summary() const { return m_summary; }
    Area area() const { return m_area; }
    SubTab subTab() const { return m_subTab; }
    // The rows shown now.
    QList<ShiftTableRowView> rows() const;

    // The parts, as drawn now.
    QWidget *drawerCard() const;
    // The drawer's chips as texts, in order, and its total line.
    QStringList drawerChipTexts() const;
    QString drawerTotalText() const;
    QList<QAbstractButton *> areaTabs() const { return {m_areaTabs[0], m_areaTabs[1]}; }
    QList<QAbstractButton *> subTabChips() const { return {m_subChips[0], m_subChips[1]}; }
    // The counts a sub-tab's chip shows under its title, with their words.
    QString subTabCountText(SubTab tab) const;
    QWidget *emptyView() const;
    QLabel *emptyLabel() const;
    QScrollArea *rowsArea() const;
    // The rows' widgets, in order.
    QList<QWidget *> rowWidgets() const;
    QLabel *errorLabel() const { return m_errorLabel; }
    QToolButton *footerRefresh() const { return m_footerRefresh; }
    QPushButton *closeButton() const { return m_closeButton; }

signals:
    void loadFinished();

private:
    void build();
    void redraw();
    void scrollRowsToStartLater();

    const std::shared_ptr<const PosRepositories> m_repos;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<ShiftTablesSummaryView> m_summary;
    Area m_area = dineIn;
    SubTab m_subTab = settled;
    quint64 m_generation = 0;

    QStackedLayout *m_content = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_mainView = nullptr;
    ShiftDrawerCard *m_drawer = nullptr;
    QAbstractButton *m_areaTabs[2] = {nullptr, nullptr};
    QAbstractButton *m_subChips[2] = {nullptr, nullptr};
    ShiftSummaryRowsPanel *m_rows = nullptr;
    QToolButton *m_footerRefresh = nullptr;
    QPushButton *m_closeButton = nullptr;
};
