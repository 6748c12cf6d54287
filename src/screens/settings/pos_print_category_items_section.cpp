/*
 * Builds and updates the page of one menu section: its default station and printer, a search field
 * and the cards of its items. build() makes the frame and takes the rows from the store; refresh()
 * decides whether that is needed, then updates the header, the defaults and the search result.
 * Cards are made separately by buildCardsTo(), which showing, resizing, scrolling and searching
 * set going. The station box writes straight into the row shared with the store, and changed()
 * then tells the owner. The column and the widgets in it may be used only while m_scroll is set.
 */
#include "screens/settings/pos_print_category_items_section.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_print_item_card.h"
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

// Cards built beyond the bottom of the view, so that scrolling finds them ready.
constexpr int categoriesBuildAhead = 600;

} // namespace

PosPrintCategoryItemsSection::PosPrintCategoryItemsSection(PosPrintConfigStore *store, qint64 categoryId, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_categoryId(categoryId)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(PosPadding::none);
}

// The first call also builds the page, because neither m_scroll nor m_special is set until then.
void PosPrintCategoryItemsSection::setInputs(const PosPrintCategoryItemsInputs &inputs)
{
    // Stored before the refresh, since build() reads marketPos from here.
    m_inputs = inputs;
    refresh();
}

void PosPrintCategoryItemsSection::changed()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_inputs.onChanged)
        m_inputs.onChanged();
}

// Discards the page that is there and starts again. It ends in one of three states: a message that
// the section is missing, a message that there are no stations, or the full page. With a message
// m_special is set and m_scroll stays null, which the other methods take to mean that there is
// nothing to update.
void PosPrintCategoryItemsSection::build()
{
    const PosL10n &l10n = posL10n();
    const bool market = m_inputs.marketPos;
    // Recorded before the early returns, so that a message also counts as built for this
    // generation and refresh() does not make it again each time.
    m_builtGeneration = m_store->generation();
    PosKit::discard(m_special);
    m_special = nullptr;
    PosKit::discard(m_scroll);
    m_scroll = nullptr;
    // The cards, the header and the metrics belonged to the discarded page, so only the pointers
    // are reset. The signatures have to be emptied with them: otherwise refreshHead() could find
    // nothing changed and go on to use the null m_metrics.
    m_cards.clear();
    m_header = m_noMatch = nullptr;
    m_metrics = nullptr;
    m_headSignature.clear();
    m_stationsSignature.clear();
    m_noMatchKey.clear();
    m_category = m_store->categoryById(m_categoryId);
    // Takes the whole section, whatever the search says, because the search only hides and shows
    // cards of these rows. Holding the rows also keeps their addresses valid as keys of m_cards.
    m_rows = m_store->itemsForCategory(m_categoryId, QString());
    if (!m_category) {
        QLabel *missing = PosKit::label(l10n.t(QStringLiteral("printCategories.categoryMissing")), PosRoles::emptyText);
        PosKit::setAlignment(missing, Qt::AlignCenter);
        missing->setObjectName(QStringLiteral("missing"));
        m_special = missing;
        m_outer->addWidget(missing);
        return;
    }
    if (m_store->stations().isEmpty()) {
        m_special = PosSettingsUi::emptyState(PosIcons::print, l10n.t(QStringLiteral("printCategories.addStationsFirst")));
        m_special->setObjectName(QStringLiteral("noStations"));
        m_outer->addWidget(m_special);
        return;
    }
    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::wide);

    auto *defaults = new QWidget;
    auto *defaultsColumn = new QVBoxLayout(defaults);
    defaultsColumn->setContentsMargins(PosPadding::none);
    defaultsColumn->setSpacing(PosSpace::regular);
    QWidget *stationField = PosPrintRoutingParts::labelledDropdown(
        l10n.t(QStringLiteral("printCategories.printStation")),
        PosPrintRoutingParts::text(QStringLiteral("printCategories.stationHint"), market), &m_sectionStation, defaults);
    m_sectionStation->setObjectName(QStringLiteral("sectionStation"));
    defaultsColumn->addWidget(stationField);
    // The picker gets a plain pointer to the row's printer; m_category keeps that row alive even
    // if the store replaces its own.
    m_sectionPrinter = new PosPrinterPickerField(
        m_category->printer.get(), l10n.t(QStringLiteral("printCategories.sectionPrinterOptional")),
        l10n.t(QStringLiteral("printCategories.sectionPrinterOverride")),
        [self = QPointer<PosPrintCategoryItemsSection>(this)] {
            if (self)
                self->changed();
        },
        defaults);
    m_sectionPrinter->setObjectName(QStringLiteral("sectionPrinter"));
    defaultsColumn->addWidget(m_sectionPrinter);
    m_effective = PosKit::label(QString(), PosRoles::panelSubtitle, defaults);
    m_effective->setObjectName(QStringLiteral("effective"));
    m_effective->setWordWrap(true);
    defaultsColumn->addWidget(m_effective);
    QFrame *panel = PosSettingsUi::panel(defaults, QMargins(16, 16, 16, 16),
                                         l10n.t(QStringLiteral("printCategories.sectionDefaults")),
                                         l10n.t(QStringLiteral("printCategories.sectionDefaultsHint")));
    panel->setObjectName(QStringLiteral("defaults"));
    m_column->addWidget(panel);
    std::shared_ptr<CategoryPrintRow> category = m_category;
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so filling the box
    // never writes to the row. The effective printer line and the cards follow at the next
    // refreshDefaults().
    connect(m_sectionStation, &QComboBox::activated, this, [this, category](int index) {
        category->printStation = m_sectionStation->itemData(index).toString();
        changed();
    });

    auto *searchEdit = new QLineEdit;
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setClearButtonEnabled(true);
    auto *search = new PosDecoratedField(searchEdit, PosSettingsUi::fieldDecoration(
                                                         l10n.t(QStringLiteral("printCategories.search")),
                                                         l10n.t(QStringLiteral("printCategories.searchItem")), PosIcons::search));
    search->setObjectName(QStringLiteral("search"));
    search->frame()->setMinimumHeight(PosTap::minimum);
    m_searchEdit = searchEdit;
    // Brings an earlier search back after a rebuild. setText() does not emit textEdited, so this
    // does not run setSearch().
    m_searchEdit->setText(m_search);
    m_column->addWidget(search);
    connect(m_searchEdit, &QLineEdit::textEdited, this, &PosPrintCategoryItemsSection::setSearch);
    m_column->addWidget(PosSettingsUi::sectionLabel(l10n.t(QStringLiteral("printCategories.sectionItems"))));
    m_itemsColumn = new QVBoxLayout;
    m_itemsColumn->setSpacing(PosSpace::medium);
    m_column->addLayout(m_itemsColumn);
    // Takes the spare height below the cards. It has to stay the last entry of the column, since
    // applySearch() places its message by counting back from the end.
    m_column->addStretch(1);
    m_scroll = PosSettingsUi::settingsScrollPage(page);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_outer->addWidget(m_scroll);
    // Scrolling moves the lower edge that viewBottom() returns, so cards that come into view are
    // built here.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisibleCards(); });
}

// Brings the page up to date with the store, building it first if needed. Besides a reload, that
// is the case when nothing was built yet, or when a message is shown whose reason has gone:
// addStation() leaves the generation as it is, so a first station is noticed only by looking for
// it.
void PosPrintCategoryItemsSection::refresh()
{
    // Rows are replaced by a reload (a save ends with one): the page is then built anew.
    if (m_builtGeneration != m_store->generation() || (!m_scroll && !m_special)
        || (m_special && !m_store->stations().isEmpty() && m_store->categoryById(m_categoryId)))
        build();
    // A message has no header, defaults or cards to update.
    if (!m_scroll)
        return;
    refreshHead();
    refreshDefaults();
    applySearch();
}

void PosPrintCategoryItemsSection::refreshHead()
{
    const PosL10n &l10n = posL10n();
    // The counts follow the search: if 3 of 12 items match and 1 of those is customised, the boxes
    // show 3 and 1.
    const auto matched = m_store->itemsForCategory(m_categoryId, m_search);
    const int custom = int(std::count_if(matched.cbegin(), matched.cend(), [](const auto &r) { return r->isCustomised(); }));
    // Holds what the header shows apart from the counts, so a renamed section or another language
    // makes it anew. The separator keeps the two texts apart, so that different pairs do not join
    // to the same string.
    const QString signature = QStringList{m_category->name, l10n.t(QStringLiteral("printCategories.itemsInSection"))}
                                  .join(QLatin1Char('\x1f'));
    if (signature != m_headSignature) {
        m_headSignature = signature;
        delete m_header;
        delete m_metrics;
        m_header = PosSettingsUi::summaryHeader(l10n.t(QStringLiteral("printCategories.itemsInSection")), m_category->name,
                                                QString::number(matched.size()));
        m_header->setObjectName(QStringLiteral("summary"));
        m_metrics = PosSettingsUi::metricsRow(
            {{posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("printCategories.items")), QString::number(matched.size())},
             {posRoleColor(PosColorRole::warning), l10n.t(QStringLiteral("printCategories.custom")), QString::number(custom)}});
        m_metrics->setObjectName(QStringLiteral("metrics"));
        // With the header at 0 the defaults panel moves to 1, so index 2 puts the metrics between
        // that panel and the search field. The inserts have to stay in this order.
        m_column->insertWidget(0, m_header);
        m_column->insertWidget(2, m_metrics);
        return;
    }
    // A keystroke changes only the counts: the header keeps its widgets.
    const QList<QWidget *> boxes = m_metrics->boxes();
    for (const auto &[holder, value] : {std::pair<QWidget *, int>{m_header, int(matched.size())},
                                        {boxes.value(0), int(matched.size())},
                                        {boxes.value(1), custom}})
        if (QLabel *count = holder ? holder->findChild<QLabel *>(QStringLiteral("value")) : nullptr)
            count->setText(QString::number(value));
}

void PosPrintCategoryItemsSection::refreshDefaults()
{
    const PosL10n &l10n = posL10n();
    const QString stations = PosPrintRoutingParts::stationsSignature(*m_store);
    // The box is refilled only when the stations differ from those of the last run. build()
    // empties the stored signature, so a new box is compared with an empty one.
    if (stations != m_stationsSignature) {
        // Clearing and filling the box changes its current index, which would otherwise be
        // signalled for each step.
        const QSignalBlocker quiet(m_sectionStation);
        m_sectionStation->clear();
        for (const auto &station : m_store->stations())
            m_sectionStation->addItem(m_store->stationLabel(station->key), station->key);
    }
    // findData() gives -1 for a key that is not in the box, and max() turns that into 0, the first
    // station. The row itself is not changed by this.
    const int index = std::max(0, m_sectionStation->findData(m_category->printStation));
    if (m_sectionStation->currentIndex() != index) {
        const QSignalBlocker quiet(m_sectionStation);
        m_sectionStation->setCurrentIndex(index);
    }
    // The section's own printer goes before the station's. With an empty own printer and a station
    // that prints on "P2", effective is "P2" and the text names the station as its source; with
    // "P1" set on the section, effective is "P1" and the text names the section.
    const QString effective = m_store->effectiveCategoryPrinter(*m_category);
    const QString own = m_category->printer->text().trimmed();
    QString text;
    if (effective.isEmpty())
        text = l10n.t(QStringLiteral("printCategories.noActivePrinter"));
    else if (!own.isEmpty())
        text = l10n.t(QStringLiteral("printCategories.effectiveFromSection"), {{QStringLiteral("printer"), effective}});
    else
        text = l10n.t(QStringLiteral("printCategories.effectiveFromStation"),
                      {{QStringLiteral("printer"), effective},
                       {QStringLiteral("station"), m_store->stationLabel(m_category->printStation)}});
    m_effective->setText(text);
    const char *role = effective.isEmpty() ? PosRoles::settingsWarning : PosRoles::panelSubtitle;
    // The role is set only when it changes, which spares the label needless restyling at each
    // refresh.
    if (m_effective->property(PosRoles::property).toByteArray() != QByteArray(role))
        PosKit::setRole(m_effective, role);
    // Cards already built get the section's current station here; those built later get it in
    // buildCardsTo().
    const QString sectionLabel = m_store->stationLabel(m_category->printStation);
    for (PosPrintItemCard *card : std::as_const(m_cards))
        card->refresh(sectionLabel, stations);
    m_stationsSignature = stations;
}

// Takes the search from the field or from a caller. Without a full page the text is only kept, and
// build() puts it into the field later.
void PosPrintCategoryItemsSection::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // When the text came from the field it is already equal and is left alone; setting it again
    // would move the cursor to the end while the user types.
    if (m_searchEdit && m_searchEdit->text() != text)
        m_searchEdit->setText(text);
    if (!m_scroll)
        return;
    refreshHead();
    applySearch();
}

void PosPrintCategoryItemsSection::applySearch()
{
    // Trimmed and lowered just as in itemsForCategory(), so that the count in the header agrees
    // with the cards shown.
    const QString needle = m_search.trimmed().toLower();
    int matched = 0;
    // Each card shown would lay the whole page out again at once; the page is laid out once, after.
    m_column->setEnabled(false);
    for (const auto &row : std::as_const(m_rows)) {
        const bool shown = needle.isEmpty() || row->name.toLower().contains(needle);
        // Counts rows and not cards, because a matching row may have no card yet. Counting cards
        // would bring up the empty message too early.
        matched += shown ? 1 : 0;
        if (PosPrintItemCard *card = m_cards.value(row.get()))
            PosKit::setShown(card, shown);
    }
    m_column->setEnabled(true);
    m_column->activate();
    // A search of spaces alone is trimmed to nothing, so an empty section then says that it has no
    // items, not that the search found none.
    const QString emptyKey = matched > 0 ? QString()
                             : needle.isEmpty() ? QStringLiteral("printCategories.noItemsInSection")
                                                : QStringLiteral("printCategories.noSearchResults");
    // The message is replaced only when its key changes, so typing on through a search without
    // results keeps the same widget.
    if (emptyKey != m_noMatchKey) {
        m_noMatchKey = emptyKey;
        delete m_noMatch;
        m_noMatch = nullptr;
        if (!emptyKey.isEmpty()) {
            m_noMatch = PosSettingsUi::emptyState(PosIcons::searchOff, posL10n().t(emptyKey));
            m_noMatch->setObjectName(QStringLiteral("noItems"));
            // One before the end is just above the closing stretch and below the items.
            m_column->insertWidget(m_column->count() - 1, m_noMatch);
        }
    }
    // Comes after the layout is activated, because the building measures the items column, whose
    // height has changed with the cards hidden or shown.
    buildVisibleCards();
}

// Builds the cards of shown items that are in view, in item order, at once; those a little below
// the view follow one per turn of the event loop, so that the view is painted first. Nothing is
// built while the section is hidden: its view has no size yet.
void PosPrintCategoryItemsSection::buildVisibleCards()
{
    if (!m_scroll || !isVisible())
        return;
    // There is no limit on the number here: only the lower edge of the view ends the building.
    buildCardsTo(viewBottom(), std::numeric_limits<int>::max());
    scheduleBuildAhead();
}

int PosPrintCategoryItemsSection::viewBottom() const
{
    // The least height of 400 stands in for a viewport that is still very low. Scrolled by 300
    // with a viewport of 700, the result is 1000, and building ahead goes on to 1600.
    return m_scroll->verticalScrollBar()->value() + std::max(m_scroll->viewport()->height(), 400);
}

void PosPrintCategoryItemsSection::scheduleBuildAhead()
{
    // At most one timer is waiting at a time, however many scroll and resize events arrive before
    // it runs.
    if (m_buildAheadQueued)
        return;
    m_buildAheadQueued = true;
    QTimer::singleShot(0, this, [self = QPointer<PosPrintCategoryItemsSection>(this)] {
        if (!self)
            return;
        // Cleared before the checks, so that a section that is hidden now can schedule again once
        // it is shown.
        self->m_buildAheadQueued = false;
        if (!self->m_scroll || !self->isVisible())
            return;
        // Goes on for as long as a turn adds a card. When nothing is added, the limit is reached
        // or no shown item is left without a card, and the chain ends.
        if (self->buildCardsTo(self->viewBottom() + categoriesBuildAhead, 1) > 0)
            self->scheduleBuildAhead();
    });
}

// Builds the cards of shown items while the page ends above `limit` (page coordinates), at most
// `most` of them; returns how many it built.
int PosPrintCategoryItemsSection::buildCardsTo(int limit, int most)
{
    const QString needle = m_search.trimmed().toLower();
    // The cards are children of this page, so their y() and the limit are in the same coordinates.
    QWidget *page = m_column->parentWidget();
    const QString stations = PosPrintRoutingParts::stationsSignature(*m_store);
    const QString sectionLabel = m_store->stationLabel(m_category->printStation);
    int built = 0;
    int added = 0;
    for (const auto &row : std::as_const(m_rows)) {
        PosPrintItemCard *card = m_cards.value(row.get());
        if (card) {
            // Counts the cards passed so far, hidden ones too, as each of them has a place in the
            // items column. It is therefore the index for the next new card.
            ++built;
            // A hidden card keeps an old position, so only a shown one may end the loop.
            if (card->isVisibleTo(page) && card->y() > limit)
                break;
            continue;
        }
        if (!needle.isEmpty() && !row->name.toLower().contains(needle))
            continue;
        // Where the page ends now, before this card, counting the cards just added: their height at
        // the column's width (the size hint guesses wrapped names taller than they are).
        const QRect column = m_itemsColumn->geometry();
        // Before the first layout the column has no width yet, and the viewport's width is used to
        // work out the wrapped heights.
        const int width = column.width() > 0 ? column.width() : m_scroll->viewport()->width();
        const int bottom = column.y()
                           + (m_itemsColumn->hasHeightForWidth() ? m_itemsColumn->heightForWidth(width)
                                                                 : m_itemsColumn->sizeHint().height());
        // Tested before the card is made. With `most` at 1, the first shown item without a card is
        // built and the next one ends the loop.
        if (added >= most || bottom > limit)
            break;
        QPointer<PosPrintCategoryItemsSection> self(this);
        // Made under its page: a built card moved there would be styled all over again.
        card = new PosPrintItemCard(
            row, m_store,
            [self] {
                if (!self)
                    return;
                // An edit in a card can change whether its item counts as customised, so the
                // header is counted again before the owner is told.
                self->refreshHead();
                self->refreshDefaults();
                self->changed();
            },
            page);
        card->refresh(sectionLabel, stations);
        // Keeps item order when cards are built out of turn. If a search left cards for the first
        // and third items, the second finds `built` at 1 and goes between them.
        m_itemsColumn->insertWidget(built, card);
        // Shown now, so that the column's height counts it and the building stops in time.
        card->show();
        m_cards.insert(row.get(), card);
        ++built;
        ++added;
    }
    return added;
}

void PosPrintCategoryItemsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing is built while the section is hidden, so its first cards are made here.
    buildVisibleCards();
}

void PosPrintCategoryItemsSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller view can uncover items that have no card yet.
    buildVisibleCards();
}

// Goes through the rows because the hash has no order of its own.
QList<PosPrintItemCard *> PosPrintCategoryItemsSection::builtCards() const
{
    QList<PosPrintItemCard *> out;
    for (const auto &row : m_rows)
        if (PosPrintItemCard *card = m_cards.value(row.get()))
            out.append(card);
    return out;
}

QList<PosPrintItemCard *> PosPrintCategoryItemsSection::shownCards() const
{
    QList<PosPrintItemCard *> out;
    // isHidden() tells whether the card itself was hidden, so the result also holds while the
    // whole section is off screen.
    for (PosPrintItemCard *card : builtCards())
        if (!card->isHidden())
            out.append(card);
    return out;
}

// Gives null both for an id that is not in this section and for an item whose card is not built
// yet.
PosPrintItemCard *PosPrintCategoryItemsSection::cardFor(qint64 itemId) const
{
    for (const auto &row : m_rows)
        if (row->id == itemId)
            return m_cards.value(row.get());
    return nullptr;
}

#include "moc_pos_print_category_items_section.cpp"
