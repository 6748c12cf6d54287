/*
 * Builds a label set from given words, derives one with other morning and evening words, and fills
 * patterns through PosL10n::fill.
 */
#include "domain/value_objects/pos_date_format_labels.h"

PosDateFormatLabels::PosDateFormatLabels(QString shiftStartPrefix, QString shiftEndPrefix, QString am, QString pm,
                                         QString dayOne, QString dateRange)
    : m_shiftStartPrefix(std::move(shiftStartPrefix))
    , m_shiftEndPrefix(std::move(shiftEndPrefix))
    , m_am(std::move(am))
    , m_pm(std::move(pm))
    , m_dayOne(std::move(dayOne))
    , m_dateRange(std::move(dateRange))
{
}

PosDateFormatLabels PosDateFormatLabels::copyWith(const QString &am, const QString &pm) const
{
    // Starting from a full copy carries over the shift prefixes and both date patterns.
    PosDateFormatLabels copy = *this;
    copy.m_am = am;
    copy.m_pm = pm;
    return copy;
}

QString PosDateFormatLabels::apply(const QString &pattern, const PosL10nParams &values)
{
    return PosL10n::fill(pattern, values);
}
