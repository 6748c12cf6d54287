/*
 * Turns a text style into the ordered family list and the QFont that lays it out, and derives
 * changed copies that leave the original as it was.
 */
#include "printing/layout/pos_pdf_style.h"

QStringList PosPdfTextStyle::families() const
{
    QStringList list;
    if (!family.isEmpty())
        list << family;
    // Family "A" with fallback "A", "", "B" gives "A", "B".
    for (const QString &f : fallback)
        if (!f.isEmpty() && !list.contains(f))
            list << f;
    return list;
}

QFont PosPdfTextStyle::font() const
{
    QFont f;
    const QStringList list = families();
    if (!list.isEmpty())
        f.setFamilies(list);
    // QFont refuses a size of zero or less.
    f.setPointSizeF(fontSize > 0 ? fontSize : 1);
    f.setWeight(weight);
    // Hinted advances differ by platform and size; printed widths must not.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

PosPdfTextStyle PosPdfTextStyle::withSize(double size) const
{
    PosPdfTextStyle s = *this;
    s.fontSize = size;
    return s;
}

PosPdfTextStyle PosPdfTextStyle::withWeight(QFont::Weight w) const
{
    PosPdfTextStyle s = *this;
    s.weight = w;
    return s;
}
