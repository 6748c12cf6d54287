#pragma once

#include <QString>

#include <optional>

class PosStyledButton;
class QLineEdit;
class QWidget;

// The quantity fields of the cart's dialogs read and behave alike.
namespace TableOrderQtyField {

// Characters outside [0-9.,] are dropped as typed or pasted; the text runs left to right in every
// language, as the numeric pad does; the decimal keyboard is asked for.
void setUp(QLineEdit *field);

// Trimmed, every "," read as "."; none when it is not a number (empty, "1.2.3", a lone point).
std::optional<double> read(const QString &text);

// A minus or plus step beside a quantity field: a light square with a red glyph.
PosStyledButton *stepButton(const QString &glyph, QWidget *parent);

} // namespace TableOrderQtyField
