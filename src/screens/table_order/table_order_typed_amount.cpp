#include "screens/table_order/table_order_typed_amount.h"

#include "core/pos_json_reader.h"

namespace TableOrderTypedAmount {

std::optional<double> read(QStringView text)
{
    QString plain = text.trimmed().toString();
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return std::nullopt;
    return PosJson::parseDecimal(plain);
}

QString twoDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

} // namespace TableOrderTypedAmount
