#pragma once

#include "domain/view_models/pos_order_line_view.h"
#include "domain/view_models/pos_order_tax_labels_view.h"
#include "domain/view_models/pos_order_totals_view.h"

#include <QList>
#include <QString>

#include <optional>

// The typed, immutable state of one table's order, mapped from a table-order answer.
class PosOrderStateEntity
{
public:
    struct Fields
    {
        std::optional<qint64> orderId;
        QList<PosOrderLineView> lines;
        PosOrderTotalsView totals;
        PosOrderTaxLabelsView taxLabels;
        qint64 guestCount = 1;
        bool isHospitality = false;
        // Trimmed, as the server sent it (not lower-cased).
        QString discountType;
        double discountValue = 0;
        // The cashier's table notes, audit lines removed.
        QString notes;
        // The server's version of the order; 0 when the order carries none.
        qint64 sourceRevision = 0;
        // The order object's JSON text; empty for the empty state.
        QString snapshotHash;

        bool operator==(const Fields &) const = default;
    };

    // The empty state: no order, no lines, totals 0, guest count 1.
    PosOrderStateEntity() = default;
    explicit PosOrderStateEntity(Fields fields)
        : m_f(std::move(fields))
    {
    }
    static PosOrderStateEntity empty() { return PosOrderStateEntity(); }

    template<class Edit>
    PosOrderStateEntity copyWith(Edit &&edit) const
    {
        Fields f = m_f;
        edit(f);
        return PosOrderStateEntity(std::move(f));
    }

    const Fields &fields() const { return m_f; }
    const std::optional<qint64> &orderId() const { return m_f.orderId; }
    const QList<PosOrderLineView> &lines() const { return m_f.lines; }
    const PosOrderTotalsView &totals() const { return m_f.totals; }
    const PosOrderTaxLabelsView &taxLabels() const { return m_f.taxLabels; }
    qint64 guestCount() const { return m_f.guestCount; }
    bool isHospitality() const { return m_f.isHospitality; }
    const QString &discountType() const { return m_f.discountType; }
    double discountValue() const { return m_f.discountValue; }
    const QString &notes() const { return m_f.notes; }
    qint64 sourceRevision() const { return m_f.sourceRevision; }
    const QString &snapshotHash() const { return m_f.snapshotHash; }

    // No lines.
    bool isEmpty() const { return m_f.lines.isEmpty(); }
    // The first line with the id.
    std::optional<PosOrderLineView> lineById(qint64 id) const;
    QString taxLabel(QStringView kind, const QString &fallback) const { return m_f.taxLabels.labelFor(kind, fallback); }

    bool operator==(const PosOrderStateEntity &) const = default;

private:
    Fields m_f;
};
