/*
 * Turns the menu's JSON snapshots into typed categories, items and variants, and answers the
 * variant pickers' questions. Each entry first passes the id check with a tolerant reader; only
 * then is it read strictly, field by field. Entries that fail the check are logged and left out,
 * so one bad id does not cost the rest of the list. The picker functions compare variants by their
 * normalised colour and size keys, not by the raw texts.
 */
#include "domain/view_models/pos_menu_category_view.h"
#include "domain/view_models/pos_menu_item_view.h"
#include "domain/view_models/pos_menu_item_variant_view.h"

#include <QDebug>

namespace {

// Ids must be JSON numbers whose value is whole; numeric text does not count here, and 5.5 names no
// item (it is not item 5).
std::optional<qint64> usableId(const Json &map)
{
    const Json *id = PosJsonReader::tolerant(map).value("id");
    // The number test comes first because the conversion after it would also take integer text: 5
    // gives 5, while "5" and 5.5 give none.
    return id && id->is_number() ? PosJson::wholeNumberOrIntegerText(*id) : std::nullopt;
}

QString idForLog(const Json &map)
{
    // Read tolerantly, since this runs on entries already found unusable; dump shows text ids in
    // quotes, so "5" and 5 look different in the log.
    const PosJsonReader r = PosJsonReader::tolerant(map);
    const Json *id = r.value("id");
    return id ? QString::fromStdString(id->dump()) : QStringLiteral("(missing)");
}

} // namespace

bool variantColorMeaningful(const std::optional<QString> &color)
{
    if (!color)
        return false;
    const QString trimmed = color->trimmed();
    // " Default " trims and lowers to "default" and so counts as no colour, just like a blank
    // text.
    return !trimmed.isEmpty() && trimmed.toLower() != QLatin1String("default");
}

std::optional<PosMenuCategoryView> PosMenuCategoryView::fromSnapshot(const JsonSnapshot &snapshot)
{
    const std::optional<qint64> id = usableId(snapshot.snapshot());
    if (!id) {
        qWarning().noquote() << "Menu category skipped: no usable numeric id:" << idForLog(snapshot.snapshot());
        return std::nullopt;
    }
    // The strict reader is made only after the id check, so an entry without a usable id is
    // skipped before its other fields are read.
    const PosJsonReader r = snapshot.strictReader();
    return PosMenuCategoryView({*id, r.text("name", QString()), r.text("image")});
}

QList<PosMenuCategoryView> PosMenuCategoryView::listFromMenu(const PosMenuCatalogEntity &menu)
{
    QList<PosMenuCategoryView> out;
    for (const JsonSnapshot &c : menu.categories()) {
        if (auto view = fromSnapshot(c))
            out.append(std::move(*view));
    }
    return out;
}

std::optional<PosMenuItemVariantView> PosMenuItemVariantView::fromMap(const Json &map)
{
    // Variants arrive as raw JSON elements, so the object test has to come before any key is
    // looked up.
    if (!map.is_object()) {
        qWarning().noquote() << "Menu variant skipped: not an object:" << QString::fromStdString(map.dump());
        return std::nullopt;
    }
    const std::optional<qint64> id = usableId(map);
    if (!id) {
        qWarning().noquote() << "Menu variant skipped: no usable numeric id:" << idForLog(map);
        return std::nullopt;
    }
    const PosJsonReader r = PosJsonReader::strict(map);
    return PosMenuItemVariantView({*id, r.text("label", QString()), r.number("final_price", 0.0), r.text("color"),
                                   r.text("size")});
}

QString PosMenuItemVariantView::colorKey() const
{
    // Missing, blank and "default" colours share the empty key, so the pickers treat them as one
    // group. Case is kept otherwise: "Red" and "red" are different keys.
    return variantColorMeaningful(m_f.color) ? m_f.color->trimmed() : QString();
}

QString PosMenuItemVariantView::sizeKey() const
{
    return m_f.size ? m_f.size->trimmed() : QString();
}

std::optional<PosMenuItemView> PosMenuItemView::fromSnapshot(const JsonSnapshot &snapshot)
{
    const Json &map = snapshot.snapshot();
    const std::optional<qint64> id = usableId(map);
    if (!id) {
        qWarning().noquote() << "Menu item skipped: no usable numeric id:" << idForLog(map);
        return std::nullopt;
    }
    const PosJsonReader r = snapshot.strictReader();

    QList<PosMenuItemVariantView> variants;
    // Without a variants array the list stays empty; a variant that fails its own id check is
    // dropped while the item is kept.
    if (const Json *list = r.array("variants")) {
        for (const Json &element : *list) {
            if (auto v = PosMenuItemVariantView::fromMap(element))
                variants.append(std::move(*v));
        }
    }

    // The barcode is trimmed and a blank one becomes none, so an item without a code never holds
    // an empty text that could equal another empty text.
    std::optional<QString> barcode = r.text("barcode");
    if (barcode) {
        *barcode = barcode->trimmed();
        if (barcode->isEmpty())
            barcode.reset();
    }

    Fields f;
    f.id = *id;
    // 0 stands for an item whose category id does not read; the item is still listed.
    f.categoryId = r.numericId("category_id").value_or(0);
    f.name = r.text("name", QString());
    f.price = r.number("price", 0.0);
    f.image = r.text("image");
    f.barcode = std::move(barcode);
    f.soldByWeight = r.isTrue("sold_by_weight");
    // Taken from the server's flag, not from the list, so it can be true while variants is empty
    // because none was usable.
    f.hasVariants = r.isTrue("has_variants");
    f.variants = std::move(variants);
    return PosMenuItemView(std::move(f));
}

QList<PosMenuItemView> PosMenuItemView::listFromMenu(const PosMenuCatalogEntity &menu)
{
    QList<PosMenuItemView> out;
    for (const JsonSnapshot &item : menu.items()) {
        if (auto view = fromSnapshot(item))
            out.append(std::move(*view));
    }
    return out;
}

namespace PosMenuItemVariantListX {

bool isWeightOnlyMode(const QList<PosMenuItemVariantView> &variants)
{
    // An empty list would otherwise pass the loop and count as differing by size.
    if (variants.isEmpty())
        return false;
    for (const PosMenuItemVariantView &v : variants) {
        if (variantColorMeaningful(v.color()))
            return false;
    }
    return true;
}

std::optional<PosMenuItemVariantView> firstForColorKey(const QList<PosMenuItemVariantView> &variants,
                                                       const QString &colorKey)
{
    for (const PosMenuItemVariantView &v : variants) {
        // Both sides must be keys: pass colorKey() output, as a raw "default" or untrimmed colour
        // matches nothing. The empty key finds the first variant without a meaningful colour.
        if (v.colorKey() == colorKey)
            return v;
    }
    return std::nullopt;
}

std::optional<PosMenuItemVariantView> matchColorAndSize(const QList<PosMenuItemVariantView> &variants,
                                                        const QString &colorKey, const QString &sizeKey)
{
    for (const PosMenuItemVariantView &v : variants) {
        // When two variants share both keys, the earlier one wins.
        if (v.colorKey() == colorKey && v.sizeKey() == sizeKey)
            return v;
    }
    return std::nullopt;
}

QList<QString> sizesForColorKey(const QList<PosMenuItemVariantView> &variants, const QString &colorKey)
{
    QList<QString> out;
    for (const PosMenuItemVariantView &v : variants) {
        // Variants without a size add one empty key, so sizes "S", none, "S" give "S" and "".
        if (v.colorKey() == colorKey && !out.contains(v.sizeKey()))
            out.append(v.sizeKey());
    }
    return out;
}

QList<QString> distinctColorKeysOrdered(const QList<PosMenuItemVariantView> &variants)
{
    QList<QString> out;
    for (const PosMenuItemVariantView &v : variants) {
        // The linear search keeps the menu's order, which a set would lose.
        if (!out.contains(v.colorKey()))
            out.append(v.colorKey());
    }
    return out;
}

} // namespace PosMenuItemVariantListX
