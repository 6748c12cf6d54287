#include "l10n/pos_l10n.h"

#include "l10n/pos_strings_data.h"

#include <QLocale>

#include <cmath>

namespace {

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    // A real keeps its point ("1500.0") and never turns into an exponent, as the server writes it.
    const int type = v.metaType().id();
    if (type == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return v.toString();
        QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
        if (!s.contains(QLatin1Char('.')))
            s += QStringLiteral(".0");
        return s;
    }
    return v.toString();
}

} // namespace

// Values are put in one after another, in the order given, each in its own directional isolate so
// that a date, an amount or a name keeps its order inside a sentence of the other direction.
QString PosL10n::fill(QString text, const PosL10nParams &params)
{
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), PosBidi::isolate(valueText(value)));
    return text;
}

QString PosL10n::t(const QString &key, const PosL10nParams &params) const
{
    return fill(PosStringsData::lookup(m_locale, key), params);
}

QString PosL10n::tMarket(const QString &key, const PosL10nParams &params) const
{
    const QString marketKey = key + QStringLiteral(".market");
    const QString text = PosStringsData::lookup(m_locale, marketKey);
    if (text == marketKey)
        return t(key, params);
    return fill(text, params);
}

QString posTableDisplay(const PosL10n &l10n, const QString &label)
{
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        return l10n.t(QStringLiteral("order.tableFallback"), {{QStringLiteral("label"), trimmed}});
    return l10n.t(QStringLiteral("tables.table"));
}
