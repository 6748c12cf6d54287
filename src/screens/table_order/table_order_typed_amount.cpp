#include "screens/table_order/table_order_typed_amount.h"

#include "core/pos_json_reader.h"

#include <QLineEdit>

namespace TableOrderTypedAmount {

std::optional<double> read(QStringView text)
{
    QString plain = text.trimmed().toString();
    plain.remove(QLatin1Char(','));
    if (plain.isEmpty())
        return std::nullopt;
    return PosJson::parseDecimal(plain);
}

QString twoDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

QString grouped(const QString &text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    const QString rest = dot < 0 ? QString() : plain.mid(dot);
    if (whole.isEmpty() || std::any_of(whole.cbegin(), whole.cend(), [](QChar c) { return c < u'0' || c > u'9'; })
        || rest.mid(1).contains(QLatin1Char('.')))
        return text;
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return whole + rest;
}

void keepGrouped(QLineEdit *field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
        const QString shown = grouped(text);
        if (shown == text)
            return;
        qsizetype digits = 0;
        for (qsizetype i = 0; i < field->cursorPosition() && i < text.size(); ++i)
            digits += text[i] != QLatin1Char(',');
        field->setText(shown);
        qsizetype pos = 0;
        for (; pos < shown.size() && digits > 0; ++pos)
            digits -= shown[pos] != QLatin1Char(',');
        field->setCursorPosition(int(pos));
    });
}

} // namespace TableOrderTypedAmount
