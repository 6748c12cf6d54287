#include "screens/table_order/table_order_tender_parts.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_styled_button.h"
#include "widgets/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace TableOrderTenderParts {

SummaryBox summaryBox(const QString &caption, const char *valueRole, bool greenTint, QWidget *parent)
{
    PosBoxLook look;
    if (greenTint) {
        look.fill = PosColors::withAlpha(PosColors::kitchenGreen, 0.08);
        look.borderColor = PosColors::withAlpha(PosColors::kitchenGreen, 0.35);
    } else {
        look.fill = PosColors::offWhite;
        look.borderColor = PosColors::cardBorder;
    }
    SummaryBox out;
    out.box = new PosDecoratedBox(look, parent);
    auto *row = new QHBoxLayout(out.box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    out.caption = PosKit::label(caption, PosRoles::tenderCaption, out.box);
    out.caption->setWordWrap(true);
    out.value = PosKit::label(QString(), valueRole, out.box);
    // An amount with its sign reads left to right in every language.
    out.value->setLayoutDirection(Qt::LeftToRight);
    out.value->setTextFormat(Qt::PlainText);
    row->addWidget(out.caption, 1);
    row->addWidget(out.value, 0, Qt::AlignVCenter);
    PosKit::setAlignment(out.value, Qt::AlignTrailing | Qt::AlignVCenter);
    return out;
}

void prepareAmountField(QLineEdit *field, bool padShown)
{
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (padShown) {
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else {
        field->setAttribute(Qt::WA_InputMethodEnabled, true);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
}

PosNumericOnScreenKeyboard *padFor(QWidget *context, const QString &title, QWidget *parent)
{
    const PosLayout layout = PosLayout::of(context);
    if (!layout.useTouchNumericKeyboard())
        return nullptr;
    return new PosNumericOnScreenKeyboard(title, layout.isCompact(), parent);
}

ActionRow actionRow(const QString &confirmCaption, const QColor &color, bool compact)
{
    ActionRow out;
    out.row = new QWidget;
    auto *row = new QHBoxLayout(out.row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    out.cancel = new PosStyledButton(posL10n().t(QStringLiteral("common.cancel")),
                                     TableOrderUi::cartOutlinedBtn(PosColors::greyText, PosColors::cardBorder), out.row);
    out.cancel->setObjectName(QStringLiteral("cancel"));
    out.confirm = new PosStyledButton(confirmCaption, TableOrderUi::cartFilledBtn(color), out.row);
    out.confirm->setObjectName(QStringLiteral("confirm"));
    for (PosStyledButton *b : {out.cancel, out.confirm}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(compact ? 42 : 46);
        PosKit::setRole(b, PosRoles::cartFilled);
        row->addWidget(b, 1);
    }
    return out;
}

} // namespace TableOrderTenderParts
