/*
 * Holds one colour key and one size key over a fixed list of variants and looks the matching
 * variant up on demand. With no variants both keys stay empty, and keys the list lacks are
 * ignored.
 */
#include "screens/table_order/menu/variant_picker_selection.h"

// m_colorKeys is built from m_variants, so m_variants must stay declared first.
VariantPickerSelection::VariantPickerSelection(QList<PosMenuItemVariantView> variants)
    : m_variants(std::move(variants))
    , m_colorKeys(PosMenuItemVariantListX::distinctColorKeysOrdered(m_variants))
{
    if (!m_variants.isEmpty()) {
        m_colorKey = m_variants.first().colorKey();
        m_sizeKey = m_variants.first().sizeKey();
    }
}

QList<QString> VariantPickerSelection::sizeKeys() const
{
    return PosMenuItemVariantListX::sizesForColorKey(m_variants, m_colorKey);
}

void VariantPickerSelection::selectColor(const QString &colorKey)
{
    if (!m_colorKeys.contains(colorKey))
        return;
    m_colorKey = colorKey;
    // m_colorKey must be set first, because sizeKeys() reads it.
    const QList<QString> sizes = sizeKeys();
    if (!sizes.contains(m_sizeKey))
        m_sizeKey = sizes.value(0);
}

void VariantPickerSelection::selectSize(const QString &sizeKey)
{
    if (sizeKeys().contains(sizeKey))
        m_sizeKey = sizeKey;
}

std::optional<PosMenuItemVariantView> VariantPickerSelection::selected() const
{
    return PosMenuItemVariantListX::matchColorAndSize(m_variants, m_colorKey, m_sizeKey);
}
