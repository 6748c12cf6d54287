// The frame of the settings and reports screen: sidebar or chip bar, the main area with its
// header, section body and save bar, and the in-place refresh after every change.
#include "screens/settings/pos_settings_reports_screen.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyleOption>
#include <QToolButton>

namespace {

// A task that is finished as soon as it runs. It gives the conditional in registerPages a second
// branch of the same task type, so the page can always await the result even when the screen is
// gone.
QCoro::Task<void> screenNothing()
{
    co_return;
}

} // namespace

// The order of the steps matters: the start section is chosen first, buildFrame creates the
// section ring that registerPages hands to the report pages, and refreshPage needs both the frame
// and the pages. When the options carry no clock or printer, the system date and the system
// printer port are used.
PosSettingsReportsScreen::PosSettingsReportsScreen(std::shared_ptr<const PosRepositories> repositories,
                                                   PosPermissions permissions, QWidget *parent, Options options)
    : QWidget(parent)
    , m_repos(std::move(repositories))
    , m_perms(std::move(permissions))
    , m_today(options.today ? options.today : std::function<QDate()>([] { return QDate::currentDate(); }))
    , m_printer(options.printer ? *options.printer : PosReportPrinterPort::system())
    , m_controller(new PosSettingsReportsController(this))
    , m_print(std::make_unique<PosPrintConfigStore>(m_repos))
{
    setObjectName(QStringLiteral("settingsReportsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setPosRole(this, PosRoles::settingsPage);
    // The style sheet grounds all of the screen in white: it paints that ground itself, opaque, so
    // that the window beneath is not painted first on every change (the same pixels).
    if (!qApp->styleSheet().isEmpty())
        setAttribute(Qt::WA_OpaquePaintEvent);
    m_nav = PosSettingsNavRules::startSection(m_perms, m_marketPos);

    buildFrame();
    registerPages();
    connect(m_controller, &PosSettingsReportsController::changed, this, &PosSettingsReportsScreen::refreshPage);
    if (PosLocaleController::isLoaded())
        connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, this,
                &PosSettingsReportsScreen::onLocaleChanged);
    // Shows the screen once straight away, before the settings load is started, so the user does
    // not wait for the load to see the frame.
    refreshPage();
    run(loadSettings());
}

// What the pages get to know of the screen. Section and market flag are passed as functions, so a
// page reads the value at the time of the call and not the one at registration. Each function
// holds a guarded pointer: once the screen is destroyed they answer "no section" or false, or do
// nothing.
PosSettingsPageContext PosSettingsReportsScreen::pageContext()
{
    QPointer<PosSettingsReportsScreen> self(this);
    PosSettingsPageContext context;
    context.repos = m_repos;
    context.perms = m_perms;
    context.today = m_today;
    context.printer = m_printer;
    context.controller = m_controller;
    context.host = this;
    context.nav = [self]() -> std::optional<PosSettingsNav> { return self ? self->m_nav : std::nullopt; };
    context.marketPos = [self] { return self && self->m_marketPos; };
    context.selectNav = [self](PosSettingsNav nav) {
        if (self)
            self->run(self->selectNav(nav));
    };
    context.savingChanged = [self] {
        if (self)
            self->savingChanged();
    };
    return context;
}

// Must run after buildFrame, because the report pages take m_sectionRing. The four report sections
// share one model, m_reports, which is a child of the screen.
void PosSettingsReportsScreen::registerPages()
{
    const PosSettingsPageContext context = pageContext();
    m_reports = new PosSettingsReportsModel(context, this);
    QPointer<PosSettingsReportsScreen> self(this);
    auto shiftTax = std::make_unique<PosShiftTaxPage>(context, [self]() -> QCoro::Task<void> {
        return self ? self->loadSettings() : screenNothing();
    });
    // The plain pointer is taken before the move, since shiftTax is empty afterwards.
    // savingChanged reads the page through it, while m_pages holds the page itself.
    m_shiftTax = shiftTax.get();
    m_pages.add(std::move(shiftTax));
    for (PosSettingsNav nav : {PosSettingsNav::reports, PosSettingsNav::debts, PosSettingsNav::stationSales,
                               PosSettingsNav::kitchenVoids})
        m_pages.add(std::make_unique<PosReportPage>(nav, context, m_reports, m_sectionRing));
    m_pages.add(std::make_unique<PosOrderHistoryPage>(context));
    // Local copies let the factories below capture what they need without capturing the screen.
    const auto repos = m_repos;
    const PosPermissions perms = m_perms;
    m_pages.add(std::make_unique<PosSelfContainedPage>(PosSettingsNav::debtAccounts, [repos, perms] {
        return new PosDebtAccountsSection(repos, perms);
    }));
    m_pages.add(std::make_unique<PosSelfContainedPage>(PosSettingsNav::itemNotes, [repos, perms] {
        return new PosItemNotePresetsSection(repos, perms);
    }));
    // The second function hands the market flag to the body. Its cast holds because the factory
    // beside it makes exactly that type; change the two together.
    m_pages.add(std::make_unique<PosSelfContainedPage>(
        PosSettingsNav::receiptLayout, [repos, perms] { return new PosReceiptLayoutSection(repos, perms); },
        [self](QWidget *body) {
            if (self)
                static_cast<PosReceiptLayoutSection *>(body)->setMarketPos(self->m_marketPos);
        }));
    for (PosSettingsNav nav : {PosSettingsNav::printStations, PosSettingsNav::categories})
        m_pages.add(std::make_unique<PosPrintPage>(nav, context, printHooks()));
}

// The body runs before any member is destroyed, so the print store is still whole when it is
// disposed.
PosSettingsReportsScreen::~PosSettingsReportsScreen()
{
    m_print->dispose();
}

// Starts a task that nobody waits for. It may go on after the caller has returned and even after
// the screen is gone, so a task started here must check a guarded pointer before it touches
// members after an await.
void PosSettingsReportsScreen::run(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), QStringLiteral("PosSettingsReportsScreen: "));
}

void PosSettingsReportsScreen::notifyReports()
{
    m_controller->notifyReports();
}

// Combines two independent sources, so one ending does not clear the flag while the other still
// runs: if the shift and tax save ends during a daily print, the result stays true.
void PosSettingsReportsScreen::savingChanged()
{
    m_controller->setSaving(m_shiftTax->saving() || m_reports->dailyPrintRunning());
}

// Builds both forms of the navigation, sidebar and compact bar, side by side; applyNarrow later
// shows one and hides the other. No page is needed yet, because the handlers look up the section
// only when they are triggered.
void PosSettingsReportsScreen::buildFrame()
{
    m_root = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_root->setContentsMargins(PosPadding::none);
    m_root->setSpacing(PosSpace::none);

    m_navRegion = new PosSettingsNavRegion(m_perms.displayName(), m_perms.role(), this);
    m_root->addWidget(m_navRegion->sidebar());
    m_root->addWidget(m_navRegion->sidebarEdge());
    connect(m_navRegion, &PosSettingsNavRegion::navTapped, this, [this](PosSettingsNav nav) { run(selectNav(nav)); });
    connect(m_navRegion, &PosSettingsNavRegion::backTapped, this, &PosSettingsReportsScreen::goBack);
    // A tap during a load is dropped, so that a second refresh does not start on top of it.
    connect(m_navRegion, &PosSettingsNavRegion::refreshTapped, this, [this] {
        if (!m_controller->loading())
            run(refresh());
    });

    // The main area: nothing, a ring, or the section with its header and save bar.
    auto *column = new QBoxLayout(QBoxLayout::TopToBottom);
    column->setSpacing(PosSpace::none);
    column->addWidget(m_navRegion->compactBar());
    m_main = new QStackedWidget(this);
    m_main->setObjectName(QStringLiteral("main"));
    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("emptyPage"));
    m_ringPage = new QWidget;
    auto *ringCenter = new QGridLayout(m_ringPage);
    m_ring = new PosProgressRing(36, posRoleColor(PosColorRole::accent), 3.0, m_ringPage);
    m_ring->setObjectName(QStringLiteral("loadingRing"));
    ringCenter->addWidget(m_ring, 0, 0, Qt::AlignCenter);
    m_contentPage = new QWidget;
    auto *content = new QVBoxLayout(m_contentPage);
    content->setContentsMargins(PosPadding::none);
    content->setSpacing(PosSpace::none);
    m_bodies = new QStackedWidget(m_contentPage);
    m_bodies->setObjectName(QStringLiteral("bodies"));
    content->addWidget(m_bodies, 1);
    // The save bar lies over the foot of the stack, so that showing or hiding it moves nothing else;
    // the bodies of the pages that have one keep their foot clear of it.
    m_footer = PosSettingsUi::saveFooter(
        true, QString(),
        [this] {
            // The page is looked up at the moment of the press, so the one save bar serves
            // whichever section is open then.
            if (PosSettingsPage *page = m_nav ? m_pages.page(*m_nav) : nullptr)
                run(page->save());
        },
        false);
    m_footer->setParent(m_contentPage);
    m_footer->setObjectName(QStringLiteral("footer"));
    // The save bar is in no layout, so nothing moves it when the content page changes size;
    // eventFilter watches for that and calls placeFooter.
    m_contentPage->installEventFilter(this);
    // One ring shared by the report pages, kept as an ordinary page of the body stack. refreshMain
    // and currentBody compare against this pointer to tell it from a real body.
    m_sectionRing = new QWidget;
    auto *sectionRingCenter = new QGridLayout(m_sectionRing);
    sectionRingCenter->addWidget(new PosProgressRing(32, posRoleColor(PosColorRole::accent), 3.0, m_sectionRing), 0, 0,
                                 Qt::AlignCenter);
    m_bodies->addWidget(m_sectionRing);
    m_main->addWidget(m_emptyPage);
    m_main->addWidget(m_ringPage);
    m_main->addWidget(m_contentPage);
    column->addWidget(m_main, 1);
    m_root->addLayout(column, 1);
}

void PosSettingsReportsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyNarrow();
}

// With the opaque attribute set, Qt no longer fills the background, so the style sheet's ground
// has to be drawn here or old pixels would remain. Without the attribute the styled background is
// painted by Qt and there is nothing to do.
void PosSettingsReportsScreen::paintEvent(QPaintEvent *)
{
    if (!testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Only looks on: the event is passed to the base class and still reaches the content page. The
// page already has its new size at this point, so placeFooter can measure it.
bool PosSettingsReportsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_contentPage && event->type() == QEvent::Resize)
        placeFooter();
    return QWidget::eventFilter(watched, event);
}

// A bar whose text wraps gets taller as it gets narrower, so its height is asked for at the
// content page's width, the same width placeFooter gives it.
int PosSettingsReportsScreen::footerHeight() const
{
    const int width = m_contentPage->width();
    return m_footer->hasHeightForWidth() ? m_footer->heightForWidth(width) : m_footer->sizeHint().height();
}

// Pins the bar to the bottom edge and keeps the same space free in the body. With a page 600 high
// and a bar of 56, the bar starts at 544 and the body gets a bottom margin of 56, or 0 while the
// bar is hidden. Visibility is asked relative to the content page, so the answer is right even
// before the screen itself is shown.
void PosSettingsReportsScreen::placeFooter()
{
    const int height = footerHeight();
    m_footer->setGeometry(0, m_contentPage->height() - height, m_contentPage->width(), height);
    if (QWidget *body = currentBody())
        body->setContentsMargins(0, 0, 0, m_footer->isVisibleTo(m_contentPage) ? height : 0);
}

// Narrow or wide by the page's own width.
void PosSettingsReportsScreen::applyNarrow()
{
    const PosLayout layout(width(), height());
    const bool narrow = layout.useStackedSettingsNav();
    QWidget *sidebar = m_navRegion->sidebar();
    QWidget *compactBar = m_navRegion->compactBar();
    // A wider sidebar for a long title still leaves two thirds of the page to the section.
    m_navRegion->setSidebarWidth(narrow ? 0 : int(layout.settingsSidebarWidth()), width() / 3);
    // Resizing within the same mode ends here, without a refresh for every step of a drag. The two
    // visibility checks catch the case where m_narrow already has the right value but the widgets
    // have not been shown or hidden to match.
    if (narrow == m_narrow && sidebar->isVisibleTo(this) == !narrow && compactBar->isVisibleTo(this) == narrow)
        return;
    m_narrow = narrow;
    PosKit::setShown(sidebar, !narrow);
    PosKit::setShown(m_navRegion->sidebarEdge(), !narrow);
    PosKit::setShown(compactBar, narrow);
    refreshPage();
}

void PosSettingsReportsScreen::goBack()
{
    PosPageStack::popPage(this);
}

QToolButton *PosSettingsReportsScreen::backButton() const
{
    return m_navRegion->backButton(m_narrow);
}

PosLanguageButton *PosSettingsReportsScreen::languageButton() const
{
    return m_navRegion->languageButton(m_narrow);
}

// The navigation region is told to forget what it built before anything is shown again. Print
// settings are loaded again only if they had been loaded before.
void PosSettingsReportsScreen::onLocaleChanged()
{
    m_navRegion->forgetBuilt();
    run(loadSettings());
    if (m_controller->printLoaded())
        run(m_print->load(useLocalCashierPrinter()));
    notifyReports();
}

QString PosSettingsReportsScreen::navLabel(PosSettingsNav nav) const
{
    const PosL10n &l10n = posL10n();
    const QString key = PosSettingsNavRules::labelKey(nav);
    return m_marketPos && PosSettingsNavRules::hasMarketWording(nav, false) ? l10n.tMarket(key) : l10n.t(key);
}

QString PosSettingsReportsScreen::navSubtitle(PosSettingsNav nav) const
{
    const PosL10n &l10n = posL10n();
    const QString key = PosSettingsNavRules::subtitleKey(nav);
    return m_marketPos && PosSettingsNavRules::hasMarketWording(nav, true) ? l10n.tMarket(key) : l10n.t(key);
}

// The full refresh, for changes of data. The raised revision makes the current page take its
// inputs again now, and every other page when it is next opened, because its recorded revision is
// then older.
void PosSettingsReportsScreen::refreshPage()
{
    ++m_revision;
    // A full refresh includes all that a queued switch would do, so the waiting call finds the
    // flag cleared and does nothing.
    m_switchQueued = false;
    auto named = [this](const QList<PosSettingsNav> &navs) {
        QList<std::pair<PosSettingsNav, QString>> entries;
        for (PosSettingsNav nav : navs)
            entries.append({nav, navLabel(nav)});
        return entries;
    };
    PosSettingsNavRegionState state;
    if (m_narrow) {
        state.chips = named(PosSettingsNavRules::chips(m_perms, m_marketPos));
    } else {
        state.reports = named(PosSettingsNavRules::reportsGroup(m_perms, m_marketPos));
        state.config = named(PosSettingsNavRules::configGroup(m_perms, m_marketPos));
    }
    state.selected = m_nav;
    state.openSection = openSectionName();
    state.refreshEnabled = !m_controller->loading();
    m_navRegion->showState(state, m_narrow);
    refreshMain();
    emit refreshed();
}

// Shows the empty page, the large ring or the section. While a page is waiting, the method returns
// before recording a revision, so the body still takes its inputs once the wait is over.
void PosSettingsReportsScreen::refreshMain()
{
    if (!m_nav) {
        m_main->setCurrentWidget(m_emptyPage);
        return;
    }
    const PosSettingsNav nav = *m_nav;
    PosSettingsPage *page = m_pages.page(nav);
    if (page->waiting()) {
        m_main->setCurrentWidget(m_ringPage);
        return;
    }
    // Each section keeps its header, built again only when what it shows changes; a switch shows
    // the new section's header and hides the old one.
    const QString title = page->title().value_or(navLabel(nav));
    const QString subtitle = page->subtitle().value_or(navSubtitle(nav));
    const QString icon = PosSettingsNavRules::icon(nav);
    const bool back = page->headerBack();
    // The separator keeps neighbouring texts apart: without it, title "AB" with subtitle "C" would
    // give the same signature as "A" with "BC", and the old header would stay.
    const QString signature = title + QLatin1Char('\x1f') + subtitle + QLatin1Char('\x1f') + icon
                              + (back ? QStringLiteral("\x1fopen") : QString());
    QFrame *header = m_headerByNav.value(int(nav));
    if (!header || header->property("posSignature").toString() != signature) {
        // The pointer is cleared before the delete; otherwise the hide further down would be
        // called on a destroyed widget.
        if (header == m_pageHeader)
            m_pageHeader = nullptr;
        delete header;
        header = PosSettingsUi::pageHeader(icon, back ? headerBackButton() : nullptr, subtitle, title);
        header->setObjectName(QStringLiteral("pageHeader"));
        header->setProperty("posSignature", signature);
        static_cast<QVBoxLayout *>(m_contentPage->layout())->insertWidget(0, header);
        m_headerByNav.insert(int(nav), header);
    }
    if (header != m_pageHeader) {
        if (m_pageHeader)
            m_pageHeader->hide();
        header->show();
        m_pageHeader = header;
    }

    // The body takes its inputs after a change, not again when the user only comes back to it.
    QWidget *body = page->build(m_bodies);
    // The body is compared as well as the revision: when a page goes from the ring to its real
    // body within one revision, the new body has not had its inputs yet.
    if (page->shownBody != body || page->shownRevision != m_revision) {
        if (body != m_sectionRing)
            page->show(body);
        page->shownBody = body;
        page->shownRevision = m_revision;
    }
    const std::optional<PosSettingsPage::SaveBar> bar = page->saveBar();
    if (bar) {
        m_footer->setBusy(bar->busy);
        m_footer->button()->setText(bar->label);
        m_footer->button()->setEnabled(bar->enabled);
    }
    // Goes by the bar the page asked for and not by the visibility of the footer, which is only
    // brought up to date below. The margin is thus right before the body comes to the front.
    body->setContentsMargins(0, 0, 0, bar ? footerHeight() : 0);
    m_bodies->setCurrentWidget(body);
    PosKit::setShown(m_footer, bar.has_value());
    if (bar)
        m_footer->raise();
    m_main->setCurrentWidget(m_contentPage);
}

// Gathers several switches in one turn of the event loop into one. If two sections are chosen
// before the queued call runs, switchPage runs once and shows the second, since it reads m_nav
// only then.
void PosSettingsReportsScreen::queueSwitch()
{
    if (m_switchQueued)
        return;
    m_switchQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_switchQueued)
                switchPage();
        },
        Qt::QueuedConnection);
}

// The light counterpart of refreshPage: the revision stays as it is, so a body that is up to date
// is not filled again, and the navigation only moves its selection.
void PosSettingsReportsScreen::switchPage()
{
    m_switchQueued = false;
    m_navRegion->showSelection(m_nav, m_nav == PosSettingsNav::categories && m_openCategoryId, m_narrow);
    refreshMain();
    emit refreshed();
}

// Null unless a section's real body is in front, so placeFooter leaves the shared ring alone.
QWidget *PosSettingsReportsScreen::currentBody() const
{
    if (m_main->currentWidget() != m_contentPage)
        return nullptr;
    QWidget *body = m_bodies->currentWidget();
    return body == m_sectionRing ? nullptr : body;
}

// The old page is told to leave while m_nav still names it; then the new section is put up for
// display and only then loaded. Choosing the open section again skips leave but still loads.
// Nothing touches the screen after the await, so no guarded pointer is needed.
QCoro::Task<void> PosSettingsReportsScreen::selectNav(PosSettingsNav nav)
{
    if (m_nav && *m_nav != nav)
        m_pages.page(*m_nav)->leave();
    m_nav = nav;
    if (nav != PosSettingsNav::categories && m_openCategoryId) {
        // The sidebar loses its open menu section: built again on the next turn.
        m_openCategoryId.reset();
        notifyReports();
    } else {
        queueSwitch();
    }
    co_await m_pages.page(nav)->load();
}

QCoro::Task<void> PosSettingsReportsScreen::refresh()
{
    QPointer<PosSettingsReportsScreen> self(this);
    // The section is copied because the user may move to another one during the wait; the choice
    // of what to reload rests on the one open at the start.
    const std::optional<PosSettingsNav> nav = m_nav;
    if (nav && (PosSettingsNavRules::isReportSection(*nav) || *nav == PosSettingsNav::orderHistory)) {
        co_await m_pages.page(*nav)->reload();
    } else {
        co_await loadSettings();
        if (self && printNav()) {
            m_controller->setPrintLoaded(false);
            co_await ensurePrintLoaded();
        }
    }
    // Either branch may end after the screen has been destroyed, so this check must come before
    // any further use of members.
    if (!self)
        co_return;
    notifyReports();
}

#include "moc_pos_settings_reports_screen.cpp"
