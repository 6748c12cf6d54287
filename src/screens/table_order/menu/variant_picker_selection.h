#pragma once

#include "domain/view_models/pos_menu_item_variant_view.h"

#include <QList>
#include <QString>

#include <optional>

// The colour and size picker's selection: it starts at the first variant; a new colour keeps the
// size when that colour has it, else takes the colour's first size. The selected size is always
// one of the selected colour's, so a variant always matches.
class VariantPickerSelection
{
public:
    explicit VariantPickerSelection(QList<PosMenuItemVariantView> variants);

    // The grid of weight options (no variant has a meaningful colour): two columns for more than
    // two variants, else one.
    static int weightGridColumns(int variantCount) { return variantCount > 2 ? 2 : 1; }

    const QList<QString> &colorKeys() const { return m_colorKeys; }
    QList<QString> sizeKeys() const;
    const QString &colorKey() const { return m_colorKey; }
    const QString &sizeKey() const { return m_sizeKey; }

    void selectColor(const QString &colorKey);
    void selectSize(const QString &sizeKey);
    std::optional<PosMenuItemVariantView> selected() const;

private:
    QList<PosMenuItemVariantView> m_variants;
    QList<QString> m_colorKeys;
    QString m_colorKey;
    QString m_sizeKey;
};
