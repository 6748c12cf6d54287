#include "screens/table_order/table_order_qty_field.h"

#include "core/pos_json_reader.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "widgets/pos_decimal_digits_validator.h"
#include "widgets/pos_styled_button.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QLineEdit>

namespace TableOrderQtyField {

void setUp(QLineEdit *field)
{
    field->setValidator(new PosDecimalDigitsValidator(field));
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

std::optional<double> read(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Quantity text also takes a sign and an exponent, which the field never lets through.
    for (const QChar c : t) {
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u','))
            return std::nullopt;
    }
    // A comma is the point, as in every quantity the till reads.
    return PosJson::parseQuantityText(t);
}

PosStyledButton *stepButton(const QString &glyph, QWidget *parent)
{
    auto *b = new PosStyledButton(
        QString(), TableOrderUi::cartOutlinedBtn(posRoleColor(PosColorRole::accent), posRoleColor(PosColorRole::line)),
        parent);
    b->setGlyph(glyph, 26);
    b->setAutoDefault(false);
    b->setFixedSize(PosTap::stepSquare, PosTap::stepSquare);
    return b;
}

} // namespace TableOrderQtyField
