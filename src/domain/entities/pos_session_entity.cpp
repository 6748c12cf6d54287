/*
 * Reads the restaurant's name out of the wrapped login answer, with a fixed text as fallback.
 */
#include "domain/entities/pos_session_entity.h"

QString PosSessionEntity::restaurantName() const
{
    static const QString fallback = QStringLiteral("Velmora");
    const Json *restaurant = m_snapshot.reader().object("restaurant");
    if (!restaurant)
        return fallback;
    // A name that is present but blank comes out empty, as the fallback does not cover it.
    return PosJsonReader::tolerant(*restaurant).text("name", fallback).trimmed();
}
