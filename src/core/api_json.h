#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The Arabic texts of answers that are not JSON objects.
namespace PosApiTexts {
inline const QString firewall403 =
    QStringLiteral("الخادم رفض طلب التطبيق (403). راجع جدار حماية الاستضافة (Parvello) واسمح بـ /api.");
inline const QString unreachableNetwork =
    QStringLiteral("الشبكة الحالية لا تصل لخادم فيلمورا. جرّب شبكة أخرى أو بيانات الجوال.");
inline const QString invalidAnswer = QStringLiteral("استجابة غير صالحة من الخادم.");
inline const QString unexpectedAnswer = QStringLiteral("استجابة غير متوقعة.");
} // namespace PosApiTexts

using PosHeaderList = QList<QPair<QByteArray, QByteArray>>;

// "Accept", then "Content-Type" for requests with a JSON body.
PosHeaderList apiJsonHeaders(bool json);

// True when the body, leading white space removed, starts with "<".
bool isLikelyHtmlResponse(const QString &body);

// Decodes an answer to a JSON object or raises ApiJsonException.
Json safeJsonDecodeMap(const QString &body, int status);

// As safeJsonDecodeMap, but an answer that is not a JSON object becomes {"message": text}.
// `wasNotJson`, when given, tells whether that folding happened.
Json posJsonDecodeMap(const QString &body, int status, bool *wasNotJson = nullptr);
