/*
 * Shows a date range's online orders on one scrolling page, and fetches, filters and prints them.
 * Handlers change the member state and call refresh, which draws that state into the widgets;
 * reload does the fetching, with one refresh for the busy look and another for the result.
 * Choosing dates only redraws, while a status chip, the show button and a pull at the top of the
 * page fetch. The search narrows the loaded orders locally: the cards and the printed list follow
 * visibleOrders, while the totals stay those of the whole answer.
 */
#include "screens/settings/pos_app_orders_history_section.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/app_order_mapper.h"
#include "domain/services/pos_report_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/receipt/pos_receipt_printer.h"
#include "theme/pos_metrics.h"
#include "widgets/app_order_card.h"
#include "widgets/app_order_format.h"
#include "widgets/app_orders_empty.h"
#include "screens/settings/pos_date_input_field.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

const QString historyOrdersRight = QStringLiteral("pos.orders");
// How far the list must be pulled down at its top to reload.
constexpr double historyPullDistance = 64.0;

// Gives the form the history query is sent with: 5 March 2024 becomes "2024-03-05". An invalid
// date gives an empty string.
QString historyApiDate(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The chip does not pick its own look, so refresh passes this one again after each change of
// status.
PosButtonLook historyChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent), .border = std::nullopt,
                             .radius = PosRadius::picker, .verticalPadding = 10, .horizontalPadding = 14};
    return PosButtonLook{.background = posRoleColor(PosColorRole::chipGround), .foreground = posRoleColor(PosColorRole::chipText),
                         .border = posRoleColor(PosColorRole::line), .radius = PosRadius::picker, .verticalPadding = 10, .horizontalPadding = 14};
}

// A bordered figure tile: an accent icon, a small grey label and a bold value.
QWidget *historyMetricTile(const QString &glyph, const QString &label, const QString &value, QWidget *parent)
{
    auto *tile = new ReportCard(parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(PosPadding::panel);
    row->setSpacing(PosSpace::medium);
    auto *icon = new PosIconView(glyph, 20, posRoleColor(PosColorRole::accent), tile);
    icon->setBadge(38, posRoleColor(PosColorRole::accent, 0.1), PosRadius::tile);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *caption = reportSectionLabel(label, PosTextSize::caption, QFont::DemiBold, PosColorRole::mutedText, tile);
    // The names "label" and "value" repeat in each tile, so a lookup has to start from the tile,
    // which refresh names cashIqd or cashUsd.
    caption->setObjectName(QStringLiteral("label"));
    QLabel *figure = reportSectionLabel(value, PosTextSize::figure, QFont::Black, PosColorRole::text, tile);
    figure->setObjectName(QStringLiteral("value"));
    texts->addWidget(caption);
    texts->addWidget(figure);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

// Builds the widgets without texts, as refresh fills those in for the current language, and ends
// by starting the first fetch.
PosAppOrdersHistorySection::PosAppOrdersHistorySection(std::shared_ptr<const PosRepositories> repositories,
                                                       Options options, QWidget *parent)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(options.permissions))
    , m_today(options.today ? options.today : std::function<QDate()>([] { return QDate::currentDate(); }))
    , m_print(options.print ? options.print : PrintHistory([](QString currency, QList<Json> orders, QString period, QString restaurant, Json summary) {
                  return PosReceiptPrinter::printAppOrdersHistoryReport(std::move(currency), std::move(orders), std::move(period),
                                                                        std::move(restaurant), std::move(summary));
              }))
{
    setObjectName(QStringLiteral("orderHistorySection"));
    const QDate today = m_today();
    // The range opens as the month so far: on 17 May it is 1 to 17 May, and on the first of a
    // month both ends are the same day.
    m_from = QDate(today.year(), today.month(), 1);
    m_to = today;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("historyScroll"));
    setPosRole(m_scroll, PosRoles::settingsPage);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(m_scroll);
    // Mouse events reach the viewport, not the scroll area, so the pull is watched there. Qt runs
    // the filter installed last first, so this one sees a press before any filter that
    // posEnableFingerScroll put on the viewport.
    m_scroll->viewport()->installEventFilter(this);
    outer->addWidget(m_scroll);
    auto *page = new QWidget;
    page->setAttribute(Qt::WA_StyledBackground);
    setPosRole(page, PosRoles::settingsPage);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(PosPadding::none);
    m_column->setSpacing(PosSpace::none);
    m_scroll->setWidget(page);

    m_pullRing = new PosProgressRing(26, posRoleColor(PosColorRole::accent), 2.5, page);
    m_pullRing->setObjectName(QStringLiteral("pullRing"));
    m_column->addWidget(m_pullRing, 0, Qt::AlignHCenter);
    m_pullRing->hide();

    // The date card.
    auto *dateHolder = new QWidget(page);
    auto *dateHolderColumn = new QVBoxLayout(dateHolder);
    dateHolderColumn->setContentsMargins(QMargins(PosSpace::large, PosSpace::large, PosSpace::large, PosSpace::none));
    auto *dateCard = new ReportCard(dateHolder);
    dateCard->setObjectName(QStringLiteral("dateCard"));
    dateHolderColumn->addWidget(dateCard);
    auto *dateColumn = new QVBoxLayout(dateCard);
    dateColumn->setContentsMargins(PosPadding::sectionBody);
    dateColumn->setSpacing(PosSpace::regular);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(PosSpace::small);
    titleRow->addWidget(new PosIconView(PosIcons::dateRange, 20, posRoleColor(PosColorRole::accent), dateCard));
    m_dateTitle = reportSectionLabel(QString(), PosTextSize::emphasis, QFont::Bold, PosColorRole::text, dateCard);
    titleRow->addWidget(m_dateTitle, 1);
    dateColumn->addLayout(titleRow);
    m_dateFields = new QWidget(dateCard);
    m_dateFieldsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_dateFields);
    m_dateFieldsLayout->setContentsMargins(PosPadding::none);
    m_dateFieldsLayout->setSpacing(PosSpace::regular);
    m_fromField = new PosDateInputField(QString(), m_from, false, m_dateFields, m_today);
    m_fromField->setObjectName(QStringLiteral("historyFrom"));
    m_toField = new PosDateInputField(QString(), m_to, false, m_dateFields, m_today);
    m_toField->setObjectName(QStringLiteral("historyTo"));
    m_dateFieldsLayout->addWidget(m_fromField, 1);
    m_dateFieldsLayout->addWidget(m_toField, 1);
    dateColumn->addWidget(m_dateFields);
    connect(m_fromField, &PosDateInputField::committed, this, &PosAppOrdersHistorySection::setRangeFrom);
    connect(m_toField, &PosDateInputField::committed, this, &PosAppOrdersHistorySection::setRangeTo);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(PosSpace::regular);
    m_todayButton = new PosStyledButton(QString(),
                                        PosButtonLook{.background = posRoleColor(PosColorRole::surface), .foreground = posRoleColor(PosColorRole::accent),
                                                      .border = posRoleColor(PosColorRole::accent), .radius = PosRadius::card, .verticalPadding = 12},
                                        dateCard);
    m_todayButton->setObjectName(QStringLiteral("historyToday"));
    m_todayButton->setMinimumHeight(PosTap::action);
    m_showButton = new PosStyledButton(QString(),
                                       PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                                     .border = std::nullopt, .radius = PosRadius::card, .verticalPadding = 12},
                                       dateCard);
    m_showButton->setObjectName(QStringLiteral("historyShow"));
    m_showButton->setMinimumHeight(PosTap::action);
    // Lies on the button outside any layout; refresh centres it by hand and blanks the button's
    // text while it shows.
    m_showRing = new PosProgressRing(18, posRoleColor(PosColorRole::onAccent), 2.0, m_showButton);
    m_showRing->hide();
    buttons->addWidget(m_todayButton, 1);
    buttons->addWidget(m_showButton, 1);
    dateColumn->addLayout(buttons);
    connect(m_todayButton, &QPushButton::clicked, this, [this] {
        // The button is not disabled during a fetch, its click is just ignored. setToday has no
        // such check of its own, so a direct call takes effect at once.
        if (!m_loading)
            setToday();
    });
    connect(m_showButton, &QPushButton::clicked, this, [this] {
        if (!m_loading)
            posRunDetached(reload(), QStringLiteral("PosAppOrdersHistorySection: "));
    });
    m_periodLabel = reportSectionLabel(QString(), PosTextSize::caption, QFont::DemiBold, PosColorRole::accent, dateCard);
    m_periodLabel->setObjectName(QStringLiteral("historyPeriod"));
    m_periodLabel->setWordWrap(true);
    dateColumn->addWidget(m_periodLabel);
    m_column->addWidget(dateHolder);

    // The status chips.
    auto *chipsHolder = new QWidget(page);
    auto *chipsFlow = new PosFlowLayout(chipsHolder, 8, 8);
    chipsFlow->setContentsMargins(QMargins(PosSpace::large, PosSpace::medium, PosSpace::large, PosSpace::none));
    // The order matters: refresh pairs these chips by index with its list of text keys, so a
    // status added or moved here needs the same change there.
    for (const char *status : {"all", "out_for_delivery", "completed"}) {
        auto *chip = new PosStyledButton(QString(), historyChipLook(false), chipsHolder);
        chip->setObjectName(QStringLiteral("status_") + QString::fromLatin1(status));
        chip->setProperty("posStatus", QString::fromLatin1(status));
        chip->setMinimumHeight(PosTap::minimum);
        connect(chip, &QPushButton::clicked, this, [this, s = QString::fromLatin1(status)] { setStatus(s); });
        chipsFlow->addWidget(chip);
        m_chips << chip;
    }
    m_column->addWidget(chipsHolder);

    // The search.
    auto *searchHolder = new QWidget(page);
    auto *searchColumn = new QVBoxLayout(searchHolder);
    searchColumn->setContentsMargins(QMargins(PosSpace::large, PosSpace::medium, PosSpace::large, PosSpace::none));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->addAction(PosIcons::icon(PosIcons::search, posRoleColor(PosColorRole::mutedText)), QLineEdit::LeadingPosition);
    m_searchField = new PosDecoratedField(m_search, PosSettingsUi::fieldDecoration(QString()), searchHolder);
    searchColumn->addWidget(m_searchField);
    // Each change of the text filters what is already loaded; no fetch is started.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        refresh();
    });
    m_column->addWidget(searchHolder);

    // The summary.
    m_summary = new QWidget(page);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    auto *summaryColumn = new QVBoxLayout(m_summary);
    summaryColumn->setContentsMargins(QMargins(PosSpace::large, PosSpace::wide, PosSpace::large, PosSpace::none));
    summaryColumn->setSpacing(PosSpace::regular);
    m_headline = new ReportHeadline(PosColorRole::accent, m_summary);
    summaryColumn->addWidget(m_headline);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(PosSpace::regular);
    // These two members have no initial value in the header, and refresh deletes both before it
    // builds new tiles. Null makes the first of those deletes do nothing.
    m_iqdTile = nullptr;
    m_usdTile = nullptr;
    // Has to stay the second item of this column: refresh finds the tile row with itemAt(1), not
    // through a member.
    summaryColumn->addLayout(tiles);
    m_printButton = new PosStyledButton(QString(),
                                        PosButtonLook{.background = posRoleColor(PosColorRole::accent), .foreground = posRoleColor(PosColorRole::onAccent),
                                                      .border = std::nullopt, .radius = PosRadius::card, .verticalPadding = 12,
                                                      .horizontalPadding = 18},
                                        m_summary);
    m_printButton->setObjectName(QStringLiteral("historyPrint"));
    m_printButton->setGlyph(PosIcons::print);
    m_printButton->setMinimumHeight(PosTap::action);
    summaryColumn->addWidget(m_printButton, 0, Qt::AlignTrailing);
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { posRunDetached(printReport(), QStringLiteral("PosAppOrdersHistorySection: ")); });
    m_column->addWidget(m_summary);

    // The body.
    m_body = new QWidget(page);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(PosPadding::none);
    // The ring is item 0 of this column and the empty panel follows it; refresh inserts the error
    // panel between them, at index 1.
    m_bodyRing = new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3.0, m_body);
    m_bodyRing->setObjectName(QStringLiteral("historyRing"));
    m_bodyColumn->addWidget(m_bodyRing, 0, Qt::AlignCenter);
    m_empty = new AppOrdersEmpty(2, false, m_body);
    m_bodyColumn->addWidget(m_empty);
    // The grid is constructed with the section because it takes its column count from the
    // section's width; it is then moved into the body, where it is laid out.
    m_grid = new PosHistoryOrdersGrid(this);
    m_grid->setParent(m_body);
    m_bodyColumn->addWidget(m_grid);
    m_column->addWidget(m_body, 1);

    // refresh uses the widget pointers without testing them, so it may be connected and called
    // only after the last widget is made.
    PosKit::onLanguage(this, [this](const PosL10n &) { refresh(); });
    // m_loading starts as true, so this first drawing already shows the ring and not the empty
    // panel.
    refresh();
    posRunDetached(reload(), QStringLiteral("PosAppOrdersHistorySection: "));
}

PosAppOrdersHistorySection::~PosAppOrdersHistorySection() = default;

int PosAppOrdersHistorySection::columnsFor(double width)
{
    if (width >= 1100)
        return 3;
    if (width >= 720)
        return 2;
    return 1;
}

AppOrderCard *PosAppOrdersHistorySection::card(qint64 orderId) const
{
    return m_grid->card(orderId);
}

// Marks the section busy, awaits the query and then takes over either the answer or an error text.
// A failed fetch leaves the former view and orders in place. Calls may overlap, as a status chip
// works during a fetch too, and m_generation tells the newest one. fetchSettled follows each fetch
// that ends while the section lives, even an outdated one, but not a call turned away for lack of
// the right.
QCoro::Task<void> PosAppOrdersHistorySection::reload()
{
    ++m_reloads;
    if (!m_perms.has(historyOrdersRight)) {
        // Without this the initial true would stay, leaving the ring turning and the date fields
        // disabled for a user who lacks the right.
        m_loading = false;
        refresh();
        co_return;
    }
    // The section can be deleted while the query is awaited; the coroutine then resumes without
    // it, and this pointer tells so.
    QPointer<PosAppOrdersHistorySection> self(this);
    // This copy belongs to the coroutine and keeps the repositories alive until the fetch ends,
    // even if the section goes first.
    const auto repos = m_repos;
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Only the error is cleared. The former orders and view stay, so a reload keeps the old cards
    // on screen until the new answer is in.
    m_error.reset();
    refresh();
    std::optional<PosOrdersHistoryEntity> answer;
    std::exception_ptr failure;
    // Built before the try: GCC 12 destroys temporaries of an awaited call inside a try twice.
    QCoro::Task<PosOrdersHistoryEntity> fetch =
        repos->useCases->queries.getAppOrdersHistory.execute(historyApiDate(m_from), m_status, historyApiDate(m_to));
    try {
        answer = co_await std::move(fetch);
    } catch (...) {
        // Kept for later, so that a failure passes the same two checks as an answer: whether the
        // section still exists and whether this fetch is the newest.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // An older fetch that ends after a newer one started changes nothing: the newest one decides.
    if (generation != m_generation) {
        // m_loading is left alone, because the newer fetch clears it or has already done so.
        // Clearing it here could end the busy look too early.
        emit fetchSettled();
        co_return;
    }
    if (answer) {
        // An answer that cannot be turned into a view is reported like a failed request.
        // fromEntity runs before anything is assigned, so if it throws, the former view and orders
        // stay together.
        try {
            m_view = OrderHistoryMapper::fromEntity(*answer, PosReportFormat::labels(&posL10n()));
            m_orders = answer->orders();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        m_error = PosNetworkErrors::friendlyMessage(failure);
    m_loading = false;
    refresh();
    emit fetchSettled();
}

// Returns the loaded orders whose number or phone contains the trimmed search text, in their
// loaded order. Blank text returns them all.
QList<PosOrderSummaryEntity> PosAppOrdersHistorySection::visibleOrders() const
{
    const QString needle = m_searchText.trimmed();
    if (needle.isEmpty())
        return m_orders;
    QList<PosOrderSummaryEntity> visible;
    for (const PosOrderSummaryEntity &order : m_orders) {
        // An order that cannot be read is found by its number alone; its card says what is wrong.
        const std::optional<PosAppOrderDetailView> view = AppOrderFormat::readableView(order);
        // The match may lie anywhere: "12" finds order 312 as well as a phone with 12 in the
        // middle. An order without an id is searched as number 0.
        if (QString::number(order.id().value_or(0)).contains(needle) || (view && view->phone.contains(needle)))
            visible << order;
    }
    return visible;
}

// Keeps the start from passing the end by moving the end along: with 1 to 10 May chosen, a start
// of 15 May gives 15 to 15 May. The new range is fetched only at the next reload.
void PosAppOrdersHistorySection::setRangeFrom(const QDate &day)
{
    m_from = day;
    if (m_to < day)
        m_to = day;
    refresh();
}

// Mirrors setRangeFrom: with 10 to 20 May chosen, an end of 5 May pulls the start back, giving 5
// to 5 May.
void PosAppOrdersHistorySection::setRangeTo(const QDate &day)
{
    m_to = day;
    if (m_from > day)
        m_from = day;
    refresh();
}

void PosAppOrdersHistorySection::setToday()
{
    m_from = m_today();
    // Copied from m_from instead of asking m_today again, so the two ends cannot fall on either
    // side of midnight.
    m_to = m_from;
    refresh();
}

// Fetches at once, also when the chip tapped is already selected, and even during another fetch,
// whose answer is then dropped as outdated.
void PosAppOrdersHistorySection::setStatus(const QString &status)
{
    m_status = status;
    refresh();
    posRunDetached(reload(), QStringLiteral("PosAppOrdersHistorySection: "));
}

// A missing amount is shown as zero, in the currency of the loaded view.
QString PosAppOrdersHistorySection::formatMoney(std::optional<double> amount) const
{
    return PosMoneyText::withCurrency(amount.value_or(0.0), AppOrderFormat::currency(m_view ? m_view->currency : QString()));
}

// Prints the orders the search leaves, but the summary of the whole period: if 3 of 40 orders
// match, 3 are listed under the totals of all 40. Nothing is printed before a first answer has
// been loaded or without the right to see orders.
QCoro::Task<void> PosAppOrdersHistorySection::printReport()
{
    if (!m_view || !m_perms.has(historyOrdersRight))
        co_return;
    QPointer<PosAppOrdersHistorySection> self(this);
    // A copy, because a reload may replace m_view, or the section may be deleted, while the print
    // is awaited.
    const PosAppOrdersHistoryView view = *m_view;
    QList<Json> maps;
    for (const PosOrderSummaryEntity &order : visibleOrders())
        maps << AppOrderMapper::toPrintMap(order);
    const QString period = view.periodLabel.isEmpty()
                               ? PosReportFormat::formatDateRange(m_from.startOfDay(), m_to.startOfDay())
                               : view.periodLabel;
    const Json summary = OrderHistoryMapper::printSummary(view.summary);
    // The callable is copied into the coroutine for the same reason: a lambda's captures live in
    // the lambda object, which must outlast the task it started.
    const PrintHistory print = m_print;
    try {
        co_await print(view.currency, maps, period, view.restaurantName, summary);
    } catch (...) {
        if (!self)
            co_return;
        // The message appears only while the section is on screen; a user who has moved to another
        // page is not interrupted by it.
        if (isVisible())
            PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(std::current_exception()));
    }
}

void PosAppOrdersHistorySection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyNarrow();
    // The column count depends on the section's width, so a resize of the section has to place the
    // cards again.
    m_grid->place();
}

void PosAppOrdersHistorySection::applyNarrow()
{
    // Outside the phone layout the date fields are stacked at a width of 759 and stand side by
    // side from 760.
    const bool narrow = PosLayout::of(this).isPhone() || width() < 760;
    m_dateFieldsLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Follows a pull in three steps: a press at the top notes where it began, a move far enough arms
// it, and the release reloads. The events are only watched and go on to the base class, so normal
// scrolling keeps working.
bool PosAppOrdersHistorySection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pullArmed = false;
            // Only a left press with the list already at its top can start a pull. A drag that
            // begins further down and reaches the top on its way does not count.
            if (mouse->button() == Qt::LeftButton && m_scroll->verticalScrollBar()->value() == 0)
                m_pullStart = mouse->position().y();
            else
                m_pullStart.reset();
            break;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Pressed at y 100, the pull arms at 164 but not at 163. Moving back up afterwards
            // does not disarm it.
            if (m_pullStart && mouse->position().y() - *m_pullStart >= historyPullDistance && !m_pullArmed) {
                m_pullArmed = true;
                PosKit::setShown(m_pullRing, true);
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            // Remembered before the flag is cleared. The flag has to be down when reload calls
            // refresh, which shows the pull ring for as long as a pull is armed.
            const bool run = m_pullArmed;
            m_pullStart.reset();
            m_pullArmed = false;
            if (run)
                posRunDetached(reload(), QStringLiteral("PosAppOrdersHistorySection: "));
            refresh();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the whole page from the member state and starts no fetch, so it can be called after any
// change. Most widgets are altered in place; the money tiles are rebuilt each time, and the error
// panel only when its text changes.
void PosAppOrdersHistorySection::refresh()
{
    const PosL10n &l10n = posL10n();
    const Qt::LayoutDirection dir = layoutDirection();
    m_dateTitle->setText(l10n.t(QStringLiteral("settings.orderHistory")));
    m_fromField->setLabel(l10n.t(QStringLiteral("settings.orderHistoryFrom")));
    m_toField->setLabel(l10n.t(QStringLiteral("settings.orderHistoryTo")));
    m_fromField->setValue(m_from);
    m_toField->setValue(m_to);
    // Together with the click checks of the two buttons, this keeps the user from changing the
    // dates while a fetch for them is running.
    m_fromField->setFieldEnabled(!m_loading);
    m_toField->setFieldEnabled(!m_loading);
    m_todayButton->setText(l10n.t(QStringLiteral("settings.orderHistoryToday")));
    m_showButton->setText(m_loading ? QString() : l10n.t(QStringLiteral("settings.orderHistoryShow")));
    PosKit::setShown(m_showRing, m_loading);
    // Centres the ring by the size it asks for: in a button 200 wide, a ring of 18 starts at (200
    // - 18) / 2 = 91.
    if (m_loading)
        m_showRing->move((m_showButton->width() - m_showRing->sizeHint().width()) / 2,
                         (m_showButton->height() - m_showRing->sizeHint().height()) / 2);
    const QString period = m_view ? m_view->periodLabel : QString();
    m_periodLabel->setText(period);
    PosKit::setShown(m_periodLabel, !period.isEmpty());
    // Apart from a pull, this ring marks a fetch while orders are loaded, above cards that stay
    // visible. With no orders loaded, the ring in the body marks it instead.
    PosKit::setShown(m_pullRing, m_pullArmed || (m_loading && !m_orders.isEmpty()));

    const QStringList chipKeys{QStringLiteral("settings.orderHistoryStatusAll"),
                               QStringLiteral("settings.orderHistoryStatusDelivery"),
                               QStringLiteral("settings.orderHistoryStatusCompleted")};
    for (int i = 0; i < m_chips.size(); ++i) {
        PosStyledButton *chip = m_chips.at(i);
        const bool selected = chip->property("posStatus").toString() == m_status;
        chip->setText(l10n.t(chipKeys.at(i)));
        chip->setLook(historyChipLook(selected));
        chip->setGlyph(selected ? PosIcons::check : QString());
    }
    const QString searchLabel = l10n.t(QStringLiteral("settings.orderHistorySearch"));
    // refresh runs on each key typed, so the search field is decorated again only when its label
    // differs from the one last stored in this property, as after a change of language.
    if (m_searchField->property("posLabel").toString() != searchLabel) {
        static_cast<PosDecoratedField *>(m_searchField)->setDecoration(PosSettingsUi::fieldDecoration(searchLabel));
        m_searchField->setProperty("posLabel", searchLabel);
    }

    const QList<PosOrderSummaryEntity> visible = visibleOrders();
    // The summary of the whole fetched period, whatever the search leaves.
    PosKit::setShown(m_summary, m_view.has_value());
    if (m_view) {
        const PosOrderHistorySummaryView &s = m_view->summary;
        m_headline->setTexts(l10n.t(QStringLiteral("settings.orderHistoryTotalSales")), formatMoney(s.totalSales),
                             l10n.t(QStringLiteral("settings.orderHistoryOrdersCount"),
                                    {{QStringLiteral("n"), QString::number(s.ordersCount)}}),
                             m_view->periodLabel);
        auto *tiles = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(m_summary->layout())->itemAt(1)->layout());
        // Deleting a tile also takes it out of the row. m_usdTile must be set to null as it may
        // not be built again below, while m_iqdTile gets its new tile at once.
        delete m_iqdTile;
        delete m_usdTile;
        m_usdTile = nullptr;
        m_iqdTile = historyMetricTile(PosIcons::wallet, l10n.t(QStringLiteral("settings.orderHistoryCashIqd")),
                                      reportAmountText(formatMoney(s.cashIqd), dir), m_summary);
        m_iqdTile->setObjectName(QStringLiteral("cashIqd"));
        tiles->addWidget(m_iqdTile, 1);
        // Without dollar cash there is no second tile: usdTile returns null and the dinar tile
        // takes the whole row.
        if (s.cashUsd > 0) {
            // The amount is isolated as left-to-right text, so the dollar sign stays behind the
            // digits in a right-to-left language too.
            m_usdTile = historyMetricTile(PosIcons::wallet, l10n.t(QStringLiteral("settings.orderHistoryCashUsd")),
                                          PosBidi::isolateLtr(PosMoneyText::grouped(s.cashUsd) + QStringLiteral(" $")),
                                          m_summary);
            m_usdTile->setObjectName(QStringLiteral("cashUsd"));
            tiles->addWidget(m_usdTile, 1);
        }
        m_printButton->setText(l10n.t(QStringLiteral("settings.orderHistoryPrint")));
    }
    // Depends on the search as well: when no order matches, the totals stay but the button goes.
    PosKit::setShown(m_printButton, m_view.has_value() && !visible.isEmpty());

    // The body.
    const bool ring = m_loading && m_orders.isEmpty();
    const bool failed = !ring && m_error && m_orders.isEmpty();
    const bool empty = !ring && !failed && visible.isEmpty();
    PosKit::setShown(m_bodyRing, ring);
    if (failed) {
        // An unchanged message keeps its panel, so typing in the search or resizing does not build
        // it anew.
        if (!m_errorView || m_errorViewText != *m_error) {
            delete m_errorView;
            m_errorViewText = *m_error;
            auto *holder = new QWidget(m_body);
            holder->setObjectName(QStringLiteral("historyError"));
            auto *holderColumn = new QVBoxLayout(holder);
            holderColumn->setContentsMargins(PosPadding::page);
            holderColumn->addWidget(PosSettingsUi::errorState(m_errorViewText));
            m_errorView = holder;
            m_bodyColumn->insertWidget(1, m_errorView);
        }
        PosKit::setShown(m_errorView, true);
    } else if (m_errorView) {
        delete m_errorView;
        m_errorView = nullptr;
    }
    PosKit::setShown(m_empty, empty);
    QList<qint64> ids;
    for (const PosOrderSummaryEntity &order : visible)
        ids << order.id().value_or(0);
    // The grid gets all loaded orders plus the ids to show, so the search only hides cards and
    // card() still finds the hidden ones.
    m_grid->setOrders(m_orders, ids);
    PosKit::setShown(m_grid, !ring && !failed && !empty);
}

// The grid.

PosHistoryOrdersGrid::PosHistoryOrdersGrid(PosAppOrdersHistorySection *section)
    : AppOrderCardGrid(QStringLiteral("history"), QStringLiteral("hist-"), section)
{
    setObjectName(QStringLiteral("historyGrid"));
    // The side margins add up to the 28 that gridWidth subtracts from the section's width, so the
    // two have to change together.
    setMargins(QMargins(14, 12, 14, 24));
    QPointer<PosAppOrdersHistorySection> owner(section);
    // The width handed in is ignored in favour of the section's: 1128 less 28 is 1100 and gives
    // three columns, while 1127 gives two. Once the section is gone the answer is one column.
    setColumnsFor([owner](int) { return owner ? PosAppOrdersHistorySection::columnsFor(owner->gridWidth()) : 1; });
}

#include "moc_pos_app_orders_history_section.cpp"
