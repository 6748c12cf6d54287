/*
 * Builds the subtitle from the trimmed parts that are left, and gives nullopt instead of an empty
 * string when there are none.
 */
#include "util/order_line_variant_subtitle.h"

#include <QStringList>

std::optional<QString> formatOrderLineVariantSubtitle(const std::optional<QString> &color,
                                                      const std::optional<QString> &size)
{
    QStringList parts;
    if (color) {
        const QString c = color->trimmed();
        // Compared after trimming: " Default " with "M" gives "M".
        if (!c.isEmpty() && c.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
            parts << c;
    }
    if (size && !size->trimmed().isEmpty())
        parts << size->trimmed();
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}
