/*
 * Picks the display label of a tax kind; an unknown kind, a missing label and a blank one all end
 * at the caller's fallback, returned untrimmed.
 */
#include "domain/view_models/pos_order_tax_labels_view.h"

QString PosOrderTaxLabelsView::labelFor(QStringView kind, const QString &fallback) const
{
    const std::optional<QString> *label = nullptr;
    if (kind == QLatin1String("state"))
        label = &m_stateLabel;
    else if (kind == QLatin1String("service"))
        label = &m_serviceLabel;
    if (label && *label) {
        const QString trimmed = (*label)->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return fallback;
}
