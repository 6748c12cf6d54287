/*
 * Builds the card for one menu item once and afterwards updates it in place. The constructor lays
 * out name, chip, station dropdown and printer field; the dropdown has no entries until the first
 * refresh(), which fills it from the store and sets the chip. A chosen station goes straight into
 * the shared row and is then reported through the change callback. The card does not refresh
 * itself after a choice, so chip and selection follow when the owner calls refresh().
 */
#include "screens/settings/pos_print_item_card.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_print_routing_parts.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_settings_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

PosPrintItemCard::PosPrintItemCard(std::shared_ptr<ItemPrintRow> row, PosPrintConfigStore *store,
                                   std::function<void()> onChanged, QWidget *parent)
    : QFrame(parent)
    , m_row(std::move(row))
    , m_store(store)
    , m_onChanged(std::move(onChanged))
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("item_") + QString::number(m_row->id));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    auto *card = new PosSettingsFormParts::AccentCard(this);
    outer->addWidget(card);
    auto *head = new QHBoxLayout;
    QLabel *name = PosKit::label(m_row->name, PosRoles::panelTitle, card);
    name->setObjectName(QStringLiteral("name"));
    name->setWordWrap(true);
    head->addWidget(name, 1);
    m_chip = PosKit::label(QString(), PosRoles::greenChip, card);
    m_chip->setObjectName(QStringLiteral("chip"));
    head->addWidget(m_chip, 0, Qt::AlignTop);
    card->column()->addLayout(head);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(PosSpace::medium);
    QWidget *stationField =
        PosPrintRoutingParts::labelledDropdown(l10n.t(QStringLiteral("printCategories.itemStation")), QString(), &m_station, card);
    m_station->setObjectName(QStringLiteral("station"));
    controls->addWidget(stationField, 1);
    std::function<void()> edited = [this] {
        if (m_onChanged)
            m_onChanged();
    };
    m_picker = new PosPrinterPickerField(m_row->printer.get(), l10n.t(QStringLiteral("printCategories.itemPrinterOptional")),
                                         l10n.t(QStringLiteral("printCategories.itemPrinterInherit")), edited, card);
    m_picker->setObjectName(QStringLiteral("printer"));
    controls->addWidget(m_picker, 1);
    card->column()->addLayout(controls);
    // Written on a choice only: an entry merely shown (an unknown station) writes nothing.
    connect(m_station, &QComboBox::activated, this, [this](int index) {
        // The inherit entry carries a null value, which becomes nullopt and hands the item back to
        // its section; the other entries carry a station key.
        const QVariant key = m_station->itemData(index);
        m_row->printStation = key.isNull() ? std::nullopt : std::optional<QString>(key.toString());
        if (m_onChanged)
            m_onChanged();
    });
}

void PosPrintItemCard::refresh(const QString &sectionStationLabel, const QString &stationsSignature)
{
    const PosL10n &l10n = posL10n();
    // Covers both what the station entries show and what the inherit entry shows. The joint always
    // holds a separator, so it differs from the empty initial signature and the first call fills
    // the dropdown.
    const QString signature = stationsSignature + QLatin1Char('\x1e') + sectionStationLabel;
    if (signature != m_stationsSignature) {
        m_stationsSignature = signature;
        // Clearing and refilling moves the current index; blocked, so listeners do not take that
        // for a change.
        const QSignalBlocker quiet(m_station);
        m_station->clear();
        // Goes in first: index 0 stands for "no station of its own" in the selection below.
        m_station->addItem(l10n.t(QStringLiteral("printCategories.inheritsSection"),
                                  {{QStringLiteral("station"), sectionStationLabel}}),
                           QVariant());
        for (const auto &station : m_store->stations())
            m_station->addItem(m_store->stationLabel(station->key), station->key);
    }
    // With two stations listed, a row on the second shows index 2. findData() answers -1 for a key
    // that is not listed, which max() lifts to 0; the row itself keeps that key.
    int index = 0;
    if (m_row->printStation)
        index = std::max(0, m_station->findData(*m_row->printStation));
    if (m_station->currentIndex() != index) {
        const QSignalBlocker quiet(m_station);
        m_station->setCurrentIndex(index);
    }
    const bool custom = m_row->isCustomised();
    m_chip->setText(l10n.t(custom ? QStringLiteral("printCategories.custom") : QStringLiteral("printCategories.default")));
    // The role is set again only when it differs, so repeated refreshes leave the chip's styling
    // alone.
    const char *role = custom ? PosRoles::accentChip : PosRoles::greenChip;
    if (m_chip->property(PosRoles::property).toByteArray() != QByteArray(role))
        PosKit::setRole(m_chip, role);
}

#include "moc_pos_print_item_card.cpp"
