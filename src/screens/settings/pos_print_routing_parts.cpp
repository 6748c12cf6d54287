/*
 * Picks the wording of a text, builds a captioned dropdown directly under its final parent, and
 * condenses the station list into a string that callers compare to decide whether their dropdowns
 * need filling again.
 */
#include "screens/settings/pos_print_routing_parts.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_print_config_store.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Asks for room for eight characters instead of its longest entry, so a long station name does not
// widen the card around it.
QComboBox *routingDropdown(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setMinimumHeight(PosTap::minimum);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

} // namespace

namespace PosPrintRoutingParts {

QString text(const QString &key, bool market)
{
    return market ? posL10n().tMarket(key) : posL10n().t(key);
}

// The dropdown is handed out through control, which must not be null; the returned field owns it.
// An empty hint adds no label.
QWidget *labelledDropdown(const QString &label, const QString &hint, QComboBox **control, QWidget *parent)
{
    auto *field = new QWidget(parent);
    QLabel *caption = PosKit::label(PosKit::withoutShortcut(label), PosRoles::fieldLabel, field);
    *control = routingDropdown(field);
    caption->setBuddy(*control);
    QVBoxLayout *column = PosLayouting::Column{PosLayouting::Spacing{PosSpace::tight}, caption, *control}.attachTo(field);
    if (!hint.isEmpty()) {
        QLabel *hintLabel = PosKit::label(hint, PosRoles::panelSubtitle, field);
        hintLabel->setWordWrap(true);
        column->addWidget(hintLabel);
    }
    return field;
}

QString stationsSignature(const PosPrintConfigStore &store)
{
    // Keys and labels alternate in list order, so a changed order alters the result too.
    QStringList parts;
    for (const auto &row : store.stations())
        parts << row->key << store.stationLabel(row->key);
    return parts.join(QLatin1Char('\x1f'));
}

} // namespace PosPrintRoutingParts
