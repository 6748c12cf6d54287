#pragma once

#include "core/json.h"
#include "domain/view_models/customer_display_line.h"

#include <QList>
#include <QString>

// The whole picture the main window sends to the customer display each time the order changes;
// its JSON form is the message between the two windows.
class CustomerDisplaySnapshot
{
public:
    struct Fields
    {
        QList<CustomerDisplayLine> lines;
        double subtotal = 0;
        double total = 0;
        double discount = 0;
        QString currencySymbol = defaultCurrencySymbol();

        bool operator==(const Fields &) const = default;
    };

    static QString defaultCurrencySymbol() { return QStringLiteral("د.ع"); }

    // The empty snapshot: no lines, zeros, the dinar sign.
    CustomerDisplaySnapshot() = default;
    explicit CustomerDisplaySnapshot(Fields fields)
        : m_f(std::move(fields))
    {
    }

    // A value that is not an object (null included) gives the empty snapshot. Missing values take
    // their defaults, texts of the wrong kind too; "lines" elements that are not objects are
    // skipped. A quantity that does not read (PosJsonReader::quantity: "12kg", 1e300) or an amount
    // that is no number within 10^15 raises PosJsonTypeError: the display keeps what it showed.
    static CustomerDisplaySnapshot fromJson(const Json &value);
    Json toJson() const;

    const Fields &fields() const { return m_f; }
    const QList<CustomerDisplayLine> &lines() const { return m_f.lines; }
    double subtotal() const { return m_f.subtotal; }
    double total() const { return m_f.total; }
    double discount() const { return m_f.discount; }
    const QString &currencySymbol() const { return m_f.currencySymbol; }
    bool isEmpty() const { return m_f.lines.isEmpty(); }

    bool operator==(const CustomerDisplaySnapshot &) const = default;

private:
    Fields m_f;
};
