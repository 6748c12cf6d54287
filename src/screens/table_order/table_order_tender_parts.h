#pragma once

#include <QColor>
#include <QString>

class PosDecoratedBox;
class PosNumericOnScreenKeyboard;
class PosStyledButton;
class QLabel;
class QLineEdit;
class QWidget;

// The pieces the payment dialogs share: a summary box (caption at the start, value at the end),
// the amount fields, the number pad and the row of cancel and continue.
namespace TableOrderTenderParts {

struct SummaryBox
{
    PosDecoratedBox *box = nullptr;
    QLabel *caption = nullptr;
    QLabel *value = nullptr;
};
// Off-white with a line-grey outline, or the green tint of a change box.
SummaryBox summaryBox(const QString &caption, const char *valueRole, bool greenTint, QWidget *parent);

// An amount field: left to right (a number), asking for the system's numeric keyboard only when no
// on-screen pad is shown.
void prepareAmountField(QLineEdit *field, bool padShown);

// The pad under the fields, compact on compact windows; none on phones.
PosNumericOnScreenKeyboard *padFor(QWidget *context, const QString &title, QWidget *parent);

struct ActionRow
{
    QWidget *row = nullptr;
    PosStyledButton *cancel = nullptr;
    PosStyledButton *confirm = nullptr;
};
// "common.cancel" (outlined, muted) and the confirm caption (filled in `color`), equal widths.
ActionRow actionRow(const QString &confirmCaption, const QColor &color, bool compact);

} // namespace TableOrderTenderParts
