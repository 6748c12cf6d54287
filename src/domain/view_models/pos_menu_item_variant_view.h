#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// A colour counts only when it is set, not blank and not "default" (any case).
bool variantColorMeaningful(const std::optional<QString> &color);

// One variant of a menu item.
class PosMenuItemVariantView
{
public:
    struct Fields
    {
        qint64 id = 0;
        QString label;
        double finalPrice = 0;
        std::optional<QString> color;
        std::optional<QString> size;

        bool operator==(const Fields &) const = default;
    };

    PosMenuItemVariantView() = default;
    explicit PosMenuItemVariantView(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // None (with a warning in the log) when the value is not an object or "id" is not a usable
    // number.
    static std::optional<PosMenuItemVariantView> fromMap(const Json &map);

    const Fields &fields() const { return m_f; }
    qint64 id() const { return m_f.id; }
    const QString &label() const { return m_f.label; }
    double finalPrice() const { return m_f.finalPrice; }
    const std::optional<QString> &color() const { return m_f.color; }
    const std::optional<QString> &size() const { return m_f.size; }

    // The trimmed colour when it is meaningful, else empty.
    QString colorKey() const;
    // The trimmed size, empty when there is none.
    QString sizeKey() const;

    bool operator==(const PosMenuItemVariantView &) const = default;

private:
    Fields m_f;
};

// The variant pickers' questions on an item's list of variants.
namespace PosMenuItemVariantListX {

// Not empty, and no variant has a meaningful colour: the variants differ by size only.
bool isWeightOnlyMode(const QList<PosMenuItemVariantView> &variants);
std::optional<PosMenuItemVariantView> firstForColorKey(const QList<PosMenuItemVariantView> &variants,
                                                       const QString &colorKey);
std::optional<PosMenuItemVariantView> matchColorAndSize(const QList<PosMenuItemVariantView> &variants,
                                                        const QString &colorKey, const QString &sizeKey);
// The distinct size keys of the colour, in order of first appearance.
QList<QString> sizesForColorKey(const QList<PosMenuItemVariantView> &variants, const QString &colorKey);
// The distinct colour keys (the empty key included), in order of first appearance.
QList<QString> distinctColorKeysOrdered(const QList<PosMenuItemVariantView> &variants);

} // namespace PosMenuItemVariantListX
