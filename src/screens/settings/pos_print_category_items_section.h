/*
 * Declares the page of one open menu section, bound to a store and a section id for its whole
 * life. The owner calls setInputs(), which builds the page, and then refresh() whenever the store
 * may have changed. Edits come back through onChanged. The page shares its rows with the store and
 * caches what it last showed, so that a refresh touches only what differs.
 */
#pragma once

#include "screens/settings/pos_print_item_card.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class PosMetricsRow;
class PosPrintConfigStore;
class PosPrinterPickerField;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
struct CategoryPrintRow;
struct ItemPrintRow;

struct PosPrintCategoryItemsInputs
{
    // Called after an edit of the section's defaults or of an item; may be left empty.
    std::function<void()> onChanged;
    // Read while the page is built, for the wording of the station hint.
    bool marketPos = false;
};

// One open menu section: its defaults, then its items, searchable. Item cards are built once, as
// they come into view (and a few ahead, after the view is painted); the search only hides and
// shows them.
class PosPrintCategoryItemsSection : public QWidget
{
    Q_OBJECT

public:
    PosPrintCategoryItemsSection(PosPrintConfigStore *store, qint64 categoryId, QWidget *parent = nullptr);

    qint64 categoryId() const { return m_categoryId; }
    void setInputs(const PosPrintCategoryItemsInputs &inputs);
    const PosPrintCategoryItemsInputs &inputs() const { return m_inputs; }
    void refresh();
    void setSearch(const QString &text);
    const QString &search() const { return m_search; }

    // Null until the full page has been built, like the getters below that return a widget.
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QComboBox *sectionStationBox() const { return m_sectionStation; }
    PosPrinterPickerField *sectionPrinterPicker() const { return m_sectionPrinter; }
    QLabel *effectiveLine() const { return m_effective; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The cards built so far, in item order.
    QList<PosPrintItemCard *> builtCards() const;
    // The built cards that the search shows.
    QList<PosPrintItemCard *> shownCards() const;
    PosPrintItemCard *cardFor(qint64 itemId) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refreshHead();
    void refreshDefaults();
    void applySearch();
    void buildVisibleCards();
    void scheduleBuildAhead();
    int buildCardsTo(int limit, int most);
    int viewBottom() const;
    void changed();

    PosPrintConfigStore *m_store;
    // Fixed for life: another section needs another widget.
    const qint64 m_categoryId;
    PosPrintCategoryItemsInputs m_inputs;
    QString m_search;
    // The store's generation at the last build.
    int m_builtGeneration = -1;
    std::shared_ptr<CategoryPrintRow> m_category;
    QList<std::shared_ptr<ItemPrintRow>> m_rows;
    // Keyed by the row's address, which m_rows keeps valid. A row without an entry has no card
    // yet.
    QHash<const ItemPrintRow *, PosPrintItemCard *> m_cards;
    QVBoxLayout *m_outer;
    // Once built, either this message or m_scroll is set, never both.
    QWidget *m_special = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    PosMetricsRow *m_metrics = nullptr;
    QString m_headSignature;
    QComboBox *m_sectionStation = nullptr;
    PosPrinterPickerField *m_sectionPrinter = nullptr;
    QLabel *m_effective = nullptr;
    QString m_stationsSignature;
    QLineEdit *m_searchEdit = nullptr;
    QVBoxLayout *m_itemsColumn = nullptr;
    QWidget *m_noMatch = nullptr;
    // Translation key of the message in m_noMatch, empty while there is none.
    QString m_noMatchKey;
    bool m_buildAheadQueued = false;
};
