/*
 * Turns the POS settings into the list of currency choices for a settlement. Each option pairs a
 * code, which the payment step later interprets, with a label for the picker. A configured
 * settlement list decides the options if there is one; otherwise they are derived from the base
 * currency and the exchange currencies. Codes beginning with "both" stand for a payment split
 * between the base and one foreign currency.
 */
#include "screens/table_order/table_order_settle_options.h"

#include "l10n/pos_locale_controller.h"

namespace {

// Only the stored code is trimmed and upper-cased, so `code` must already be in that form. The
// pointer leads into `settings` and is valid only as long as that list is unchanged.
const ExchangeCurrencyView *settleFxByCode(const PosSettingsFormView &settings, const QString &code)
{
    for (const ExchangeCurrencyView &fx : settings.exchangeCurrencies) {
        if (fx.code.trimmed().toUpper() == code)
            return &fx;
    }
    return nullptr;
}

} // namespace

namespace TableOrderSettleOptions {

QList<Option> currencyOptions(const std::optional<PosSettingsFormView> &settings)
{
    const PosL10n &l10n = posL10n();
    const QString iqdName = l10n.t(QStringLiteral("order.iqd"));
    if (!settings) {
        return {{QStringLiteral("IQD"), iqdName},
                {QStringLiteral("both"), l10n.t(QStringLiteral("order.iqdUsd"), {{QStringLiteral("base"), iqdName}})},
                {QStringLiteral("both_eur"), l10n.t(QStringLiteral("order.iqdEur"), {{QStringLiteral("base"), iqdName}})}};
    }
    const QString baseCode = settings->baseCurrency;
    // The sign falls back to the code, and the name to the sign. With code "IQD" and neither
    // symbol nor name set, the label below becomes "IQD (IQD)".
    const QString baseSign = settings->currencySymbol.isEmpty() ? baseCode : settings->currencySymbol;
    const QString baseName = !settings->baseCurrencyName.isEmpty() ? settings->baseCurrencyName
                             : !baseSign.isEmpty()                 ? baseSign
                                                                   : baseCode;
    const QString baseLabel = baseName + QStringLiteral(" (") + baseSign + QLatin1Char(')');
    // A configured currency gives its name, or its symbol if unnamed. Without an entry, dollar and
    // euro still get translated names and other codes stand for themselves.
    auto fxName = [&](const QString &code) {
        if (const ExchangeCurrencyView *fx = settleFxByCode(*settings, code))
            return fx->name.isEmpty() ? fx->symbol : fx->name;
        if (code == QLatin1String("USD"))
            return l10n.t(QStringLiteral("order.usd"));
        if (code == QLatin1String("EUR"))
            return l10n.t(QStringLiteral("order.eur"));
        return code;
    };
    auto basePlus = [&](const QString &fx) {
        return l10n.t(QStringLiteral("order.basePlusFx"), {{QStringLiteral("base"), baseName}, {QStringLiteral("fx"), fx}});
    };
    QList<Option> out;
    if (!settings->settleCurrencies.isEmpty()) {
        for (const QString &code : settings->settleCurrencies) {
            // Plain dollar and euro entries are not offered from this list. If nothing else is
            // configured, `out` stays empty and the base option at the end steps in.
            if (code == QLatin1String("USD") || code == QLatin1String("EUR"))
                continue;
            if (code == QLatin1String("both")) {
                out.append({code, l10n.t(QStringLiteral("order.iqdUsd"), {{QStringLiteral("base"), baseName}})});
            } else if (code == QLatin1String("both_eur")) {
                out.append({code, l10n.t(QStringLiteral("order.iqdEur"), {{QStringLiteral("base"), baseName}})});
            } else if (code.toLower().startsWith(QLatin1String("both:"))) {
                // Cuts off the five characters of "both:", so "both:gbp" looks up "GBP". The
                // option keeps the code as configured, since the payment step takes the prefix in
                // either case.
                out.append({code, basePlus(fxName(code.mid(5).toUpper()))});
            } else if (code == baseCode) {
                out.append({code, baseLabel});
            } else if (const ExchangeCurrencyView *fx = settleFxByCode(*settings, code.trimmed().toUpper())) {
                out.append({code, fx->name + QStringLiteral(" (") + fx->symbol + QLatin1Char(')')});
            } else {
                out.append({code, code});
            }
        }
    } else {
        out.append({baseCode, baseLabel});
        for (const ExchangeCurrencyView &fx : settings->exchangeCurrencies) {
            const QString code = fx.code.trimmed().toUpper();
            const QString name = fx.name.isEmpty() ? fx.symbol : fx.name;
            // Dollar and euro use the fixed codes "both" and "both_eur"; another currency such as
            // GBP becomes "both:GBP".
            if (code == QLatin1String("USD"))
                out.append({QStringLiteral("both"), basePlus(name)});
            else if (code == QLatin1String("EUR"))
                out.append({QStringLiteral("both_eur"), basePlus(name)});
            else
                out.append({QStringLiteral("both:") + code, basePlus(name)});
        }
    }
    // The picker is given at least one option, here the base currency.
    if (out.isEmpty())
        out.append({baseCode, baseName});
    return out;
}

QString currencyGlyph(const QString &code, const QString &baseCode)
{
    // Tested before the base, so a base of USD or EUR keeps its own icon instead of the cash one.
    if (code == QLatin1String("USD"))
        return QStringLiteral("attach_money");
    if (code == QLatin1String("EUR"))
        return QStringLiteral("euro");
    if (code == baseCode)
        return QStringLiteral("payments");
    return QStringLiteral("swap_horiz");
}

} // namespace TableOrderSettleOptions
