#pragma once

#include "core/json_snapshot.h"
#include "domain/entities/pos_menu_catalog_entity.h"
#include "domain/view_models/pos_menu_item_variant_view.h"

#include <QList>
#include <QString>

#include <optional>

// One menu item as the table-order screen shows and sells it.
class PosMenuItemView
{
public:
    struct Fields
    {
        qint64 id = 0;
        qint64 categoryId = 0;
        QString name;
        double price = 0;
        std::optional<QString> image;
        std::optional<QString> barcode;
        bool soldByWeight = false;
        bool hasVariants = false;
        QList<PosMenuItemVariantView> variants;

        bool operator==(const Fields &) const = default;
    };

    PosMenuItemView() = default;
    explicit PosMenuItemView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // None (with a warning in the log) when "id" is not a usable number. A variant without a usable
    // id is left out of the item. Amounts of the wrong kind raise PosJsonTypeError.
    static std::optional<PosMenuItemView> fromSnapshot(const JsonSnapshot &snapshot);
    // Every item of the menu that has a usable id, in order.
    static QList<PosMenuItemView> listFromMenu(const PosMenuCatalogEntity &menu);

    const Fields &fields() const { return m_f; }
    qint64 id() const { return m_f.id; }
    qint64 categoryId() const { return m_f.categoryId; }
    const QString &name() const { return m_f.name; }
    double price() const { return m_f.price; }
    const std::optional<QString> &image() const { return m_f.image; }
    const std::optional<QString> &barcode() const { return m_f.barcode; }
    bool soldByWeight() const { return m_f.soldByWeight; }
    bool hasVariants() const { return m_f.hasVariants; }
    const QList<PosMenuItemVariantView> &variants() const { return m_f.variants; }

    bool operator==(const PosMenuItemView &) const = default;

private:
    Fields m_f;
};
