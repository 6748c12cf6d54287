/*
 * Shows the menu as a grid of categories or of items, with a back strip, a search row and a face
 * for empty results. The owner pushes in the menu with setMenu and the query, open category and
 * scanning flag with showState, which derives the mode, asks the index for matching rows and gives
 * them to the grid in use. Taps leave only as signals: the panel does not open a category itself
 * but waits for the next showState. Texts depend on both state and language, so state changes and
 * language changes end in the same retranslate.
 */
#include "screens/table_order/menu/menu_browser_panel.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/menu/menu_grid_model.h"
#include "screens/table_order/menu/menu_grid_view.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// The search field comes from the caller and may be null; the search row then stays empty and has
// no icon. The panel does not listen to its text, which arrives as the query in showState.
MenuBrowserPanel::MenuBrowserPanel(QLineEdit *searchField, MoneyText money, QWidget *parent)
    : QFrame(parent)
    , m_searchField(searchField)
    , m_money(std::move(money))
{
    setObjectName(QStringLiteral("menuBrowser"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::none);

    // Tapping anywhere on the strip goes back to the categories (see mousePressEvent).
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("menuCategoryHeader"));
    m_header->setMinimumHeight(PosTap::large);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(PosPadding::slimRow);
    // Points back the way the page reads: left in left-to-right pages, right in right-to-left ones.
    m_headerArrow = new PosIconView(PosIcons::arrowBack, 22, posRoleColor(PosColorRole::text), m_header);
    m_headerArrow->setGlyph(layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack);
    m_headerArrow->setObjectName(QStringLiteral("menuCategoryBack"));
    // The arrow and both labels let mouse events through, so a press on them reaches the strip
    // and, as a plain frame ignores it, the panel's mousePressEvent.
    m_headerArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(m_headerArrow);
    m_headerName = PosKit::label(QString(), PosRoles::orderDrawerTitle, m_header);
    m_headerName->setObjectName(QStringLiteral("menuCategoryName"));
    m_headerName->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(m_headerName, 1);
    m_headerCategories = new QLabel(m_header);
    m_headerCategories->setTextFormat(Qt::PlainText);
    m_headerCategories->setObjectName(QStringLiteral("menuCategoriesLink"));
    m_headerCategories->setAttribute(Qt::WA_TransparentForMouseEvents);
    setPosRole(m_headerCategories, PosRoles::accentText);
    headerRow->addWidget(m_headerCategories);
    m_column->addWidget(m_header);

    m_searchRow = new QWidget(this);
    auto *searchRowLayout = new QHBoxLayout(m_searchRow);
    searchRowLayout->setContentsMargins(PosPadding::searchRow);
    if (m_searchField) {
        searchRowLayout->addWidget(m_searchField);
        m_searchIcon = m_searchField->addAction(QIcon(), QLineEdit::LeadingPosition);
    }
    m_column->addWidget(m_searchRow);

    m_stack = new QStackedWidget(this);
    // Runs later, whenever a grid wants a subtitle, and reads the menu and currency held by the
    // panel at that moment.
    auto subtitle = [this](MenuGridModel::Kind kind, int row) { return subtitleFor(int(kind), row); };
    m_categoryGrid = new MenuGridView(new MenuGridModel(MenuGridModel::Kind::Categories, subtitle), m_stack);
    m_itemGrid = new MenuGridView(new MenuGridModel(MenuGridModel::Kind::Items, subtitle), m_stack);
    // Categories are reported by id, items by the row the grid passes on.
    connect(m_categoryGrid, &MenuGridView::tileTapped, this,
            [this](qint64 id, int) { emit categoryTapped(id); });
    connect(m_itemGrid, &MenuGridView::tileTapped, this, [this](qint64, int row) { emit itemTapped(row); });
    m_emptyFace = new QWidget(m_stack);
    m_emptyFace->setObjectName(QStringLiteral("menuEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_emptyFace);
    m_emptyIcon = new PosIconView(PosIcons::inbox, 40, posRoleColor(PosColorRole::mutedText), m_emptyFace);
    m_emptyText = new QLabel(m_emptyFace);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setObjectName(QStringLiteral("menuEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_categoryGrid);
    m_stack->addWidget(m_itemGrid);
    m_stack->addWidget(m_emptyFace);
    m_column->addWidget(m_stack, 1);

    // Registered last, because retranslate touches the header, the search icon, the empty face and
    // the category grid.
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
}

void MenuBrowserPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        m_headerArrow->setGlyph(layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack);
    QFrame::changeEvent(event);
}

void MenuBrowserPanel::mousePressEvent(QMouseEvent *event)
{
    // The strip is a direct child of the panel, so its geometry and the event position share
    // coordinates. The visibility test matters because a hidden widget keeps its geometry, and a
    // press there would still go back.
    if (m_header->isVisible() && m_header->geometry().contains(event->position().toPoint())) {
        emit backTapped();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

// The row counts in the full menu lists, not in the filtered ones, and must lie within them.
// Without a money formatter a price of 4.5 reads 4.5, a blank and the currency unit.
QString MenuBrowserPanel::subtitleFor(int kindValue, int indexRow) const
{
    if (!m_index)
        return {};
    if (MenuGridModel::Kind(kindValue) == MenuGridModel::Kind::Categories) {
        const qint64 id = m_index->categories().at(indexRow).id();
        return posL10n().tCount(QStringLiteral("order.itemsCount"), m_index->itemCountOfCategory(id));
    }
    const double price = m_index->items().at(indexRow).price();
    return (m_money ? m_money(price) : QString::number(price)) + u' ' + m_state.currencyUnit;
}

void MenuBrowserPanel::setMenu(std::shared_ptr<const MenuBrowserIndex> index)
{
    // Both grids get the new index before showState runs, since the rows it sets are positions in
    // that index. Running it again with the unchanged state replaces rows that pointed into the
    // former menu.
    m_index = std::move(index);
    m_categoryGrid->gridModel()->setIndex(m_index);
    m_itemGrid->gridModel()->setIndex(m_index);
    showState(m_state);
}

void MenuBrowserPanel::showState(const MenuBrowserState &state)
{
    // Kept before m_state is overwritten, to tell a real change of view from a new query or menu.
    // setMenu passes m_state itself, in which case nothing counts as changed.
    const std::optional<qint64> previousOpen = m_state.openCategoryId;
    const Mode previousMode = m_mode;
    m_state = state;
    const bool hasQuery = !state.query.trimmed().isEmpty();
    // An open category wins over scanning: with scanning on and 12 typed, the whole menu is
    // searched only while no category is open. Without scanning, the same text filters the
    // categories.
    if (state.openCategoryId)
        m_mode = Mode::CategoryOpen;
    else if (state.scanning && hasQuery)
        m_mode = Mode::ScanSearch;
    else
        m_mode = Mode::CategoryGrid;

    // Stands in until a menu is set; it yields no rows, so the empty face is shown.
    const MenuBrowserIndex empty;
    const MenuBrowserIndex &index = m_index ? *m_index : empty;
    // The category grid is one scroll key, each open category its own, scan results none kept.
    const qint64 scrollKey = m_mode == Mode::CategoryOpen ? *state.openCategoryId : -1;
    if (m_mode == Mode::CategoryGrid) {
        m_categoryGrid->gridModel()->setRows(index.visibleCategoryRows(state.query));
        if (previousMode != Mode::CategoryGrid)
            m_categoryGrid->restoreScroll();
    } else {
        // Only a change of category or mode switches the scroll key. Typing within an open
        // category keeps the key and replaces just the rows.
        if (previousOpen != state.openCategoryId || previousMode != m_mode) {
            m_itemGrid->switchScrollKey(m_mode == Mode::CategoryOpen ? scrollKey : -2);
        }
        m_itemGrid->gridModel()->setRows(index.visibleItemRows(state.query, state.openCategoryId, state.scanning));
        // Restored after the new rows are in, because the reachable scroll range depends on them.
        if (previousOpen != state.openCategoryId || previousMode != m_mode)
            m_itemGrid->restoreScroll();
    }

    // Counted only now that the rows are set; the grid of the other mode may still hold rows from
    // earlier.
    const bool noRows = m_mode == Mode::CategoryGrid ? m_categoryGrid->gridModel()->rowCount() == 0
                                                     : m_itemGrid->gridModel()->rowCount() == 0;
    m_stack->setCurrentWidget(noRows ? m_emptyFace : m_mode == Mode::CategoryGrid ? m_categoryGrid : m_itemGrid);
    PosKit::setShown(m_header, m_mode == Mode::CategoryOpen);
    // The field: less room above it under the header strip.
    m_searchRow->layout()->setContentsMargins(m_mode == Mode::CategoryOpen ? PosPadding::slimRow : PosPadding::searchRow);
    // Comes last, as the hint, the header name and the empty text depend on the state and mode set
    // above.
    retranslate();
}

void MenuBrowserPanel::retranslate()
{
    const PosL10n &l10n = posL10n();
    // The name is refreshed only while a category is open, as the strip is hidden otherwise. A
    // general section title replaces it when the menu does not hold that id.
    if (m_index && m_state.openCategoryId) {
        const std::optional<PosMenuCategoryView> category = m_index->category(*m_state.openCategoryId);
        m_headerName->setText(category ? category->name() : l10n.t(QStringLiteral("order.section")));
    }
    m_headerCategories->setText(l10n.t(QStringLiteral("order.categories")));
    if (m_searchField) {
        QString hint;
        // Scanning decides the hint first, even with a category open, because barcodes are matched
        // there too.
        if (m_state.scanning)
            hint = QStringLiteral("order.searchItemOrBarcode");
        else
            hint = m_state.openCategoryId ? QStringLiteral("order.searchItem") : QStringLiteral("order.searchCategory");
        m_searchField->setPlaceholderText(l10n.t(hint));
        // A scanner mark in the accent red while scanning, else a search mark.
        if (m_searchIcon)
            m_searchIcon->setIcon(m_state.scanning ? PosIcons::icon(PosIcons::qrCode, posRoleColor(PosColorRole::accent))
                                                   : PosIcons::icon(PosIcons::search, posRoleColor(PosColorRole::mutedText)));
    }
    // Scan results count as items here, so a scan search without a match shows the item text and
    // the icon.
    const bool categoriesEmpty = m_mode == Mode::CategoryGrid;
    m_emptyText->setText(l10n.t(categoriesEmpty ? QStringLiteral("order.noCategories")
                                                : QStringLiteral("order.noItemsInSection")));
    PosKit::setShown(m_emptyIcon, !categoriesEmpty);
    // The item count under each category follows the language.
    m_categoryGrid->viewport()->update();
}

#include "moc_menu_browser_panel.cpp"
