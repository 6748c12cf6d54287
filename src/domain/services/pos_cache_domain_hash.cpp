/*
 * Keeps one process-wide table from domain name to the text OrderSnapshotHash last gave for it;
 * markChanged compares with the entry before overwriting it, so asking whether a value changed
 * also records it.
 */
#include "domain/services/pos_cache_domain_hash.h"

#include "domain/mappers/order_snapshot_hash.h"

#include <QHash>

namespace {

QHash<QString, QString> &recordedDomainTexts()
{
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

bool PosCacheDomainHash::markChanged(const QString &domain, const Json &value)
{
    QString text = OrderSnapshotHash::hash(value);
    QHash<QString, QString> &texts = recordedDomainTexts();
    const auto it = texts.find(domain);
    if (it != texts.end() && *it == text)
        return false;
    texts.insert(domain, std::move(text));
    return true;
}

void PosCacheDomainHash::reset(const QString &domain)
{
    // With no entry left, the next markChanged for the domain returns true even if the value is
    // the same.
    recordedDomainTexts().remove(domain);
}

void PosCacheDomainHash::resetAll()
{
    recordedDomainTexts().clear();
}

QString PosCacheDomainHash::floorSection(const QString &section)
{
    return QStringLiteral("floor_plan_") + section;
}
