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

bool isIsolateMark(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2069;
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

QString PosL10n::tCount(const QString &key, qint64 n) const
{
    if (n == 1) {
        const QString oneKey = key + QStringLiteral(".one");
        const QString text = PosStringsData::lookup(m_locale, oneKey);
        if (text != oneKey)
            return text;
    }
    return t(key, {{QStringLiteral("n"), n}});
}

QString posTableDisplay(const PosL10n &l10n, const QString &label)
{
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        return l10n.t(QStringLiteral("order.tableFallback"), {{QStringLiteral("label"), trimmed}});
    return l10n.t(QStringLiteral("tables.table"));
}

QString posTableLabelWithoutWord(const QString &label)
{
    QString bare = label;
    bare.removeIf(isIsolateMark);
    bare = bare.trimmed();
    // Again while one comes off: a label shown as this terminal shows it ("Table 6") may say it
    // twice ("Table Table 6").
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const PosLocale locale : PosLocales::all) {
            const QString word = PosStringsData::lookup(locale, QStringLiteral("tables.table"));
            if (bare.size() <= word.size() || !bare.startsWith(word, Qt::CaseInsensitive))
                continue;
            const QChar after = bare.at(word.size());
            // "Tablet 2" is a name of its own; "Table 6", "Table-6" and "Table #6" are the word and a number.
            if (after.isLetterOrNumber() || after.isMark())
                continue;
            QStringView rest = QStringView(bare).mid(word.size());
            while (!rest.isEmpty() && (rest.front().isSpace() || rest.front().isPunct()))
                rest = rest.mid(1);
            if (rest.isEmpty())
                continue;
            bare = rest.toString();
            stripped = true;
            break;
        }
    }
    return bare;
}
