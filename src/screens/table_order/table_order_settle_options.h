#pragma once

#include "domain/view_models/pos_settings_form_view.h"

#include <QList>
#include <QString>

#include <optional>

// The settlement currency choices offered to the cashier, from the settings (none when they could
// not be read), and the receipt print dialog's base currency.
namespace TableOrderSettleOptions {

struct Option
{
    QString code;
    QString label;
    bool operator==(const Option &) const = default;
};

QList<Option> currencyOptions(const std::optional<PosSettingsFormView> &settings);
// The icon of a currency option: dollar, euro, cash for the base, exchange arrows otherwise.
QString currencyGlyph(const QString &code, const QString &baseCode);

} // namespace TableOrderSettleOptions
