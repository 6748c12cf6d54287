/*
 * Decides from the service type alone whether an order is taxed.
 */
#include "domain/services/pos_tax_policy.h"

#include "core/pos_json_reader.h"

bool PosTaxPolicy::appliesToTableOrder(const Json &order)
{
    const QString type = PosJsonReader::tolerant(order).text("service_type", QStringLiteral("dine_in"));
    return type.trimmed().toLower() == QLatin1String("dine_in");
}

bool PosTaxPolicy::appliesWithDefault(const Json &order, bool fallback)
{
    // Tested first, because appliesToTableOrder would answer true for a missing type whatever the
    // fallback says.
    if (PosJsonReader::tolerant(order).text("service_type", QString()).trimmed().isEmpty())
        return fallback;
    return appliesToTableOrder(order);
}
