/*
 * Loads the current shift's tables and orders and shows them in a dialog with a drawer card, two
 * area tabs, two sub-tab chips and a list of rows. Control runs from load(), which fetches a
 * snapshot and maps it to m_summary, through defaultTabs(), which picks the opening tabs, to
 * redraw(), which pushes the state into the widgets. A click on a tab or chip changes m_area or
 * m_subTab and redraws from the summary already held, without a new fetch. The tab and chip
 * painters read those members while painting, so state has to change before redraw() is called.
 */
#include "screens/tables/shift_tables_summary_dialog.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/shift_drawer_card.h"
#include "screens/tables/shift_summary_painted.h"
#include "screens/tables/shift_summary_rows_panel.h"
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/app_error.h"
#include "util/pos_money_text.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_progress_ring.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// The sizes by window (see dialogSize): on a phone-class window, and the largest.
constexpr QSize summaryPhoneSize{720, 640};
constexpr QSize summaryLargestSize{960, 900};
// The frame takes its width limit as a number; deriving it from the largest size keeps the two
// from disagreeing.
constexpr double summaryMaxWidth = summaryLargestSize.width();
// Least distance from the window's edges, on every window.
constexpr QMargins summaryInsets{PosSpace::large, PosSpace::large, PosSpace::large, PosSpace::large};

} // namespace

ShiftTablesSummaryDialog::ShiftTablesSummaryDialog(std::shared_ptr<const PosRepositories> repositories,
                                                   QWidget *parent)
    : PosDialogFrame(posL10n().t(QStringLiteral("shiftTables.summary")), posL10n().t(QStringLiteral("shiftTables.title")),
                     PosIcons::analytics, new QWidget, nullptr, summaryMaxWidth, parent)
    , m_repos(std::move(repositories))
{
    setObjectName(QStringLiteral("shiftTablesSummary"));
    build();
    // Must come after build(), since it touches the widgets made there.
    redraw();
    // The first load waits for the event loop, so the constructor finishes first and its caller
    // can open the dialog or connect to loadFinished() before anything is reported.
    QMetaObject::invokeMethod(
        this, [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); }, Qt::QueuedConnection);
}

ShiftTablesSummaryDialog::~ShiftTablesSummaryDialog() = default;

// Picks a preferred size by window class, then cuts it to what the insets leave. A compact window
// of 400 by 800 prefers 384 by 736; a large window of 1280 by 800 prefers 960 by 900 and ends up
// 960 wide and 800 less the two vertical insets high.
QSize ShiftTablesSummaryDialog::dialogSize(const QSize &window)
{
    const PosLayout layout(window.width(), window.height());
    QSize size;
    if (layout.isCompact())
        size = QSize(int(window.width() * 0.96), int(window.height() * 0.92));
    else if (layout.isPhone())
        size = summaryPhoneSize;
    else
        size = summaryLargestSize;
    const int insetsX = summaryInsets.left() + summaryInsets.right();
    const int insetsY = summaryInsets.top() + summaryInsets.bottom();
    // The floor of zero keeps a window smaller than its insets from giving a negative bound.
    return size.boundedTo(QSize(std::max(0, window.width() - insetsX), std::max(0, window.height() - insetsY)));
}

std::pair<ShiftTablesSummaryDialog::Area, ShiftTablesSummaryDialog::SubTab>
ShiftTablesSummaryDialog::defaultTabs(const ShiftTablesSummaryView &summary)
{
    const ShiftAreaView &d = summary.dineIn;
    const ShiftAreaView &v = summary.delivery;
    // Dine-in wins unless it has nothing settled and delivery has more to show. With dine-in at 0
    // settled and 3 open, delivery opens if it has 2 settled, but not if it merely has 5 open. If
    // dine-in has neither, open delivery orders are enough. With both areas empty the result is
    // dine-in and open.
    const bool toDelivery = d.settled.count == 0 && (v.settled.count > 0 || (d.open.count == 0 && v.open.count > 0));
    const Area area = toDelivery ? delivery : dineIn;
    const ShiftAreaView &chosen = toDelivery ? v : d;
    // Within the chosen area, settled comes first when it has anything; otherwise open is shown,
    // even if that is empty as well.
    return {area, chosen.settled.count > 0 ? settled : open};
}

QString ShiftTablesSummaryDialog::iqdAmount(double value, const QString &symbol)
{
    // The same formatter serves the rows' accessible names, so both write an amount alike.
    return shiftSummaryIqd(value, symbol);
}

QString ShiftTablesSummaryDialog::foreignAmount(double value, const QString &symbol)
{
    return shiftSummaryForeign(value, symbol);
}

bool ShiftTablesSummaryDialog::showsDrawer(const ShiftFinancialView &f)
{
    return ShiftDrawerCard::shows(f);
}

// Creates the dialog, opens it over the opener and stays suspended until the overlay gives its
// result. Without an opener it ends at once and creates nothing.
QCoro::Task<void> ShiftTablesSummaryDialog::show(QWidget *opener, std::shared_ptr<const PosRepositories> repositories)
{
    if (!opener)
        co_return;
    auto *dialog = new ShiftTablesSummaryDialog(std::move(repositories));
    PosDialogSizing sizing;
    sizing.insets = [](const PosLayout &) { return summaryInsets; };
    // The limit is worked out from the layout passed in, using the same rule as dialogSize(), so
    // there is one place to change the sizes.
    sizing.maxSize = [](const PosLayout &layout) {
        return dialogSize(QSize(int(layout.width()), int(layout.height())));
    };
    // The base class is named because in this class the plain word open is the sub-tab value,
    // which hides the frame's method.
    PosOverlay *overlay = dialog->PosDialogFrame::open(opener, sizing);
    if (!overlay) {
        // The dialog was created without a parent, so when no overlay comes back nobody else would
        // delete it.
        delete dialog;
        co_return;
    }
    // The dialog has no answer to give; the constant satisfies the overlay's typed result, and the
    // awaited value is dropped.
    std::function<std::optional<bool>()> read = [] { return std::optional<bool>(true); };
    co_await PosOverlay::result<bool>(overlay, std::move(read));
}

void ShiftTablesSummaryDialog::close()
{
    // Closing goes through the overlay, which is what show() is waiting on. Outside an overlay the
    // call does nothing.
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->cancel();
}

// Fetches the snapshot and replaces what is shown. A successful refresh also goes back to the
// default tabs, so the user's own choice of area and sub-tab is not kept. After a failure
// m_summary still holds the earlier data, but redraw() shows the error in front of it.
QCoro::Task<void> ShiftTablesSummaryDialog::load()
{
    // The dialog can be destroyed while the fetch is suspended, so this pointer is tested before
    // any member is touched again.
    QPointer<ShiftTablesSummaryDialog> self(this);
    // A local share of the repositories keeps them alive across the suspension even if the dialog,
    // with its own share, is gone.
    const std::shared_ptr<const PosRepositories> repos = m_repos;
    // Each load takes a new number, and a result counts only while its number is still the latest.
    // If load 2 starts before load 1 answers, load 1 returns without changing anything, whichever
    // finishes first.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    redraw();
    try {
        const PosReportEntity entity = co_await repos->cachedQueries.getShiftTablesSnapshot();
        if (!self || generation != m_generation)
            co_return;
        // If the mapping throws, the assignment does not happen and the catch below handles it
        // like a failed fetch.
        m_summary = ReportMapper::shiftTablesSummary(entity);
        // Cleared before redraw(), which would otherwise stop at the progress ring.
        m_loading = false;
        const auto [area, sub] = defaultTabs(*m_summary);
        m_area = area;
        m_subTab = sub;
        redraw();
        scrollRowsToStartLater();
    } catch (const std::exception &) {
        // The same test as after the fetch: a late failure must neither touch a destroyed dialog
        // nor cover a newer load with its error.
        if (!self || generation != m_generation)
            co_return;
        // In the cashier's words, never the client's or the reader's (a summary whose id, count
        // or amount breaks the rules).
        m_error = posErrorText(std::current_exception());
        m_loading = false;
        redraw();
    }
    // Sent after success and failure alike, once the widgets are up to date. A superseded load
    // returns earlier and sends nothing.
    emit loadFinished();
}

void ShiftTablesSummaryDialog::selectArea(Area area)
{
    // The sub-tab is kept, so switching from settled dine-in tables leads to settled delivery
    // orders, even if there are none and the empty view appears.
    m_area = area;
    redraw();
    scrollRowsToStartLater();
}

QString ShiftTablesSummaryDialog::subTabCountText(SubTab tab) const
{
    // Before the first successful load there is nothing to count, and the text is empty.
    if (!m_summary)
        return {};
    const bool isDeliveryArea = m_area == delivery;
    const bool isSettled = tab == settled;
    const ShiftAreaView &area = isDeliveryArea ? m_summary->delivery : m_summary->dineIn;
    const ShiftSectionView &section = isSettled ? area.settled : area.open;
    // The counts with their words ("2 tables · 2 guests"), never bare figures.
    if (isDeliveryArea)
        return posL10n().t(isSettled ? QStringLiteral("shiftTables.deliverySettledMeta") : QStringLiteral("shiftTables.deliveryOpenMeta"),
                           {{QStringLiteral("count"), section.count}});
    return posL10n().t(isSettled ? QStringLiteral("shiftTables.settledMeta") : QStringLiteral("shiftTables.openMeta"),
                       {{QStringLiteral("tables"), section.count}, {QStringLiteral("guests"), section.guestsCount}});
}

void ShiftTablesSummaryDialog::selectSubTab(SubTab tab)
{
    m_subTab = tab;
    redraw();
    // Moves the list back to its first row, so a scroll position from the other sub-tab is not
    // carried over.
    scrollRowsToStartLater();
}

void ShiftTablesSummaryDialog::scrollRowsToStartLater()
{
    m_rows->scrollToStartLater();
}

// The rows for the current area and sub-tab. A section keeps dine-in rows in tables and delivery
// rows in orders, so the area decides both which section is read and which of its lists.
QList<ShiftTableRowView> ShiftTablesSummaryDialog::rows() const
{
    if (!m_summary)
        return {};
    const ShiftAreaView &area = m_area == dineIn ? m_summary->dineIn : m_summary->delivery;
    const ShiftSectionView &section = m_subTab == open ? area.open : area.settled;
    return m_area == dineIn ? section.tables : section.orders;
}

void ShiftTablesSummaryDialog::build()
{
    const PosL10n &l10n = posL10n();
    QWidget *body = this->body();
    // One of three views is on top at a time: progress, error or the main content. The order of
    // adding does not matter later, since redraw() selects them by pointer.
    m_content = new QStackedLayout(body);

    m_loadingView = new QWidget(body);
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3, m_loadingView), 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    m_content->addWidget(m_loadingView);

    m_errorView = new QWidget(body);
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch();
    auto *errorIcon = new ShiftSummaryPainted(QSize(PosSize::summaryIcon, PosSize::summaryIcon), [](QPainter &p, const QRect &r, const ShiftSummaryPainted &) {
        PosIcons::paint(p, QRectF(r), PosIcons::errorOutline, posRoleColor(PosColorRole::danger), PosShiftSummarySize::errorGlyph);
    });
    errorColumn->addWidget(errorIcon, 0, Qt::AlignCenter);
    m_errorLabel = PosKit::label(QString(), PosRoles::fieldError, m_errorView);
    m_errorLabel->setObjectName(QStringLiteral("summaryError"));
    m_errorLabel->setWordWrap(true);
    PosKit::setAlignment(m_errorLabel, Qt::AlignCenter);
    errorColumn->addWidget(m_errorLabel);
    auto *errorRefresh = new QPushButton(PosIcons::icon(PosIcons::refresh, posRoleColor(PosColorRole::accent)),
                                         l10n.t(QStringLiteral("common.refresh")), m_errorView);
    errorRefresh->setObjectName(QStringLiteral("errorRefresh"));
    setPosRole(errorRefresh, PosRoles::outlinedButton);
    errorRefresh->setMinimumHeight(PosTap::minimum);
    // Starts the same load() as the footer button. This button lies on the error view, so it
    // disappears as soon as the load puts the progress ring in front.
    connect(errorRefresh, &QPushButton::clicked, this,
            [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); });
    errorColumn->addWidget(errorRefresh, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_content->addWidget(m_errorView);

    m_mainView = new QWidget(body);
    auto *main = new QVBoxLayout(m_mainView);
    main->setContentsMargins(PosPadding::none);
    main->setSpacing(PosSpace::regular);

    m_drawer = new ShiftDrawerCard(m_mainView);
    main->addWidget(m_drawer);

    // Area tabs.
    auto *tabsRow = new QHBoxLayout;
    tabsRow->setSpacing(PosSpace::small);
    // The index doubles as the Area value in the comparisons, in the cast on click and as the
    // position in m_areaTabs, so the two areas must keep the values 0 and 1.
    for (int i = 0; i < 2; ++i) {
        const bool isDelivery = i == delivery;
        auto *tab = new ShiftSummaryPainted(QSize(PosSize::summaryTabWidth, PosSize::summaryTab), [this, i, isDelivery](QPainter &p, const QRect &r,
                                                                                     const ShiftSummaryPainted &w) {
            const QColor accent = isDelivery ? ShiftSummaryColors::teal : posRoleColor(PosColorRole::accent);
            // Read on each paint, not captured, so one lambda serves both looks; redraw() asks for
            // the repaint.
            const bool selected = m_area == i;
            p.setPen(selected ? QPen(accent, 1.5) : QPen(posRoleColor(PosColorRole::line), 1));
            p.setBrush(selected ? PosColors::withAlpha(accent, 0.12) : posRoleColor(PosColorRole::surface));
            // The rectangle is pulled in by 1 because a 1.5 wide pen reaches 0.75 beyond its line,
            // which the widget's edge would cut off.
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), PosRadius::card, PosRadius::card);
            const QString text = posL10n().t(isDelivery ? QStringLiteral("shiftTables.deliveryTab")
                                                        : QStringLiteral("shiftTables.dineInTab"));
            const QFont font = shiftSummaryFont(PosTextSize::emphasis, QFont::Bold);
            const double textW = QFontMetricsF(font).horizontalAdvance(text);
            // Icon, gap and text are centred as one block. When the text is too long, the block is
            // held to the tab's width less its side gaps, and shiftSummaryIconText cuts the text
            // with an ellipsis.
            const double contentW = std::min(PosShiftSummarySize::tabIcon + PosSpace::snug + textW, r.width() - 2.0 * PosSpace::small);
            const QRectF box(r.center().x() - contentW / 2, r.top(), contentW, r.height());
            shiftSummaryIconText(p, box, w.rtl(), isDelivery ? PosIcons::deliveryDining : PosIcons::tableRestaurant, text,
                          selected ? accent : posRoleColor(PosColorRole::mutedText), font, PosShiftSummarySize::tabIcon);
        });
        tab->setObjectName(isDelivery ? QStringLiteral("deliveryTab") : QStringLiteral("dineInTab"));
        // Both tabs stretch to share the row's width, while their height stays at the hint. The
        // chips below do the same.
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { selectArea(Area(i)); });
        m_areaTabs[i] = tab;
        tabsRow->addWidget(tab);
    }
    main->addLayout(tabsRow);

    // Sub-tab chips.
    auto *chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(PosSpace::small);
    // As with the areas, the index is cast to SubTab and used as the position in m_subChips, so
    // the values 0 and 1 matter here too.
    for (int i = 0; i < 2; ++i) {
        const bool isSettled = i == settled;
        auto *chip = new ShiftSummaryPainted(QSize(PosSize::summaryTabWidth, PosSize::summaryChip), [this, isSettled](QPainter &p, const QRect &r,
                                                                                const ShiftSummaryPainted &w) {
            const QColor color = isSettled ? ShiftSummaryColors::green : posRoleColor(PosColorRole::warning);
            // True for the settled chip when settled is chosen and for the other chip when it is
            // not, so exactly one chip is marked.
            const bool selected = (m_subTab == settled) == isSettled;
            p.setPen(selected ? QPen(color, 1.5) : QPen(posRoleColor(PosColorRole::line), 1));
            p.setBrush(selected ? PosColors::withAlpha(color, 0.10) : posRoleColor(PosColorRole::surface));
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), PosRadius::card, PosRadius::card);
            // Without a summary the chip is just its frame; the code below reads the summary
            // without testing again.
            if (!m_summary)
                return;
            const bool isDeliveryArea = m_area == delivery;
            const ShiftAreaView &area = isDeliveryArea ? m_summary->delivery : m_summary->dineIn;
            // The section comes from the chip's own kind, not from m_subTab: both chips show their
            // figures, whichever is selected.
            const ShiftSectionView &section = isSettled ? area.settled : area.open;
            const QString title = posL10n().t(
                isDeliveryArea ? (isSettled ? QStringLiteral("shiftTables.deliverySettledSection")
                                            : QStringLiteral("shiftTables.deliveryOpenSection"))
                               : (isSettled ? QStringLiteral("shiftTables.settledSection")
                                            : QStringLiteral("shiftTables.openSection")));
            const QString count = subTabCountText(isSettled ? settled : open);
            // The painter mirrors the alignment on a right-to-left page: "left" is the reading start.
            const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
            const QRectF inner = QRectF(r).marginsRemoved(QMarginsF(PosPadding::slimRow));
            // Title, counts and total each get a third of the inner height. With 60 inside, they
            // start at 0, 20 and 40.
            const double third = inner.height() / 3;
            p.setPen(color.darker(115));
            p.setFont(shiftSummaryFont(PosTextSize::body, QFont::Bold));
            p.drawText(QRectF(inner.left(), inner.top(), inner.width(), third), align,
                       QFontMetricsF(p.font()).elidedText(title, Qt::ElideRight, inner.width()));
            p.setPen(posRoleColor(PosColorRole::text));
            p.setFont(shiftSummaryFont(PosTextSize::body, QFont::Normal));
            // The count mixes digits and words, so it is isolated to keep the surrounding text
            // direction from reordering it.
            p.drawText(QRectF(inner.left(), inner.top() + third, inner.width(), third), align, PosBidi::isolate(count));
            p.setFont(shiftSummaryFont(PosTextSize::regular, QFont::Black));
            p.drawText(QRectF(inner.left(), inner.top() + 2 * third, inner.width(), third), align,
                       PosBidi::isolateAmount(PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(section.total)),
                                              m_summary->currencySymbol, w.layoutDirection()));
        });
        chip->setObjectName(isSettled ? QStringLiteral("settledChip") : QStringLiteral("openChip"));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectSubTab(SubTab(i)); });
        m_subChips[i] = chip;
        chipsRow->addWidget(chip);
    }
    main->addLayout(chipsRow);

    m_rows = new ShiftSummaryRowsPanel(m_mainView);
    // The list alone takes spare height; the drawer card, tabs and chips above it keep theirs.
    main->addWidget(m_rows, 1);
    m_content->addWidget(m_mainView);

    // The frame's action row: refresh beside close.
    m_footerRefresh = PosKit::iconButton(PosIcons::refresh, posRoleColor(PosColorRole::text), 24,
                                         l10n.t(QStringLiteral("common.refresh")));
    m_footerRefresh->setObjectName(QStringLiteral("footerRefresh"));
    m_footerRefresh->setMinimumSize(PosTap::minimum, PosTap::minimum);
    connect(m_footerRefresh, &QToolButton::clicked, this,
            [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); });
    // Made without a parent, the button is handed to the frame's action row here. It goes in
    // before the close button, which sets their order.
    addAction(m_footerRefresh);
    m_closeButton = new QPushButton(l10n.t(QStringLiteral("common.close")));
    m_closeButton->setObjectName(QStringLiteral("footerClose"));
    setPosRole(m_closeButton, PosRoles::filledButton);
    m_closeButton->setMinimumHeight(PosTap::action);
    connect(m_closeButton, &QPushButton::clicked, this, &ShiftTablesSummaryDialog::close);
    addAction(m_closeButton, 1);
}

// Brings the widgets in line with the members. Loading is tested first, then the error, then the
// main view, so a refresh after a failure shows the ring. On the two early returns the main view
// keeps its earlier content out of sight, until a later call refills it.
void ShiftTablesSummaryDialog::redraw()
{
    // Set before the early returns, so the button is locked during a load and comes back after
    // success or failure.
    m_footerRefresh->setEnabled(!m_loading);
    if (m_loading) {
        m_content->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_content->setCurrentWidget(m_errorView);
        return;
    }
    m_content->setCurrentWidget(m_mainView);
    // Stays empty without a summary, which makes the card hide itself.
    std::optional<ShiftDrawerCard::State> drawer;
    if (m_summary)
        drawer = ShiftDrawerCard::State{m_summary->financial, m_summary->currencySymbol, m_summary->usdSymbol,
                                        m_summary->eurSymbol};
    m_drawer->showState(drawer);
    // The tabs and chips hold no copy of the selection or the figures, so they need a repaint
    // whenever either may have changed.
    for (QAbstractButton *b : {m_areaTabs[0], m_areaTabs[1], m_subChips[0], m_subChips[1]})
        b->update();
    // Rebuilds the row widgets on each pass, so pointers from an earlier rowWidgets() call are no
    // longer valid afterwards.
    m_rows->showState({.rows = rows(),
                       .deliveryArea = m_area == delivery,
                       .settledTab = m_subTab == settled,
                       .currencySymbol = m_summary ? m_summary->currencySymbol : QString()});
}

// Gives the drawer's figures as plain text, in the order dinars, dollars, euros, debt. The list is
// empty without a summary or when the card would be hidden. Otherwise dinars are listed even at
// zero, and the rest follow their flags: with debt but no foreign cash there are two entries.
QStringList ShiftTablesSummaryDialog::drawerChipTexts() const
{
    QStringList out;
    if (!m_summary || !showsDrawer(m_summary->financial))
        return out;
    const PosL10n &l10n = posL10n();
    const ShiftFinancialView &f = m_summary->financial;
    const QString sep = QStringLiteral(": ");
    out << l10n.t(QStringLiteral("shiftTables.cashIqd")) + sep + iqdAmount(f.cashIqd, m_summary->currencySymbol);
    if (f.hasCashUsd)
        out << l10n.t(QStringLiteral("shiftTables.cashUsd")) + sep + foreignAmount(f.cashUsd, m_summary->usdSymbol);
    if (f.hasCashEur)
        out << l10n.t(QStringLiteral("shiftTables.cashEur")) + sep + foreignAmount(f.cashEur, m_summary->eurSymbol);
    if (f.hasDebt)
        out << l10n.t(QStringLiteral("shiftTables.debt")) + sep + iqdAmount(f.debtTotal, m_summary->currencySymbol);
    return out;
}

QString ShiftTablesSummaryDialog::drawerTotalText() const
{
    // The same condition as for the chips, so the total and the chip texts are present or absent
    // together.
    if (!m_summary || !showsDrawer(m_summary->financial))
        return QString();
    return posL10n().t(QStringLiteral("shiftTables.drawerTotalIqd")) + QStringLiteral(": ")
           + iqdAmount(m_summary->financial.cashDrawerTotalIqd, m_summary->currencySymbol);
}

QWidget *ShiftTablesSummaryDialog::emptyView() const
{
    return m_rows->emptyView();
}

QLabel *ShiftTablesSummaryDialog::emptyLabel() const
{
    return m_rows->emptyLabel();
}

QScrollArea *ShiftTablesSummaryDialog::rowsArea() const
{
    return m_rows->rowsArea();
}

QList<QWidget *> ShiftTablesSummaryDialog::rowWidgets() const
{
    // The list is a copy, but the widgets still belong to the panel and last until its next
    // rebuild.
    return m_rows->rowWidgets();
}

QWidget *ShiftTablesSummaryDialog::drawerCard() const
{
    return m_drawer;
}

#include "moc_shift_tables_summary_dialog.cpp"
