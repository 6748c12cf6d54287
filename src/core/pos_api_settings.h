#pragma once

#include <QCoroTask>
#include <QString>

// Trims, then drops one trailing "/".
QString normalizeApiBase(const QString &base);

// Normalises, and maps the vendor's legacy origins to the vendor's default API origin.
QString resolveApiBase(const QString &base);

QString defaultApiOrigin();

class PosApiSettings
{
public:
    static inline const QString baseUrlKey = QStringLiteral("velmora_pos_api_base");

    // The stored origin (migrated and written back when it was a legacy value), else the default.
    static QCoro::Task<QString> loadBaseUrl();
};
