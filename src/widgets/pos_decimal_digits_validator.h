#pragma once

#include <QValidator>

// Keeps only digits, points and commas, typed or pasted; the rest of the text stays.
class PosDecimalDigitsValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
