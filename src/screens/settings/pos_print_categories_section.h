/*
 * Declares the list of menu sections, which keeps a pointer to the store, a copy of its inputs and
 * the cards it shows. An opened section is reported through the callback in the inputs, not
 * through a signal.
 */
#pragma once

#include "screens/settings/pos_print_category_items_section.h"
#include "screens/settings/pos_print_item_card.h"

#include <QFrame>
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
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
struct CategoryPrintRow;
struct ItemPrintRow;

// A default-made value holds an empty onOpen, and calling an empty std::function throws.
struct PosPrintCategoriesListInputs
{
    // Opens the menu section of that id.
    std::function<void(qint64)> onOpen;
    bool marketPos = false;
};

// The menu sections with their station and printer; a tap opens one.
class PosPrintCategoriesListSection : public QWidget
{
    Q_OBJECT

public:
    explicit PosPrintCategoriesListSection(PosPrintConfigStore *store, QWidget *parent = nullptr);

    void setInputs(const PosPrintCategoriesListInputs &inputs);
    const PosPrintCategoriesListInputs &inputs() const { return m_inputs; }
    bool marketPos() const { return m_inputs.marketPos; }
    void refresh();
    // Returns a copy of the list, but the widgets in it are the section's own.
    QList<QWidget *> cards() const { return m_cards; }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCards();

    PosPrintConfigStore *m_store;
    PosPrintCategoriesListInputs m_inputs;
    // Has no default here, unlike the widget pointers below, so the constructor has to set it
    // before it is read.
    QVBoxLayout *m_outer;
    QWidget *m_content = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    QString m_signature;
    int m_columns = 0;
};
