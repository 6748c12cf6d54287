/*
 * Shows the print stations as a page of editable cards under a summary, with the general report
 * layout and a button for adding a station. The store holds the data: fields and sliders write
 * into its rows, then the owner is told through the inputs' callback. refresh() compares the page
 * with the store and rebuilds just the parts that differ, matching cards to rows by pointer, so an
 * editor in use survives. placeCards() then arranges the cards in one or two columns. The add
 * dialog runs as a coroutine and may outlive the section, so the section is checked again after
 * the wait.
 */
#include "screens/settings/pos_print_stations_section.h"

#include "screens/settings/pos_general_report_layout_card.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_settings_form_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_printer_picker_field.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// As wide as the new-station dialog may be.
constexpr int kStationDialogWidth = 420;

// Measured against the page's width, not the section's: 720 gives two columns, 719 one.
constexpr int stationsTwoColumnWidth = 720;

QString stationsText(const QString &key, bool market)
{
    return market ? posL10n().tMarket(key) : posL10n().t(key);
}

// Rounds as the sliders do, so text and handle agree: 12.6 reads as 13.
QString stationsPoints(double value)
{
    return QString::number(qRound(value)) + QLatin1Char(' ') + posL10n().t(QStringLiteral("receiptLayout.pointUnit"));
}

} // namespace

// The fields are bound to raw pointers into the row's texts, so the card holds the row for as long
// as it lives. Wording and the set of controls are decided here once; a change of either flag
// needs a new card, which setInputs() sees to. Title and status stay blank until refresh().
PosPrintStationCard::PosPrintStationCard(std::shared_ptr<PrintStationRow> row, bool localCashier, bool market,
                                         std::function<void()> onEdited, std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent)
    , m_row(std::move(row))
    , m_localCashier(localCashier)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("station_") + m_row->key);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    auto *card = new PosSettingsFormParts::AccentCard(this);
    card->setObjectName(QStringLiteral("card"));
    outer->addWidget(card);
    QVBoxLayout *column = card->column();

    auto *head = new QHBoxLayout;
    head->setSpacing(PosSpace::small);
    auto *icon = PosKit::label(QString(), nullptr, card);
    icon->setPixmap(PosIcons::icon(PosIcons::print, posRoleColor(PosColorRole::accent)).pixmap(22, 22));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    m_title = PosKit::label(QString(), PosRoles::panelTitle, card);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    m_status = PosKit::label(QString(), PosRoles::panelSubtitle, card);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    // Two lines of text and a little slack, so a long printer name cannot stretch the card: a line
    // spacing of 17 gives 38.
    m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 4);
    m_key = PosKit::label(m_row->key, PosRoles::keyChip, card);
    m_key->setObjectName(QStringLiteral("key"));
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    texts->addWidget(m_key, 0, Qt::AlignLeading);
    head->addLayout(texts, 1);
    m_delete = PosKit::iconButton(PosIcons::deleteOutline, posRoleColor(PosColorRole::danger), 22,
                                  l10n.t(QStringLiteral("printStations.delete")), card);
    m_delete->setObjectName(QStringLiteral("delete"));
    head->addWidget(m_delete, 0, Qt::AlignTop);
    column->addLayout(head);
    connect(m_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] {
        if (onDelete)
            onDelete();
    });

    auto *nameField = PosSettingsFormParts::boundField(l10n.t(QStringLiteral("printStations.stationName")), QString(),
                                                       m_row->label.get(), onEdited, card);
    nameField->setObjectName(QStringLiteral("name"));
    // The cast is unchecked and relies on boundField() making a QLineEdit.
    m_name = static_cast<QLineEdit *>(nameField->editor());
    column->addWidget(nameField);

    // Needs both the flag and the cashier key. It changes the wording and adds a note; the field
    // edits the row's printer text either way.
    const bool cashierLocal = m_localCashier && m_row->key == PosPrintConfigStore::cashierKey;
    m_picker = new PosPrinterPickerField(
        m_row->printer.get(),
        l10n.t(cashierLocal ? QStringLiteral("printStations.localRegisterPrinter") : QStringLiteral("printStations.printer")),
        l10n.t(cashierLocal ? QStringLiteral("printStations.localRegisterPrinterHint")
                            : QStringLiteral("printStations.printerHint")),
        onEdited, card);
    m_picker->setObjectName(QStringLiteral("printer"));
    column->addWidget(m_picker);
    if (cashierLocal) {
        QWidget *note = PosSettingsUi::introText(l10n.t(QStringLiteral("printStations.localRegisterPrinterNote")));
        note->setObjectName(QStringLiteral("localNote"));
        column->addWidget(note);
    }
    // The cashier's ticket takes only its font size from here: no layout controls.
    if (m_row->key == PosPrintConfigStore::cashierKey)
        return;

    // Ties one slider to one number of the row through a pointer to member, so the six calls below
    // share this code. It captures by reference because it runs only inside the constructor; the
    // slot connected in it outlives that and takes copies.
    auto addSlider = [&](const QString &field, const QString &labelKey, const QString &hint, int low, int high,
                         double PrintStationRow::*member) {
        auto *box = new QWidget(card);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(QMargins(PosSpace::none, PosSpace::tight, PosSpace::none, PosSpace::none));
        boxColumn->setSpacing(PosSpace::hairline);
        auto *line = new QHBoxLayout;
        QLabel *caption = PosKit::label(l10n.t(labelKey), PosRoles::fieldLabel, box);
        QLabel *value = PosKit::label(stationsPoints(m_row.get()->*member), PosRoles::panelTitle, box);
        value->setObjectName(field + QStringLiteral("Value"));
        line->addWidget(caption, 1);
        line->addWidget(value);
        boxColumn->addLayout(line);
        auto *slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(field);
        // Set before the value: a new slider spans 0 to 99 and would turn a line spacing of -5
        // into 0.
        slider->setRange(low, high);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setMinimumHeight(PosSize::sliderRow);
        // Set before the slot is connected, so building a card neither writes to the row nor
        // reports an edit. A stored 12.6 stays 12.6 until someone moves the slider.
        slider->setValue(qRound(m_row.get()->*member));
        boxColumn->addWidget(slider);
        if (!hint.isEmpty()) {
            QLabel *hintLabel = PosKit::label(hint, PosRoles::panelSubtitle, box);
            hintLabel->setWordWrap(true);
            boxColumn->addWidget(hintLabel);
        }
        column->addWidget(box);
        // Kept by field name for slider().
        m_sliders.append({field, slider});
        // The slot owns a share of the row, so its writes have a target for as long as the
        // connection exists.
        std::shared_ptr<PrintStationRow> held = m_row;
        connect(slider, &QSlider::valueChanged, this, [held, member, value, onEdited](int v) {
            held.get()->*member = v;
            value->setText(stationsPoints(v));
            if (onEdited)
                onEdited();
        });
    };
    addSlider(QStringLiteral("fontSize"), QStringLiteral("printStations.fontSize"), stationsText(QStringLiteral("printStations.fontSizeHint"), market), 8,
              28, &PrintStationRow::fontSize);
    // Line spacing may go below zero, unlike the margins.
    addSlider(QStringLiteral("lineSpacing"), QStringLiteral("receiptLayout.lineSpacing"),
              stationsText(QStringLiteral("printStations.lineSpacingHint"), market), -12, 24, &PrintStationRow::lineSpacing);
    QLabel *margins = PosKit::label(l10n.t(QStringLiteral("receiptLayout.margins")), PosRoles::panelTitle, card);
    column->addWidget(margins);
    QLabel *marginsHint = PosKit::label(stationsText(QStringLiteral("printStations.marginsHint"), market), PosRoles::panelSubtitle, card);
    marginsHint->setObjectName(QStringLiteral("marginsHint"));
    marginsHint->setWordWrap(true);
    column->addWidget(marginsHint);
    addSlider(QStringLiteral("marginTop"), QStringLiteral("receiptLayout.marginTop"), QString(), 0, 48,
              &PrintStationRow::marginTop);
    addSlider(QStringLiteral("marginBottom"), QStringLiteral("receiptLayout.marginBottom"), QString(), 0, 48,
              &PrintStationRow::marginBottom);
    addSlider(QStringLiteral("marginLeft"), QStringLiteral("receiptLayout.marginLeft"), QString(), 0, 48,
              &PrintStationRow::marginLeft);
    addSlider(QStringLiteral("marginRight"), QStringLiteral("receiptLayout.marginRight"), QString(), 0, 48,
              &PrintStationRow::marginRight);
}

// Null for an unknown name, and for every name on the cashier's card, which has no sliders.
QSlider *PosPrintStationCard::slider(const QString &field) const
{
    for (const auto &[name, slider] : m_sliders)
        if (name == field)
            return slider;
    return nullptr;
}

// Derives title, status and accent from the row's trimmed texts; call it after they change.
// Without a name the key serves as the title, and a printer of nothing but spaces counts as not
// linked.
void PosPrintStationCard::refresh(bool canDelete)
{
    const PosL10n &l10n = posL10n();
    const QString label = m_row->label->text().trimmed();
    m_title->setText(label.isEmpty() ? m_row->key : label);
    const QString printer = m_row->printer->text().trimmed();
    const bool linked = !printer.isEmpty();
    m_status->setText(linked ? l10n.t(QStringLiteral("printStations.printerLinked"), {{QStringLiteral("name"), printer}})
                             : l10n.t(QStringLiteral("printStations.notLinkedYet")));
    // Compared first, so the label is styled again only when the linked state flips.
    if (m_status->property(PosRoles::property).toString() != QLatin1String(linked ? PosRoles::panelSubtitle : PosRoles::settingsWarning))
        PosKit::setRole(m_status, linked ? PosRoles::panelSubtitle : PosRoles::settingsWarning);
    // Found by the object name given in the constructor and used without a null check: keep the
    // two names the same.
    findChild<PosSettingsFormParts::AccentCard *>(QStringLiteral("card"))->setOn(linked);
    PosKit::setShown(m_delete, canDelete);
}

PosPrintStationsSection::PosPrintStationsSection(PosPrintConfigStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    m_page = new QWidget;
    m_column = new QVBoxLayout(m_page);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::wide);
    m_scroll = PosSettingsUi::settingsScrollPage(m_page);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    outer->addWidget(m_scroll);

    // An empty layout that holds the report card's place until refresh() makes the card. The
    // widget positions used there count on it.
    m_reportSlot = new QVBoxLayout;
    m_reportSlot->setContentsMargins(PosPadding::none);
    m_column->addLayout(m_reportSlot);
    m_add = PosSettingsFormParts::outlinedButton(QString(), m_page);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setIcon(PosIcons::icon(PosIcons::add, posRoleColor(PosColorRole::text)));
    m_column->addWidget(m_add, 0, Qt::AlignTrailing);
    m_grid = new QWidget(m_page);
    m_grid->setObjectName(QStringLiteral("stationCards"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(PosPadding::none);
    m_gridLayout->setHorizontalSpacing(PosSpace::wide);
    m_gridLayout->setVerticalSpacing(PosSpace::wide);
    m_column->addWidget(m_grid);
    // Takes up the spare height, so a short page stays at the top.
    m_column->addStretch(1);
    // Two cards abreast by the width of the page itself, which the scroll area sets after this
    // section's own resize.
    m_page->installEventFilter(this);
    // The click cannot wait for the dialog, so the coroutine runs detached. The section comes in
    // as a parameter, not a capture: parameters are kept in the coroutine's frame, while captures
    // would die with the temporary lambda at the first suspension.
    connect(m_add, &QPushButton::clicked, this, [this] {
        posRunDetached(
            [](QPointer<PosPrintStationsSection> section) -> QCoro::Task<void> {
                if (section)
                    co_await section->showAddDialog();
            }(QPointer<PosPrintStationsSection>(this)),
            QStringLiteral("PosPrintStationsSection: "));
    });
}

void PosPrintStationsSection::setInputs(const PosPrintStationsSectionInputs &inputs)
{
    // Compared before the new inputs overwrite the old ones.
    const bool flagsChanged =
        inputs.marketPos != m_inputs.marketPos || inputs.useLocalCashierPrinter != m_inputs.useLocalCashierPrinter;
    m_inputs = inputs;
    if (flagsChanged) {
        // The cashier card's wording depends on the flag: its cards are built again.
        for (PosPrintStationCard *card : std::as_const(m_cards))
            PosKit::discard(card);
        // With no cards left to match, refresh() builds one for each row; the cleared signature
        // makes it build the header again as well.
        m_cards.clear();
        m_headerSignature.clear();
    }
    refresh();
}

// Tells the owner only and redraws nothing here. Where the list of stations changes, refresh() is
// called first.
void PosPrintStationsSection::changed()
{
    if (m_inputs.onChanged)
        m_inputs.onChanged();
}

// Made to be called repeatedly: the header is guarded by a signature, the cards by their rows, and
// the report card is made once and then updated. While the store holds an error, the page is
// hidden and left as it was.
void PosPrintStationsSection::refresh()
{
    const PosL10n &l10n = posL10n();
    const bool market = m_inputs.marketPos;
    if (m_store->error()) {
        // Built again only for a different text. An error that has passed leaves its widget
        // hidden, to be shown again if the same text returns.
        if (!m_error || m_errorText != *m_store->error()) {
            delete m_error;
            m_errorText = *m_store->error();
            m_error = PosSettingsUi::errorState(m_errorText);
            m_error->setObjectName(QStringLiteral("error"));
            static_cast<QVBoxLayout *>(layout())->addWidget(m_error);
        }
        PosKit::setShown(m_error, true);
        PosKit::setShown(m_scroll, false);
        return;
    }
    if (m_error)
        PosKit::setShown(m_error, false);
    PosKit::setShown(m_scroll, true);

    const auto &stations = m_store->stations();
    const int total = int(stations.size());
    // Trimmed as in the card's refresh(), so the count and the cards agree on which stations are
    // linked.
    const int linked = int(std::count_if(stations.cbegin(), stations.cend(), [](const auto &row) {
        return !row->printer->text().trimmed().isEmpty();
    }));
    // Two of three linked gives the counting text, three of three the all-linked one; an empty
    // list compares 0 with 0 and takes the latter.
    const QString note = linked == total
                             ? l10n.t(QStringLiteral("printStations.allLinked"))
                             : l10n.t(QStringLiteral("printStations.linkedCount"),
                                      {{QStringLiteral("linked"), QString::number(linked)},
                                       {QStringLiteral("total"), QString::number(total)}});
    // Joins the texts and counts that the header is built from. Typing a station name leaves it
    // unchanged, while a first printer letter raises the linked count and rebuilds the header.
    const QString signature = QStringList{note, QString::number(total), QString::number(linked),
                                          stationsText(QStringLiteral("printStations.intro"), market),
                                          l10n.t(QStringLiteral("printStations.title"))}
                                  .join(QLatin1Char('\x1f'));
    if (signature != m_headerSignature) {
        m_headerSignature = signature;
        delete m_header;
        delete m_intro;
        delete m_metrics;
        m_header = PosSettingsUi::summaryHeader(note, l10n.t(QStringLiteral("printStations.title")), QString::number(total));
        m_header->setObjectName(QStringLiteral("summary"));
        m_intro = PosSettingsUi::introText(stationsText(QStringLiteral("printStations.intro"), market));
        m_metrics = PosSettingsUi::metricsRow({{posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("printStations.stations")),
                                                QString::number(total)},
                                               {posRoleColor(PosColorRole::success), l10n.t(QStringLiteral("printStations.printers")),
                                                QString::number(linked)}});
        m_metrics->setObjectName(QStringLiteral("metrics"));
        // The column starts as slot, add button, grid, stretch. Inserting at 0 and 1 moves the
        // slot to 2, so 3 falls between it and the button. The old three must be deleted before
        // this, or the positions would be off.
        m_column->insertWidget(0, m_header);
        m_column->insertWidget(1, m_intro);
        // After the report layout's slot.
        m_column->insertWidget(3, m_metrics);
    }
    if (!m_reportCard) {
        QPointer<PosPrintStationsSection> self(this);
        m_reportCard = new PosGeneralReportLayoutCard(m_store->generalReportLayout(), [self](GeneralReportLayoutView layout) {
            if (!self)
                return;
            // The store takes the layout first, so the owner finds the new one there when it is
            // told.
            self->m_store->setGeneralReportLayout(layout);
            self->m_reportCard->setLayout(layout);
            self->changed();
        });
        m_reportSlot->addWidget(m_reportCard);
    } else {
        m_reportCard->setLayout(m_store->generalReportLayout());
    }
    // Set on each refresh, so the button follows the current language.
    m_add->setText(l10n.t(QStringLiteral("printStations.add")));

    // Cards of rows the store no longer holds go; the others stay as they are.
    QList<PosPrintStationCard *> kept;
    // Removed with deleteLater(), since this can run inside the click of the card's own delete
    // button; deleting at once would destroy the sender while its signal is still being delivered.
    for (PosPrintStationCard *card : std::as_const(m_cards)) {
        if (stations.contains(card->row()))
            kept.append(card);
        else
            card->deleteLater();
    }
    // Stays true only if each row already has its card; a row without one clears it below.
    bool order = kept.size() == stations.size();
    QList<PosPrintStationCard *> cards;
    for (const auto &row : stations) {
        PosPrintStationCard *found = nullptr;
        for (PosPrintStationCard *card : std::as_const(kept))
            if (card->row() == row)
                found = card;
        if (!found) {
            order = false;
            QPointer<PosPrintStationsSection> self(this);
            // Weak, so the callback does not keep a dropped row alive and can tell when it is
            // gone.
            std::weak_ptr<PrintStationRow> weak = row;
            found = new PosPrintStationCard(
                row, m_inputs.useLocalCashierPrinter, market, [self] { if (self) self->changed(); },
                [self, weak] {
                    // The lock keeps the row alive through removeStation(), which takes it by
                    // reference and may drop the store's share.
                    const auto held = weak.lock();
                    if (!self || !held)
                        return;
                    self->m_store->removeStation(held);
                    self->refresh();
                    self->changed();
                },
                m_grid);
        }
        cards.append(found);
    }
    // Zero is a column count placeCards() never computes, so it forces a new arrangement. Without
    // it, a load that swaps three stations for three others would match in width and count, and
    // the new cards would never enter the grid.
    if (!order || cards != m_cards) {
        m_cards = cards;
        m_columns = 0;
    }
    // The last remaining station offers no delete button.
    for (PosPrintStationCard *card : std::as_const(m_cards))
        card->refresh(total > 1);
    // Changed texts post their layout updates to the event loop, so the height is measured once
    // more on its next turn.
    QTimer::singleShot(0, this, [self = QPointer<PosPrintStationsSection>(this)] {
        if (self)
            self->holdGridHeight();
    });
    if (stations.isEmpty()) {
        if (!m_empty) {
            m_empty = PosSettingsUi::emptyState(PosIcons::print, stationsText(QStringLiteral("printStations.emptyStart"), market));
            m_empty->setObjectName(QStringLiteral("empty"));
            // Looked up instead of counted, so the notice lands right above the grid whatever
            // stands before it.
            m_column->insertWidget(m_column->indexOf(m_grid), m_empty);
        }
    } else if (m_empty) {
        delete m_empty;
        m_empty = nullptr;
    }
    placeCards();
}

void PosPrintStationsSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

// The page scrolls by the grid's full height, whatever the scroll area makes of the wrapped texts.
void PosPrintStationsSection::holdGridHeight()
{
    // Adds up the tallest card of each row and the gaps between rows: in a fresh grid, rows of 300
    // and 260 with a gap of 20 give 580.
    int height = 0;
    for (int row = 0; row < m_gridLayout->rowCount(); ++row) {
        int tallest = 0;
        for (int column = 0; column < m_gridLayout->columnCount(); ++column)
            if (QLayoutItem *item = m_gridLayout->itemAtPosition(row, column))
                if (QWidget *card = item->widget())
                    tallest = std::max(tallest, card->minimumSizeHint().height());
        height += tallest + (row > 0 ? m_gridLayout->verticalSpacing() : 0);
    }
    m_grid->setMinimumHeight(height);
}

// Only watches: the event goes on to the page as usual.
bool PosPrintStationsSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

// Does nothing while both the column count and the number of placed cards still match, so the many
// resize events cost little. refresh() resets m_columns when the cards themselves have changed.
void PosPrintStationsSection::placeCards()
{
    const int columns = m_page->width() >= stationsTwoColumnWidth ? 2 : 1;
    if (columns == m_columns && m_gridLayout->count() == m_cards.size())
        return;
    m_columns = columns;
    // Deletes the layout items, not the cards, which remain children of the grid and are placed
    // anew below. Cards no longer in m_cards leave the layout here too.
    while (QLayoutItem *item = m_gridLayout->takeAt(0))
        delete item;
    // Fills row by row: with two columns, the card at index 3 goes to row 1, column 1.
    for (int i = 0; i < m_cards.size(); ++i) {
        m_gridLayout->addWidget(m_cards.at(i), i / columns, i % columns, Qt::AlignTop);
        // Shown now, not a turn later: the grid then sizes it from its whole content.
        m_cards.at(i)->show();
    }
    holdGridHeight();
    // Goes over both columns even for a single one: a stretch left on the empty second column
    // would keep claiming half the width.
    for (int c = 0; c < 2; ++c)
        m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
}

// Answers true once a station has been added, false when the dialog was cancelled or the section
// is gone by then.
QCoro::Task<bool> PosPrintStationsSection::showAddDialog()
{
    QPointer<PosPrintStationsSection> self(this);
    auto *dialog = new PosPrintStationAddDialog;
    PosOverlay *overlay = dialog->openFramed(this, posL10n().t(QStringLiteral("printStations.newStation")), QString(),
                                             QString(), 0, kStationDialogWidth);
    dialog->nameEdit()->setFocus();
    struct Entered
    {
        QString name;
        QString printer;
    };
    // The input is copied out as plain strings, so nothing after the wait touches the dialog.
    std::function<std::optional<Entered>()> read = [dialog] {
        return std::optional<Entered>(Entered{dialog->name(), dialog->printer()});
    };
    const std::optional<Entered> entered = co_await PosOverlay::result<Entered>(overlay, std::move(read));
    // The section may have been destroyed during the wait; this has to come before any use of its
    // members.
    if (!self || !entered)
        co_return false;
    // Added first, then drawn, then reported, so the owner hears of it when the new card is in
    // place.
    m_store->addStation(entered->name, entered->printer);
    refresh();
    changed();
    co_return true;
}

// Collects a name, which is required, and a printer, which may stay empty. It does not touch the
// store: showAddDialog() reads the answer and adds the station.
PosPrintStationAddDialog::PosPrintStationAddDialog(QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("addStationDialog"));
    // Released with the dialog, whatever its answer.
    m_name = new PosEditableText(QString(), this);
    m_printer = new PosEditableText(QString(), this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(PosPadding::none);
    root->setSpacing(PosSpace::wide);
    PosDecoratedField *nameField = PosSettingsFormParts::boundField(
        l10n.t(QStringLiteral("debtAccounts.nameField")) + QStringLiteral(" *"),
        l10n.t(QStringLiteral("printStations.nameHint")), m_name, {}, this);
    nameField->setObjectName(QStringLiteral("name"));
    m_nameEdit = static_cast<QLineEdit *>(nameField->editor());
    root->addWidget(nameField);
    m_picker = new PosPrinterPickerField(m_printer, l10n.t(QStringLiteral("printStations.printer")),
                                         l10n.t(QStringLiteral("printStations.printerHint")), {}, this);
    m_picker->setObjectName(QStringLiteral("printer"));
    root->addWidget(m_picker);
    PosStyledButton *cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                                        outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)), QStringLiteral("cancel"));
    PosStyledButton *add = addAction(l10n.t(QStringLiteral("common.add")), filledAction(posRoleColor(PosColorRole::accent)),
                                     QStringLiteral("confirm"));
    connect(cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    // A blank name shows a notice and leaves the dialog open with its input.
    connect(add, &QPushButton::clicked, this, [this] {
        if (name().isEmpty()) {
            PosSnackBar::showFailure(this, posL10n().t(QStringLiteral("printStations.nameRequired")));
            return;
        }
        acceptDialog();
    });
}

// Trimmed, so a name of nothing but spaces counts as missing in the check above.
QString PosPrintStationAddDialog::name() const
{
    return m_name->text().trimmed();
}

QString PosPrintStationAddDialog::printer() const
{
    return m_printer->text().trimmed();
}

#include "moc_pos_print_stations_section.cpp"
