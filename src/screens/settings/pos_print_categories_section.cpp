/*
 * Shows the print categories held by the store as a scrollable page of cards, or a message when
 * the store reports an error or has no categories. refresh() gathers what the page depends on into
 * a signature and rebuilds the whole page when it differs from the last one. placeCards() then
 * spreads the cards over one or two columns, and runs again when the section or the page inside
 * the scroll area is resized. The card list, holder, grid and column count belong to the current
 * page and are reset together with it. A tap goes out through onOpen with the category's id.
 */
#include "screens/settings/pos_print_categories_section.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_print_routing_parts.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_color_role.h"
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

namespace {

// Compared with the width of the page that holds the cards, not with that of the window.
constexpr int categoriesTwoColumnWidth = 720;

} // namespace

// Creates only the outer layout; content first appears with refresh(). The store is used without a
// null test and is not owned here, so it has to outlive the section's use of it.
PosPrintCategoriesListSection::PosPrintCategoriesListSection(PosPrintConfigStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(PosPadding::none);
}

// A different marketPos drops the signature, so the page is rebuilt with the other wording. A new
// onOpen needs no rebuild, since the cards look it up when tapped.
void PosPrintCategoriesListSection::setInputs(const PosPrintCategoriesListInputs &inputs)
{
    if (inputs.marketPos != m_inputs.marketPos)
        m_signature.clear();
    m_inputs = inputs;
    refresh();
}

// Cheap to call after any change in the store: with an equal signature it returns before touching
// a widget, which also keeps the scroll position. Anything newly drawn on the page must be added
// to the signature, or its changes will not show.
void PosPrintCategoriesListSection::refresh()
{
    const PosL10n &l10n = posL10n();
    const bool market = m_inputs.marketPos;
    const auto &categories = m_store->categories();
    QStringList parts{QString::number(m_store->generation()), m_store->error().value_or(QString()),
                      QString::number(categories.size())};
    int linked = 0;
    for (const auto &row : categories) {
        // A category counts as linked when a printer results for it in the end, whether its own or
        // another that the store falls back to.
        const QString effective = m_store->effectiveCategoryPrinter(*row);
        if (!effective.isEmpty())
            ++linked;
        parts << row->name << row->printStation << m_store->stationLabel(row->printStation) << row->printer->text()
              << effective;
    }
    // The translated heading stands in for the language: when its text changes, the page is
    // rebuilt in the new one.
    parts << PosPrintRoutingParts::stationsSignature(*m_store) << l10n.t(QStringLiteral("printCategories.menuSections"))
          << (market ? QStringLiteral("m") : QString());
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature == m_signature)
        return;
    m_signature = signature;
    // The cards and the grid go with the old page, so every pointer to them is reset here. A null
    // grid makes placeCards() do nothing, a null holder makes eventFilter() ignore the old page,
    // and a column count of 0 guarantees that new cards get placed.
    PosKit::discard(m_content);
    m_cards.clear();
    m_cardsHolder = nullptr;
    m_grid = nullptr;
    m_columns = 0;
    // An error takes the place of the whole page, even if the store still holds categories.
    if (m_store->error()) {
        m_content = PosSettingsUi::errorState(*m_store->error());
        m_content->setObjectName(QStringLiteral("error"));
        m_outer->addWidget(m_content);
        return;
    }
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::wide);
    if (categories.isEmpty()) {
        QFrame *empty = PosSettingsUi::emptyState(PosIcons::category, l10n.t(QStringLiteral("printCategories.emptyList")));
        empty->setObjectName(QStringLiteral("empty"));
        column->addStretch(1);
        column->addWidget(empty);
        column->addStretch(1);
    } else {
        QFrame *header = PosSettingsUi::summaryHeader(l10n.t(QStringLiteral("printCategories.detailLine")),
                                                      l10n.t(QStringLiteral("printCategories.menuSections")),
                                                      QString::number(categories.size()));
        header->setObjectName(QStringLiteral("summary"));
        column->addWidget(header);
        column->addWidget(PosSettingsUi::introText(PosPrintRoutingParts::text(QStringLiteral("printCategories.pickSectionHint"), market)));
        PosMetricsRow *metrics = PosSettingsUi::metricsRow(
            {{posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("printCategories.sections")), QString::number(categories.size())},
             {posRoleColor(PosColorRole::success), l10n.t(QStringLiteral("printCategories.linked")), QString::number(linked)}});
        metrics->setObjectName(QStringLiteral("metrics"));
        column->addWidget(metrics);
        m_cardsHolder = new QWidget(page);
        m_cardsHolder->setObjectName(QStringLiteral("categoryCards"));
        m_grid = new QGridLayout(m_cardsHolder);
        m_grid->setContentsMargins(PosPadding::none);
        m_grid->setSpacing(PosSpace::wide);
        for (const auto &row : categories) {
            // The card keeps the id, not the row, so a tap does not rely on the row still
            // existing. The QPointer turns null if the section is destroyed, which makes a late
            // tap harmless to it.
            const qint64 id = row->id;
            QPointer<PosPrintCategoriesListSection> self(this);
            auto *card = new PosSettingsFormParts::TapCard(
                [self, id] {
                    if (self && self->m_inputs.onOpen)
                        self->m_inputs.onOpen(id);
                },
                m_cardsHolder);
            card->setObjectName(QStringLiteral("category_") + QString::number(id));
            const QString effective = m_store->effectiveCategoryPrinter(*row);
            card->setOn(!effective.isEmpty());
            auto *head = new QHBoxLayout;
            QLabel *name = PosKit::label(row->name, PosRoles::panelTitle, card);
            name->setObjectName(QStringLiteral("name"));
            name->setWordWrap(true);
            head->addWidget(name, 1);
            auto *chevron = PosKit::label(QString(), nullptr, card);
            // The arrow points onward in reading direction, so it is mirrored for right-to-left
            // languages.
            const QString glyph = layoutDirection() == Qt::RightToLeft ? PosIcons::chevronLeft : PosIcons::chevronRight;
            chevron->setPixmap(PosIcons::icon(glyph, posRoleColor(PosColorRole::mutedText)).pixmap(22, 22));
            head->addWidget(chevron);
            card->column()->addLayout(head);
            QLabel *line = PosKit::label(
                l10n.t(QStringLiteral("printCategories.itemCountStation"),
                       {{QStringLiteral("count"), QString::number(row->itemCount(m_store->items()))},
                        {QStringLiteral("station"), m_store->stationLabel(row->printStation)}}),
                PosRoles::panelSubtitle, card);
            line->setObjectName(QStringLiteral("detail"));
            line->setWordWrap(true);
            card->column()->addWidget(line);
            // The line names the source of the printer: the category's own first, then its
            // station's, otherwise a warning. An own name of blanks only is trimmed to nothing, so
            // a station printer "Bar" would be shown as the station's.
            const QString own = row->printer->text().trimmed();
            const std::optional<QString> stationPrinter = m_store->printerForStation(row->printStation);
            QLabel *printer = nullptr;
            if (!own.isEmpty())
                printer = PosKit::label(l10n.t(QStringLiteral("printCategories.printerOwn"), {{QStringLiteral("name"), own}}),
                                        PosRoles::panelSubtitle, card);
            else if (stationPrinter)
                printer = PosKit::label(
                    l10n.t(QStringLiteral("printCategories.printerStation"), {{QStringLiteral("name"), *stationPrinter}}),
                    PosRoles::panelSubtitle, card);
            else
                printer = PosKit::label(l10n.t(QStringLiteral("printCategories.noPrinter")), PosRoles::settingsWarning, card);
            printer->setObjectName(QStringLiteral("printer"));
            printer->setWordWrap(true);
            card->column()->addWidget(printer);
            m_cards.append(card);
        }
        column->addWidget(m_cardsHolder);
        column->addStretch(1);
    }
    QScrollArea *scroll = PosSettingsUi::settingsScrollPage(page);
    // The page can change width while the section does not, for instance when a scroll bar
    // appears, so its resizes are watched too.
    page->installEventFilter(this);
    m_content = scroll;
    m_outer->addWidget(m_content);
    placeCards();
}

void PosPrintCategoriesListSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

// The holder's parent is the page. The event is only observed and passes on to the base class.
bool PosPrintCategoriesListSection::eventFilter(QObject *watched, QEvent *event)
{
    if (m_cardsHolder && watched == m_cardsHolder->parentWidget() && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

// Does nothing without a grid, that is, on the error and empty pages, or when the column count
// stays the same. A page 719 wide gets one column, 720 gets two.
void PosPrintCategoriesListSection::placeCards()
{
    if (!m_grid)
        return;
    const int available = m_cardsHolder->parentWidget()->width();
    const int columns = available >= categoriesTwoColumnWidth ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // takeAt() hands over the layout item, which has to be deleted here; the card widget in it is
    // untouched and is added again below.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    // Fills row by row: with two columns, card 3 lands in row 1, column 1; with one, in row 3,
    // column 0.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    // Both columns are set every time, because a grid remembers stretches. Without the reset to 0,
    // the empty second column would keep half the width after going back to one.
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

#include "moc_pos_print_categories_section.cpp"
