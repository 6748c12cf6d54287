/*
 * Fills the debts, station-sales and kitchen-voids report pages from view data whose amounts
 * arrive as ready-made labels. Each setInputs stores the inputs, then calls showHead, showList and
 * showUnreadable of the shared base in that order; the base holds the page frame and decides what
 * is rebuilt. Figures and cards are compared by a text signature, so an update with equal texts
 * leaves the existing widgets standing. Widgets may therefore outlive several updates, and the
 * print handlers read m_inputs at click time to reach the newest data and callbacks. What the
 * signature leaves out, such as the permission to print, is set again on each update.
 */
#include "screens/settings/pos_report_sections.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_period_filter_bar.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A shaded head row and rows of cells sharing the width by the given shares; the cells at
// `endColumns` are aligned to the end.
struct ReportTableCell
{
    QString text;
    PosColorRole colour;
    bool bold = false;
};

// Grid row 0 holds the heads and data row r lands in grid row r + 1; the divider and the cells
// both use that offset. A column beyond the end of endColumns counts as aligned to the start,
// because QList::value gives false there. With no rows the table is its head alone.
QWidget *reportSectionsTable(const QStringList &heads, const QList<int> &shares, const QList<bool> &endColumns,
                             const QList<QList<ReportTableCell>> &rows, QWidget *parent)
{
    auto *table = new QWidget(parent);
    table->setObjectName(QStringLiteral("table"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(PosPadding::none);
    grid->setHorizontalSpacing(PosSpace::none);
    grid->setVerticalSpacing(PosSpace::none);
    // The stretch factors are relative: shares of 11, 10, 14 and 9 add up to 44, so a table 440
    // pixels wide gets columns of 110, 100, 140 and 90. This holds only because the heads and
    // cells ignore their own width hints.
    for (int c = 0; c < shares.size(); ++c)
        grid->setColumnStretch(c, shares.at(c));
    // One widget spans the whole head row, so the shade has no breaks between columns. It joins
    // the table before the heads, which share its grid cells and so are stacked above it.
    auto *shade = new QWidget(table);
    setPosRole(shade, PosRoles::softGround);
    grid->addWidget(shade, 0, 0, 1, int(shares.size()));
    for (int c = 0; c < heads.size(); ++c) {
        QLabel *head = PosSettingsUi::tableHead(heads.at(c), endColumns.value(c));
        // The grid has no spacing of its own, so the labels' margins make the gaps: 6 + 6 = 12
        // pixels between neighbouring columns and 14 at the table's outer edges. The cells below
        // use the same side margins to stay in line with their heads.
        head->setContentsMargins(c == 0 ? 14 : 6, 8, c == heads.size() - 1 ? 14 : 6, 8);
        head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(head, 0, c);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QList<ReportTableCell> &cells = rows.at(r);
        // The divider takes no grid row: it lies along the top edge of the row it precedes, within
        // the cells' 9-pixel top margin. The first row goes without one, since the shaded head
        // already sets it off.
        if (r > 0)
            grid->addWidget(reportDivider(table), r + 1, 0, 1, int(shares.size()), Qt::AlignTop);
        for (int c = 0; c < cells.size(); ++c) {
            const ReportTableCell &cell = cells.at(c);
            QLabel *label = reportSectionLabel(cell.text, PosTextSize::body, cell.bold ? QFont::Bold : QFont::Normal, cell.colour, table);
            // Wrapping and the ignored width work together: a long text grows downwards inside its
            // column's share instead of pushing the column wider and out of line with its head.
            label->setWordWrap(true);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            PosKit::setAlignment(label, (endColumns.value(c) ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
            label->setContentsMargins(c == 0 ? 14 : 6, 9, c == cells.size() - 1 ? 14 : 6, 9);
            grid->addWidget(label, r + 1, c);
        }
    }
    return table;
}

QString reportSectionsTypeGlyph(const std::optional<QString> &type)
{
    // An optional without a value compares unequal to both strings, so an account without a type
    // gets the person icon, as does one of an unknown type.
    if (type == QStringLiteral("company"))
        return PosIcons::business;
    if (type == QStringLiteral("owner"))
        return PosIcons::store;
    return PosIcons::person;
}

} // namespace

// The shared frame.

PosReportListSection::PosReportListSection(PosColorRole headlineAccent, QWidget *parent)
    : QWidget(parent)
{
    // The helper builds the page and hands back the scroll area and the filter bar through the two
    // pointers. The column it returns sits on the scrolled content, which is why the headline's
    // parent is taken from it.
    m_column = reportSectionPage(this, &m_scroll, &m_filter);
    QWidget *content = m_column->parentWidget();
    m_headline = new ReportHeadline(headlineAccent, content);
    m_column->addWidget(m_headline);
    m_column->addSpacing(PosSpace::medium);
    // The figures go here.
    m_column->addSpacing(PosSpace::large);
    m_list = new QVBoxLayout;
    m_list->setSpacing(PosSpace::regular);
    m_column->addLayout(m_list);
}

void PosReportListSection::showHead(const PosPeriodFilterInputs &filter, const QString &caption, const QString &value,
                                    const QString &note, const QList<Figure> &figures)
{
    // The filter and the headline take their new texts in place on each call, before the signature
    // test below, which guards the figures' row alone.
    m_filter->setInputs(filter);
    m_headline->setTexts(caption, value, note, filter.periodLabel);
    const Qt::LayoutDirection dir = layoutDirection();
    QList<PosMetricsRow::Metric> metrics;
    QStringList parts;
    for (const Figure &f : figures) {
        metrics.append({f.colour, f.label, reportAmountText(f.value, dir)});
        // The colour is part of the signature, so a figure that changes its colour but not its
        // text still gets a new row.
        parts << f.label << metrics.last().value << f.colour.name();
    }
    // The unit separator keeps the borders between fields: without it \"1\", \"23\" and \"12\",
    // \"3\" would both read \"123\" and a real change would be missed.
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature == m_metricsSignature)
        return;
    m_metricsSignature = signature;
    // The place is read before the old row is deleted, since deleting a widget also takes it out
    // of its layout. On the first call there is no row yet: the headline stands at h, the medium
    // gap at h + 1, and h + 2 puts the figures before whatever follows that gap.
    const int index = m_metrics ? m_column->indexOf(m_metrics) : m_column->indexOf(m_headline) + 2;
    delete m_metrics;
    m_metrics = PosSettingsUi::metricsRow(metrics);
    m_metrics->setObjectName(QStringLiteral("figures"));
    m_column->insertWidget(index, m_metrics);
}

// Meant for a section's constructor, before the first showHead: a button added once the figures
// stand would land above them. It gets no text here; setInputs sets it, so that it follows the
// language. A section that does not call this keeps m_printHolder null.
PosStyledButton *PosReportListSection::addPrintButton(const QString &name)
{
    m_printHolder = new QWidget(m_headline->parentWidget());
    auto *row = new QVBoxLayout(m_printHolder);
    // The gap above the button belongs to the holder, so hiding the holder removes the gap
    // together with the button.
    row->setContentsMargins(QMargins(PosSpace::none, PosSpace::medium, PosSpace::none, PosSpace::none));
    PosStyledButton *button = reportTonalButton(PosIcons::print, QString(), m_printHolder);
    button->setObjectName(name);
    row->addWidget(button, 0, Qt::AlignLeading);
    // After the figures (inserted later at the same place, so before this), before the 16-pixel gap.
    m_column->insertWidget(m_column->indexOf(m_headline) + 2, m_printHolder);
    return button;
}

void PosReportListSection::showList(const QString &signature, const QString &emptyGlyph, const QString &emptyText,
                                    const std::function<QList<QWidget *>()> &makeCards)
{
    // An equal signature is not enough by itself: m_listSignature starts out empty, so a first
    // call with an empty signature would match while nothing has been built. The second test asks
    // that an empty panel or at least one card is really there.
    if (signature == m_listSignature && (m_empty || !m_cards.isEmpty()))
        return;
    m_listSignature = signature;
    // The old content goes at once, not on a later turn of the event loop, and both members are
    // cleared before makeCards runs, so neither points at a deleted widget meanwhile. A pointer
    // taken from cards() or emptyPanel() must not be kept across an update.
    delete m_empty;
    m_empty = nullptr;
    qDeleteAll(m_cards);
    m_cards.clear();
    m_cards = makeCards();
    // No cards means the empty panel, so m_empty and m_cards are not both filled after a build.
    if (m_cards.isEmpty()) {
        m_empty = PosSettingsUi::emptyState(emptyGlyph, emptyText);
        m_empty->setObjectName(QStringLiteral("empty"));
        m_list->addWidget(m_empty);
        return;
    }
    // The builders make their cards without a parent; adding them here gives them to the page's
    // content widget, in the order of the entries.
    for (QWidget *card : std::as_const(m_cards))
        m_list->addWidget(card);
}

void PosReportListSection::showUnreadable(bool unreadable, const PosPeriodFilterInputs &filter)
{
    // The pointers are gathered afresh here because showHead and showList may just have replaced
    // the figures, the cards or the empty panel; called earlier, this would pass deleted widgets.
    // The list can hold nulls: m_printHolder in a section without a print button, m_empty while
    // there are cards. The panel from the last call goes in and the current one comes back.
    m_unreadable = reportUnreadablePanel(m_unreadable, unreadable, m_column, m_headline,
                                         QList<QWidget *>{m_headline, m_metrics, m_printHolder, m_empty} + m_cards, filter.onShow);
}

// Debts.

PosDebtsSection::PosDebtsSection(QWidget *parent)
    : PosReportListSection(PosColorRole::accent, parent)
{
    setObjectName(QStringLiteral("debtsSection"));
}

void PosDebtsSection::setInputs(const PosDebtsSectionInputs &inputs)
{
    m_inputs = inputs;
    const PosL10n &l10n = posL10n();
    const QString count = l10n.t(QStringLiteral("debts.invoicesOnDebt"), {{QStringLiteral("n"), QString::number(inputs.ordersCount)}});
    showHead(inputs.filter, l10n.t(QStringLiteral("debts.grandTotal")), inputs.grandTotalLabel, count,
             {{l10n.t(QStringLiteral("debts.accounts")), QString::number(inputs.accountsCount), posRoleColor(PosColorRole::accent)},
              {l10n.t(QStringLiteral("debts.invoices")), QString::number(inputs.ordersCount), posRoleColor(PosColorRole::accent)}});
    // The translated empty text leads the signature even when there are accounts: a language
    // switch that changes it then rebuilds the cards, whose column heads and subtitles are
    // translated too.
    QStringList parts{l10n.t(QStringLiteral("debts.empty"))};
    for (const DebtAccountView &a : inputs.accounts) {
        // A missing type or type label enters as an empty string, since the card draws the two
        // cases alike. Whatever the card shows of an account has to be in this list, or a change
        // to it would not reach the screen.
        parts << a.accountName << a.accountType.value_or(QString()) << a.accountTypeLabel.value_or(QString())
              << QString::number(a.ordersCount) << a.debtTotalLabel;
        // A missing table label enters as \\x01 and so differs from an empty one in the signature;
        // on the card both become a dash.
        for (const DebtInvoiceView &i : a.invoices)
            parts << QString::number(i.orderId) << i.tableLabel.value_or(QStringLiteral("\x01")) << i.dateLabel << i.totalLabel;
    }
    const Qt::LayoutDirection dir = layoutDirection();
    // The builder captures local variables by reference. That works because showList runs it
    // before returning, or not at all, and does not keep it.
    showList(parts.join(QLatin1Char('\x1f')), PosIcons::wallet, l10n.t(QStringLiteral("debts.empty")), [&] {
        QList<QWidget *> cards;
        for (const DebtAccountView &a : inputs.accounts) {
            const QString invoices =
                l10n.t(QStringLiteral("debts.invoicesOnDebt"), {{QStringLiteral("n"), QString::number(a.ordersCount)}});
            // The type label is isolated so that a name written in the other direction cannot pull
            // the separator and the count out of their order. Without a label the subtitle is the
            // count alone, with no leading separator.
            const QString subtitle = a.accountTypeLabel && !a.accountTypeLabel->isEmpty()
                                         ? PosBidi::isolate(*a.accountTypeLabel) + QStringLiteral(" · ") + invoices
                                         : invoices;
            // The last argument is false, so an account's card starts folded however few invoices
            // it has; station cards decide this by their number of items.
            auto *card = new ReportFoldCard(reportSectionsTypeGlyph(a.accountType), a.accountName, subtitle, false);
            card->setObjectName(QStringLiteral("account"));
            QLabel *total = reportSectionLabel(reportAmountText(a.debtTotalLabel, dir), PosTextSize::emphasis, QFont::Black, PosColorRole::accent);
            total->setObjectName(QStringLiteral("total"));
            card->addEndWidget(total);
            QList<QList<ReportTableCell>> rows;
            for (const DebtInvoiceView &i : a.invoices) {
                const QString table = i.tableLabel && !i.tableLabel->isEmpty() ? *i.tableLabel : QStringLiteral("—");
                // Each row must have its cells in the order of the four heads given below. The
                // date is isolated left to right so that its parts keep their order on a
                // right-to-left page.
                rows.append({{QStringLiteral("#") + QString::number(i.orderId), PosColorRole::text, false},
                             {table, PosColorRole::text, false},
                             {PosBidi::isolateLtr(i.dateLabel), PosColorRole::mutedText, false},
                             {reportAmountText(i.totalLabel, dir), PosColorRole::accent, true}});
            }
            card->bodyColumn()->addWidget(reportSectionsTable(
                {l10n.t(QStringLiteral("debts.colInvoice")), l10n.t(QStringLiteral("debts.colTable")),
                 l10n.t(QStringLiteral("debts.colDate")), l10n.t(QStringLiteral("debts.colAmount"))},
                {11, 10, 14, 9}, {false, false, false, true}, rows, card->body()));
            cards << card;
        }
        return cards;
    });
    showUnreadable(inputs.unreadable, inputs.filter);
}

// Station sales.

PosStationSalesSection::PosStationSalesSection(QWidget *parent)
    : PosReportListSection(PosColorRole::accent, parent)
{
    setObjectName(QStringLiteral("stationSalesSection"));
    m_print = addPrintButton(QStringLiteral("printReport"));
    // The handler tests the same conditions that enable the button, against the inputs of the
    // moment, and does nothing when no callback was given.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_inputs.canPrint && !m_inputs.stations.isEmpty() && m_inputs.onPrintReport)
            m_inputs.onPrintReport();
    });
}

QList<QWidget *> PosStationSalesSection::stationPrintButtons() const
{
    // Finds the buttons by the object name that setInputs gives them, so the two names must stay
    // equal: a mismatch would yield an empty list, and applyEnabled would then skip the station
    // buttons.
    QList<QWidget *> buttons;
    for (QWidget *card : cards())
        if (auto *button = card->findChild<QToolButton *>(QStringLiteral("printStation")))
            buttons << button;
    return buttons;
}

void PosStationSalesSection::applyEnabled()
{
    // The whole report needs at least one station to print, while a station's button exists only
    // along with its station and so depends on canPrint alone.
    m_print->setEnabled(m_inputs.canPrint && !m_inputs.stations.isEmpty());
    for (QWidget *button : stationPrintButtons())
        button->setEnabled(m_inputs.canPrint);
}

void PosStationSalesSection::setInputs(const PosStationSalesSectionInputs &inputs)
{
    m_inputs = inputs;
    const PosL10n &l10n = posL10n();
    showHead(inputs.filter, l10n.t(QStringLiteral("stationSales.grandTotal")), inputs.grandRevenueLabel,
             l10n.t(QStringLiteral("stationSales.unitsSold"), {{QStringLiteral("qty"), PosBidi::isolateLtr(inputs.grandQtyLabel)}}),
             {{l10n.t(QStringLiteral("stationSales.stations")), QString::number(inputs.stationsCount), posRoleColor(PosColorRole::accent)},
              {l10n.t(QStringLiteral("order.qty")), inputs.grandQtyLabel, posRoleColor(PosColorRole::success)}});
    // The label is set on each update, since the constructor made the button without text and the
    // language may have changed since.
    m_print->setText(l10n.t(QStringLiteral("stationSales.printReport")));
    QStringList parts{l10n.t(QStringLiteral("stationSales.empty"))};
    for (const StationSalesStationView &s : inputs.stations) {
        // canPrint is left out of the signature on purpose of keeping the cards when it alone
        // changes; applyEnabled brings that change to the buttons.
        parts << s.station << s.label << s.revenueLabel << s.qty;
        for (const StationSalesItemView &i : s.items)
            parts << i.name << i.qtyLabel << i.revenueLabel;
    }
    const Qt::LayoutDirection dir = layoutDirection();
    showList(parts.join(QLatin1Char('\x1f')), PosIcons::storefront, l10n.t(QStringLiteral("stationSales.empty")), [&] {
        QList<QWidget *> cards;
        // Cards are made in the order of the stations, one for each, so a card's position is also
        // its station's index, which the print handler below relies on.
        for (int index = 0; index < inputs.stations.size(); ++index) {
            const StationSalesStationView &s = inputs.stations.at(index);
            const QString subtitle =
                l10n.t(QStringLiteral("stationSales.unitsSold"), {{QStringLiteral("qty"), PosBidi::isolateLtr(s.qty)}})
                + QStringLiteral(" · ")
                + l10n.tCount(QStringLiteral("order.itemsCount"), s.items.size());
            // With openUpTo at 8, a station with 8 items starts open and one with 9 starts folded.
            auto *card = new ReportFoldCard(PosIcons::print, s.label, subtitle, s.items.size() <= openUpTo);
            card->setObjectName(QStringLiteral("station"));
            QToolButton *print = PosKit::iconButton(
                PosIcons::print, posRoleColor(PosColorRole::accent), 22,
                l10n.t(QStringLiteral("stationSales.printStation"), {{QStringLiteral("station"), s.label}}));
            print->setObjectName(QStringLiteral("printStation"));
            // The handler keeps the index, not the station: a card that survives an update then
            // prints the station as m_inputs holds it now, not as it was when the card was made.
            // The bound test covers a list that has become shorter. The lambda must not capture s,
            // which refers to the caller's inputs.
            connect(print, &QToolButton::clicked, this, [this, index] {
                if (m_inputs.canPrint && index < m_inputs.stations.size() && m_inputs.onPrintStation)
                    m_inputs.onPrintStation(m_inputs.stations.at(index));
            });
            card->addEndWidget(print);
            QLabel *revenue = reportSectionLabel(reportAmountText(s.revenueLabel, dir), PosTextSize::emphasis, QFont::Black, PosColorRole::accent);
            revenue->setObjectName(QStringLiteral("revenue"));
            card->addEndWidget(revenue);
            QList<QList<ReportTableCell>> rows;
            for (const StationSalesItemView &i : s.items)
                rows.append({{i.name, PosColorRole::text, false},
                             {PosBidi::isolateLtr(i.qtyLabel), PosColorRole::text, false},
                             {reportAmountText(i.revenueLabel, dir), PosColorRole::accent, true}});
            // Shares of 10, 6 and 8 give a table 240 pixels wide columns of 100, 60 and 80. Both
            // number columns align to the end.
            card->bodyColumn()->addWidget(reportSectionsTable(
                {l10n.t(QStringLiteral("stationSales.colItem")), l10n.t(QStringLiteral("order.qty")),
                 l10n.t(QStringLiteral("reports.colAmount"))},
                {10, 6, 8}, {false, true, true}, rows, card->body()));
            cards << card;
        }
        return cards;
    });
    // Runs after showList so that it reaches newly built buttons, and on each update so that kept
    // ones follow a changed canPrint.
    applyEnabled();
    showUnreadable(inputs.unreadable, inputs.filter);
}

// Kitchen voids.

PosKitchenVoidsSection::PosKitchenVoidsSection(QWidget *parent)
    : PosReportListSection(PosColorRole::danger, parent)
{
    setObjectName(QStringLiteral("kitchenVoidsSection"));
    m_print = addPrintButton(QStringLiteral("printVoids"));
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_inputs.canPrint && !m_inputs.rows.isEmpty() && m_inputs.onPrint)
            m_inputs.onPrint();
    });
}

void PosKitchenVoidsSection::setInputs(const PosKitchenVoidsSectionInputs &inputs)
{
    m_inputs = inputs;
    const PosL10n &l10n = posL10n();
    // In market mode the count line and the empty text take the market wording; the remaining
    // labels on the page use the common one. Both calls get the same key and parameters.
    const auto text = [&](const QString &key, const PosL10nParams &params = {}) {
        return inputs.marketMode ? l10n.tMarket(key, params) : l10n.t(key, params);
    };
    showHead(inputs.filter, l10n.t(QStringLiteral("kitchenVoids.value")), inputs.totalLabel,
             text(QStringLiteral("kitchenVoids.itemsDeleted"), {{QStringLiteral("n"), QString::number(inputs.itemsCount)}}),
             {{l10n.t(QStringLiteral("kitchenVoids.items")), QString::number(inputs.itemsCount), posRoleColor(PosColorRole::danger)},
              {l10n.t(QStringLiteral("kitchenVoids.value")), inputs.totalLabel, posRoleColor(PosColorRole::accent)}});
    m_print->setText(l10n.t(QStringLiteral("kitchenVoids.print")));
    // Set directly here, as this section has a single print button and none on its cards.
    m_print->setEnabled(inputs.canPrint && !inputs.rows.isEmpty());
    const QString emptyText = text(QStringLiteral("kitchenVoids.empty"));
    // The empty text comes from the helper above, so a change of market mode that alters its
    // wording also changes the signature and rebuilds the list.
    QStringList parts{emptyText};
    for (const KitchenVoidItemView &v : inputs.rows)
        parts << v.itemName << v.qtyLabel << v.tableLabel << v.lineTotalLabel << v.reason << v.voidedAtLabel << v.voidedByName;
    const Qt::LayoutDirection dir = layoutDirection();
    showList(parts.join(QLatin1Char('\x1f')), PosIcons::deleteOutline, emptyText, [&] {
        QList<QWidget *> cards;
        for (const KitchenVoidItemView &v : inputs.rows) {
            auto *card = new ReportCard;
            card->setObjectName(QStringLiteral("void"));
            auto *column = new QVBoxLayout(card);
            column->setContentsMargins(PosPadding::panel);
            column->setSpacing(PosSpace::small);
            auto *top = new QHBoxLayout;
            top->setSpacing(PosSpace::medium);
            auto *icon = new PosIconView(PosIcons::deleteOutline, 20, posRoleColor(PosColorRole::danger), card);
            icon->setBadge(40, posRoleColor(PosColorRole::danger, 0.1), PosRadius::tile);
            top->addWidget(icon, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(PosSpace::hairline);
            QLabel *name = reportSectionLabel(v.itemName, PosTextSize::emphasis, QFont::Bold, PosColorRole::text, card);
            name->setObjectName(QStringLiteral("name"));
            name->setWordWrap(true);
            texts->addWidget(name);
            // The line is pieced together from translated words and data. The quantity is held
            // left to right and the table label is isolated, so neither disturbs the order of the
            // words and the separator around it.
            QLabel *where = reportSectionLabel(l10n.t(QStringLiteral("order.qty")) + QStringLiteral(": ")
                                                   + PosBidi::isolateLtr(v.qtyLabel) + QStringLiteral(" · ")
                                                   + l10n.t(QStringLiteral("debts.colTable")) + QLatin1Char(' ')
                                                   + PosBidi::isolate(v.tableLabel),
                                               PosTextSize::caption, QFont::Normal, PosColorRole::mutedText, card);
            where->setObjectName(QStringLiteral("where"));
            where->setWordWrap(true);
            texts->addWidget(where);
            // The stretch gives the spare width to the texts, where the name and the line below it
            // wrap; the icon and the total stay at the top on either side.
            top->addLayout(texts, 1);
            QLabel *total = reportSectionLabel(reportAmountText(v.lineTotalLabel, dir), PosTextSize::emphasis, QFont::Black, PosColorRole::danger, card);
            total->setObjectName(QStringLiteral("total"));
            top->addWidget(total, 0, Qt::AlignTop);
            column->addLayout(top);
            // The box is added for each void, also when the reason is empty, unlike the time line
            // below it, which can be hidden.
            auto *reasonBox = new QWidget(card);
            setPosRole(reasonBox, PosRoles::chipGround);
            auto *reasonRow = new QVBoxLayout(reasonBox);
            reasonRow->setContentsMargins(PosPadding::compactRow);
            QLabel *reason = reportSectionLabel(
                l10n.t(QStringLiteral("kitchenVoids.reason"), {{QStringLiteral("reason"), PosBidi::isolate(v.reason)}}), PosTextSize::body,
                QFont::Normal, PosColorRole::chipText, reasonBox);
            reason->setObjectName(QStringLiteral("reason"));
            reason->setWordWrap(true);
            reasonRow->addWidget(reason);
            column->addWidget(reasonBox);
            // A void the server sent without its time shows no lone separator.
            QStringList whenParts;
            if (!v.voidedAtLabel.isEmpty())
                whenParts << PosBidi::isolateLtr(v.voidedAtLabel);
            if (!v.voidedByName.isEmpty())
                whenParts << PosBidi::isolate(v.voidedByName);
            // Joining the parts puts the separator only between two of them: time and name read
            // \"time · name\", and either one alone stands without a dot.
            QLabel *when = reportSectionLabel(whenParts.join(QStringLiteral(" · ")), PosTextSize::small, QFont::Normal, PosColorRole::mutedText,
                                              card);
            when->setObjectName(QStringLiteral("when"));
            when->setWordWrap(true);
            column->addWidget(when);
            // With neither a time nor a name the label is hidden rather than left empty, because a
            // visible empty label would still take up a line and its spacing in the card.
            when->setVisible(!whenParts.isEmpty());
            cards << card;
        }
        return cards;
    });
    showUnreadable(inputs.unreadable, inputs.filter);
}

#include "moc_pos_report_sections.cpp"
