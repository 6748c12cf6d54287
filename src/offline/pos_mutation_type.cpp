/*
 * Turns mutation kinds and statuses into their wire text and back through two arrays, in which an
 * enumerator's number is the index of its text.
 */
#include "offline/pos_mutation_type.h"

#include "offline/pos_mutation_status.h"

#include <array>

namespace {
// The order must stay that of the Value enumerators: settleOrder is 2 and so writes
// "settle_order". Swapping two entries would change the meaning of texts already written.
const std::array<QString, 5> kTypeNames = {QStringLiteral("create_order"), QStringLiteral("update_order"),
                                           QStringLiteral("settle_order"), QStringLiteral("transfer_table"),
                                           QStringLiteral("print_job")};
const std::array<QString, 4> kStatusNames = {QStringLiteral("pending"), QStringLiteral("syncing"),
                                             QStringLiteral("synced"), QStringLiteral("failed")};
} // namespace

std::optional<PosMutationType> PosMutationType::parse(const QString &text)
{
    for (size_t i = 0; i < kTypeNames.size(); ++i) {
        if (text == kTypeNames[i])
            return PosMutationType(Value(i));
    }
    return std::nullopt;
}

QString PosMutationType::wireName() const
{
    return kTypeNames[size_t(m_value)];
}

PosMutationStatus PosMutationStatus::parse(const QString &text)
{
    for (size_t i = 0; i < kStatusNames.size(); ++i) {
        if (text == kStatusNames[i])
            return PosMutationStatus(Value(i));
    }
    // Text that matches no name, empty text included, counts as pending instead of being reported.
    return pending;
}

QString PosMutationStatus::wireName() const
{
    return kStatusNames[size_t(m_value)];
}
