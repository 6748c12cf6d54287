#include "screens/table_order/table_order_typed_amount.h"

#include "core/pos_json_reader.h"

#include <QLineEdit>

#include <memory>
#include <utility>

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

namespace {

constexpr QChar groupSign = u',';

// How many characters other than the grouping sign stand before `pos`.
qsizetype figuresBefore(const QString &text, qsizetype pos)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i)
        count += text[i] != groupSign;
    return count;
}

// The position after the `figures`-th character that is not the grouping sign.
qsizetype positionAfterFigures(const QString &text, qsizetype figures)
{
    qsizetype pos = 0;
    for (; pos < text.size() && figures > 0; ++pos)
        figures -= text[pos] != groupSign;
    return pos;
}

// The text and caret before the field's last change, for telling a removed grouping sign apart.
struct GroupedFieldMemory
{
    QString text;
    int caret = 0;
    bool regrouping = false;
};

} // namespace

void keepGrouped(QLineEdit *field)
{
    auto memory = std::make_shared<GroupedFieldMemory>(GroupedFieldMemory{field->text(), field->cursorPosition()});
    // Emitted after textChanged: while the text changes, `caret` still tells where the caret stood.
    QObject::connect(field, &QLineEdit::cursorPositionChanged, field,
                     [memory](int, int now) { memory->caret = now; });
    QObject::connect(field, &QLineEdit::textChanged, field, [field, memory](const QString &changed) {
        const QString before = std::exchange(memory->text, changed);
        if (memory->regrouping)
            return;
        QString text = changed;
        qsizetype caret = field->cursorPosition();
        // Only a grouping sign went (backspace after it, delete before it): the digit beside it goes
        // instead, as the cashier meant; the sign alone would come straight back.
        const qsizetype sign = caret;
        if (text.size() == before.size() - 1 && sign < before.size() && before[sign] == groupSign
            && QString(before).remove(sign, 1) == text) {
            if (memory->caret > sign && sign > 0) {
                text.remove(sign - 1, 1);
                --caret;
            } else if (memory->caret <= sign && sign < text.size()) {
                text.remove(sign, 1);
            }
        }
        const QString shown = grouped(text);
        if (shown == changed)
            return;
        const qsizetype figures = figuresBefore(text, caret);
        memory->regrouping = true;
        field->setText(shown);
        memory->regrouping = false;
        field->setCursorPosition(int(positionAfterFigures(shown, figures)));
    });
}

} // namespace TableOrderTypedAmount
