#pragma once

#include "core/json_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

// The menu: categories, items, and the whole answer, which carries the restaurant's mode flags.
class PosMenuCatalogEntity
{
public:
    PosMenuCatalogEntity() = default;
    PosMenuCatalogEntity(QList<JsonSnapshot> categories, QList<JsonSnapshot> items, JsonSnapshot snapshot)
        : m_categories(std::move(categories))
        , m_items(std::move(items))
        , m_snapshot(std::move(snapshot))
    {
    }

    const QList<JsonSnapshot> &categories() const { return m_categories; }
    const QList<JsonSnapshot> &items() const { return m_items; }
    const JsonSnapshot &snapshot() const { return m_snapshot; }

    // The flags count true for true, 1, "1" and "true".
    bool barcodeScanningEnabled() const;
    bool weightSellingEnabled() const;
    // "restaurant_pos" when present, else "requires_kitchen_before_settle" when present, else a
    // restaurant exactly when barcode scanning is off.
    bool restaurantPos() const;
    // "requires_kitchen_before_settle" when present, else restaurantPos().
    bool requiresKitchenBeforeSettle() const;
    // The restaurant runs in market (counter-service) mode.
    bool marketPos() const { return !requiresKitchenBeforeSettle(); }
    QStringList itemNotePresets() const;
    // "currency_symbol" as text, "د.ع" when missing or null.
    QString currencySymbol() const;
    // "currency" (the ISO code) as text, empty when missing or null.
    QString currencyCode() const;

private:
    QList<JsonSnapshot> m_categories;
    QList<JsonSnapshot> m_items;
    JsonSnapshot m_snapshot;
};
