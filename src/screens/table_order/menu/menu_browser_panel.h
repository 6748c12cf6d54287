#pragma once

#include "screens/table_order/menu/menu_browser_index.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class MenuGridModel;
class QAction;
class MenuGridView;
class PosIconView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The browser's view of the screen's state at one menu revision.
struct MenuBrowserState
{
    std::optional<qint64> openCategoryId;
    QString query;
    bool scanning = false;
    QString currencyUnit;
};

// The menu browser: a header strip back to the categories while one is open, the screen's search
// field, then the category grid, one category's items or the scan results. It only shows; the
// screen owns the state and reacts to the taps.
class MenuBrowserPanel : public QFrame
{
    Q_OBJECT

public:
    enum class Mode { CategoryGrid, CategoryOpen, ScanSearch };
    using MoneyText = std::function<QString(double amount)>;

    MenuBrowserPanel(QLineEdit *searchField, MoneyText money, QWidget *parent = nullptr);

    // A new load: lower-cased names and barcodes are computed here once.
    void setMenu(std::shared_ptr<const MenuBrowserIndex> index);
    const std::shared_ptr<const MenuBrowserIndex> &menu() const { return m_index; }
    // Shows the state: mode, filtered rows, the field's hint, the empty texts.
    void showState(const MenuBrowserState &state);

    Mode mode() const { return m_mode; }
    MenuGridView *categoryGrid() const { return m_categoryGrid; }
    MenuGridView *itemGrid() const { return m_itemGrid; }
    QWidget *header() const { return m_header; }

signals:
    void categoryTapped(qint64 categoryId);
    // A row of the index's item list.
    void itemTapped(int itemRow);
    void backTapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString subtitleFor(int kindValue, int indexRow) const;

    QPointer<QLineEdit> m_searchField;
    QAction *m_searchIcon = nullptr;
    MoneyText m_money;
    std::shared_ptr<const MenuBrowserIndex> m_index;
    MenuBrowserState m_state;
    Mode m_mode = Mode::CategoryGrid;
    QVBoxLayout *m_column;
    QFrame *m_header;
    PosIconView *m_headerArrow;
    QLabel *m_headerName;
    QLabel *m_headerCategories;
    QWidget *m_searchRow;
    QStackedWidget *m_stack;
    MenuGridView *m_categoryGrid;
    MenuGridView *m_itemGrid;
    QWidget *m_emptyFace;
    PosIconView *m_emptyIcon;
    QLabel *m_emptyText;
};
