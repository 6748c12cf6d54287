#pragma once

#include "l10n/pos_l10n.h"

#include <QString>

// The words and patterns of report date labels in one language; the defaults are Arabic.
class PosDateFormatLabels
{
public:
    // The Arabic defaults.
    PosDateFormatLabels() = default;
    PosDateFormatLabels(QString shiftStartPrefix, QString shiftEndPrefix, QString am, QString pm, QString dayOne,
                        QString dateRange);

    const QString &shiftStartPrefix() const { return m_shiftStartPrefix; }
    const QString &shiftEndPrefix() const { return m_shiftEndPrefix; }
    const QString &am() const { return m_am; }
    const QString &pm() const { return m_pm; }
    // Placeholder "{date}".
    const QString &dayOne() const { return m_dayOne; }
    // Placeholders "{from}" and "{to}".
    const QString &dateRange() const { return m_dateRange; }

    // A copy with other morning and evening words.
    PosDateFormatLabels copyWith(const QString &am, const QString &pm) const;

    // Every "{name}" of the pattern replaced by its value, entry by entry in the given order, each
    // value in its directional isolate (as PosL10n fills placeholders).
    static QString apply(const QString &pattern, const PosL10nParams &values);

    bool operator==(const PosDateFormatLabels &other) const = default;

private:
    QString m_shiftStartPrefix = QStringLiteral("بداية الوردية");
    QString m_shiftEndPrefix = QStringLiteral("نهاية الوردية");
    QString m_am = QStringLiteral("صباحاً");
    QString m_pm = QStringLiteral("مساءً");
    QString m_dayOne = QStringLiteral("يوم {date}");
    QString m_dateRange = QStringLiteral("من {from} إلى {to}");
};
