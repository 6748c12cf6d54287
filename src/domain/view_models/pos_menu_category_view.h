#pragma once

#include "core/json_snapshot.h"
#include "domain/entities/pos_menu_catalog_entity.h"

#include <QList>
#include <QString>

#include <optional>

// One menu category as the table-order screen shows it.
class PosMenuCategoryView
{
public:
    struct Fields
    {
        qint64 id = 0;
        QString name;
        std::optional<QString> image;

        bool operator==(const Fields &) const = default;
    };

    PosMenuCategoryView() = default;
    explicit PosMenuCategoryView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // None (with a warning in the log) when "id" is not a usable number.
    static std::optional<PosMenuCategoryView> fromSnapshot(const JsonSnapshot &snapshot);
    // Every category of the menu that has a usable id, in order.
    static QList<PosMenuCategoryView> listFromMenu(const PosMenuCatalogEntity &menu);

    const Fields &fields() const { return m_f; }
    qint64 id() const { return m_f.id; }
    const QString &name() const { return m_f.name; }
    const std::optional<QString> &image() const { return m_f.image; }

    bool operator==(const PosMenuCategoryView &) const = default;

private:
    Fields m_f;
};
