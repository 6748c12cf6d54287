#pragma once

#include "domain/view_models/pos_menu_item_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;
class TableOrderScreenController;

// The table-order screen's menu actions: the browser's mode changes, adding an item from a tile or
// a scan (with the weight or variant dialog it may need), and the scan path of the search field.
class TableOrderMenuActions : public QObject
{
    Q_OBJECT

public:
    // Asks for the kilograms of an item sold by weight (name, price per kg, currency, a starting
    // weight); none when cancelled or the page went.
    using WeightPrompt = std::function<QCoro::Task<std::optional<double>>(
        QWidget *page, QString itemName, double pricePerKg, QString currencyUnit, std::optional<double> startingKg)>;

    // `host`: the page the dialogs and messages open over; it owns this object. `weightPrompt`
    // null: the weight dialog. `clock` null: the system's.
    TableOrderMenuActions(QWidget *host, TableOrderScreenController *controller, QLineEdit *searchField,
                          WeightPrompt weightPrompt, std::function<QDateTime()> clock);

    // The menu browser's mode changes: both empty the search, and with scanning on the field
    // gets the focus back after the next frame.
    void openCategory(qint64 categoryId);
    void backToCategories();
    void focusSearchAfterFrame();

    // Adding from the menu (tile or scan). `holdLock`: the caller holds the scan flag itself.
    struct AddItemOptions
    {
        bool askWeightIfNeeded = true;
        bool holdLock = false;
        std::optional<double> qtyOverride;
    };
    // True when the line went to the cart (shown at once, sent in the background); false when
    // nothing was added (settling, another add waiting in a dialog, cancelled, page gone).
    QCoro::Task<bool> addItem(PosMenuItemView item, AddItemOptions how);
    QCoro::Task<bool> addItem(PosMenuItemView item) { return addItem(std::move(item), AddItemOptions()); }
    // A tile of the item grid: a row of the loaded menu's item list.
    void tapMenuItem(int itemRow);
    // Enter in the search field (a scanner ends its code with one); only with scanning on.
    QCoro::Task<void> onSearchSubmitted(QString text);
    bool scanInProgress() const { return m_scanInProgress; }
    const std::optional<QString> &lastScanCode() const { return m_lastScanCode; }

private:
    QDateTime now() const;
    bool mounted() const;
    void snack(const QString &text) const;
    QCoro::Task<std::optional<double>> promptWeight(const PosMenuItemView &item, std::optional<double> startingKg);

    QWidget *m_host;
    TableOrderScreenController *m_controller;
    QLineEdit *m_searchField;
    WeightPrompt m_weightPrompt;
    std::function<QDateTime()> m_clock;
    bool m_scanInProgress = false;
    std::optional<QString> m_lastScanCode;
    std::optional<QDateTime> m_lastScanAt;
};
