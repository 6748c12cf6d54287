/*
 * Holds a loaded menu and answers the browser's searches by scanning it in list order. The
 * constructor prepares lower-cased names, barcodes and category counts once, so a keystroke only
 * compares strings. Filters return row numbers instead of copies, and these are valid only for the
 * index that gave them.
 */
#include "screens/table_order/menu/menu_browser_index.h"

#include "domain/services/weight_barcode_parser.h"

MenuBrowserIndex::MenuBrowserIndex(QList<PosMenuCategoryView> categories, QList<PosMenuItemView> items)
    : m_categories(std::move(categories))
    , m_items(std::move(items))
{
    // These lists run parallel to the menu lists: entry n belongs to row n. They are filled from
    // the members, as the parameters have been moved from.
    m_categoryNamesLower.reserve(m_categories.size());
    for (const PosMenuCategoryView &category : std::as_const(m_categories))
        m_categoryNamesLower.append(category.name().toLower());
    m_itemNamesLower.reserve(m_items.size());
    m_itemBarcodesTrimmed.reserve(m_items.size());
    m_itemBarcodesLower.reserve(m_items.size());
    for (const PosMenuItemView &item : std::as_const(m_items)) {
        m_itemNamesLower.append(item.name().toLower());
        // An item without a barcode still appends an empty string, which keeps the later rows
        // aligned.
        const QString barcode = item.barcode() ? item.barcode()->trimmed() : QString();
        m_itemBarcodesTrimmed.append(barcode);
        m_itemBarcodesLower.append(barcode.toLower());
        ++m_countByCategory[item.categoryId()];
    }
}

std::optional<PosMenuCategoryView> MenuBrowserIndex::category(qint64 categoryId) const
{
    for (const PosMenuCategoryView &category : m_categories) {
        if (category.id() == categoryId)
            return category;
    }
    return std::nullopt;
}

QString MenuBrowserIndex::itemName(qint64 itemId) const
{
    for (const PosMenuItemView &item : m_items) {
        if (item.id() == itemId)
            return item.name();
    }
    return QString();
}

QString MenuBrowserIndex::normalizedCode(const QString &text)
{
    return WeightBarcodeParser::toAsciiDigits(text.trimmed());
}

QList<int> MenuBrowserIndex::visibleCategoryRows(const QString &query) const
{
    const QString q = query.trimmed().toLower();
    QList<int> rows;
    rows.reserve(m_categories.size());
    for (int row = 0; row < m_categories.size(); ++row) {
        if (q.isEmpty() || m_categoryNamesLower.at(row).contains(q))
            rows.append(row);
    }
    return rows;
}

QList<int> MenuBrowserIndex::visibleItemRows(const QString &query, std::optional<qint64> openCategoryId,
                                             bool scanning) const
{
    const QString q = query.trimmed().toLower();
    // A scanner behind an Arabic or Persian layout types those digits; barcodes hold ASCII ones.
    const QString codeQ = WeightBarcodeParser::toAsciiDigits(q);
    QList<int> rows;
    // With no category open, only a scanning search with text lists items; a blank one would
    // otherwise match the whole menu.
    if (!openCategoryId && (!scanning || q.isEmpty()))
        return rows;
    for (int row = 0; row < m_items.size(); ++row) {
        if (openCategoryId && m_items.at(row).categoryId() != *openCategoryId)
            continue;
        // Names are compared with the text as typed, barcodes with its digits turned to ASCII: a
        // query of ۱۲۳ finds a barcode holding 123.
        const bool matches = q.isEmpty() || m_itemNamesLower.at(row).contains(q)
                             || (scanning && !m_itemBarcodesLower.at(row).isEmpty()
                                 && m_itemBarcodesLower.at(row).contains(codeQ));
        if (matches)
            rows.append(row);
    }
    return rows;
}

std::optional<int> MenuBrowserIndex::findByExactBarcode(const QString &code) const
{
    const QString wanted = normalizedCode(code);
    // Items without a barcode are stored as empty strings, so a blank code would match the first
    // of them.
    if (wanted.isEmpty())
        return std::nullopt;
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_itemBarcodesTrimmed.at(row) == wanted)
            return row;
    }
    return std::nullopt;
}

std::optional<int> MenuBrowserIndex::findByPlu(const QString &plu) const
{
    // Remembers the first suffix match while the scan goes on for an exact one. For PLU 123, with
    // 00123 in row 2 and 123 in row 7, row 7 is returned; without row 7 it would be row 2.
    std::optional<int> endsWith;
    for (int row = 0; row < m_items.size(); ++row) {
        const std::optional<QString> &barcode = m_items.at(row).barcode();
        if (WeightBarcodeParser::pluIsItemBarcode(plu, barcode))
            return row;
        if (!endsWith && WeightBarcodeParser::pluMatchesItemBarcode(plu, barcode))
            endsWith = row;
    }
    return endsWith;
}
