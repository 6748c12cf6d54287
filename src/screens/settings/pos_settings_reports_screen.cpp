// The frame of the settings and reports screen: sidebar or chip bar, the main area with its
// header, section body and save bar, and the in-place refresh after every change.
#include "screens/settings/pos_settings_reports_screen.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_receipt_layout_section.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_editable_text.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_page_stack.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_snack_bar.h"
#include "widgets/pos_styled_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {

QToolButton *screenBackButton(QWidget *parent)
{
    QToolButton *back = PosKit::iconButton(PosIcons::arrowBack, PosColors::darkText, 22, QString(), parent);
    back->setObjectName(QStringLiteral("back"));
    return back;
}

PosButtonLook screenChipLook(bool selected)
{
    if (selected)
        return PosButtonLook{.background = PosColors::brandRed, .foreground = PosColors::white, .border = std::nullopt,
                             .radius = 20, .verticalPadding = 11, .horizontalPadding = 14};
    return PosButtonLook{.background = PosColors::white, .foreground = PosColors::darkText,
                         .border = PosColors::cardBorder, .radius = 20, .verticalPadding = 11, .horizontalPadding = 14};
}

QFrame *screenDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, PosColors::cardBorder);
    line->setPalette(palette);
    return line;
}

} // namespace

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
    m_shiftStartText = new PosEditableText(QStringLiteral("00:00"), this);
    m_shiftEndText = new PosEditableText(QStringLiteral("23:59"), this);
    m_usdRateText = new PosEditableText(QString(), this);
    m_eurRateText = new PosEditableText(QString(), this);
    m_stateTaxRateText = new PosEditableText(QString(), this);
    m_stateTaxLabelText = new PosEditableText(QString(), this);
    m_serviceTaxRateText = new PosEditableText(QString(), this);
    m_serviceTaxLabelText = new PosEditableText(QString(), this);

    m_nav = PosSettingsNavRules::startSection(m_perms, m_marketPos);
    const QDate today = m_today();
    m_rangeTo = today;
    m_rangeFrom = QDate(today.year(), today.month(), 1);

    buildFrame();
    connect(m_controller, &PosSettingsReportsController::changed, this, &PosSettingsReportsScreen::refreshPage);
    if (PosLocaleController::isLoaded())
        connect(&PosLocaleController::instance(), &PosLocaleController::localeChanged, this,
                &PosSettingsReportsScreen::onLocaleChanged);
    refreshPage();
    run(loadSettings());
}

PosSettingsReportsScreen::~PosSettingsReportsScreen()
{
    m_print->dispose();
}

void PosSettingsReportsScreen::run(QCoro::Task<void> task)
{
    posRunDetached(std::move(task), QStringLiteral("PosSettingsReportsScreen: "));
}

void PosSettingsReportsScreen::notifyReports()
{
    m_controller->notifyReports();
}

void PosSettingsReportsScreen::buildFrame()
{
    m_root = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // The sidebar of wide windows.
    m_sidebar = new QFrame(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    setPosRole(m_sidebar, PosRoles::settingsFooterBar);
    auto *sideColumn = new QVBoxLayout(m_sidebar);
    sideColumn->setContentsMargins(10, 10, 10, 10);
    sideColumn->setSpacing(8);
    auto *sideHeader = new QHBoxLayout;
    sideHeader->setSpacing(4);
    m_sidebarBack = screenBackButton(m_sidebar);
    m_sidebarTitle = PosKit::label(QString(), PosRoles::pageTitle, m_sidebar);
    m_sidebarTitle->setObjectName(QStringLiteral("title"));
    m_sidebarLanguage = new PosLanguageButton(m_sidebar);
    m_refreshButton = PosKit::iconButton(PosIcons::refresh, PosColors::darkText, 22, QString(), m_sidebar);
    m_refreshButton->setObjectName(QStringLiteral("refresh"));
    sideHeader->addWidget(m_sidebarBack);
    sideHeader->addWidget(m_sidebarTitle, 1);
    sideHeader->addWidget(m_sidebarLanguage);
    sideHeader->addWidget(m_refreshButton);
    sideColumn->addLayout(sideHeader);
    sideColumn->addWidget(screenDivider(m_sidebar));
    QFrame *user = PosSettingsUi::userCard(m_perms.displayName(), m_perms.role());
    user->setObjectName(QStringLiteral("userCard"));
    sideColumn->addWidget(user);
    auto *navScroll = new QScrollArea(m_sidebar);
    setPosRole(navScroll, PosRoles::settingsPage);
    navScroll->setFrameShape(QFrame::NoFrame);
    navScroll->setWidgetResizable(true);
    navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(navScroll);
    auto *navHolder = new QWidget;
    navHolder->setObjectName(QStringLiteral("sidebarNav"));
    navHolder->setAttribute(Qt::WA_StyledBackground);
    setPosRole(navHolder, PosRoles::settingsPage);
    m_sidebarNav = new QVBoxLayout(navHolder);
    m_sidebarNav->setContentsMargins(0, 4, 0, 4);
    m_sidebarNav->setSpacing(4);
    navScroll->setWidget(navHolder);
    sideColumn->addWidget(navScroll, 1);
    m_root->addWidget(m_sidebar);
    m_sidebarEdge = screenDivider(this);
    m_sidebarEdge->setFixedWidth(1);
    m_sidebarEdge->setMinimumHeight(0);
    m_sidebarEdge->setMaximumHeight(QWIDGETSIZE_MAX);
    m_sidebarEdge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_root->addWidget(m_sidebarEdge);
    connect(m_sidebarBack, &QToolButton::clicked, this, &PosSettingsReportsScreen::goBack);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] {
        if (!m_controller->loading())
            run(refresh());
    });

    // The chip bar of narrow windows.
    m_compactBar = new QFrame(this);
    m_compactBar->setObjectName(QStringLiteral("compactBar"));
    setPosRole(m_compactBar, PosRoles::settingsHeaderBar);
    auto *compactColumn = new QVBoxLayout(m_compactBar);
    compactColumn->setContentsMargins(8, 6, 8, 8);
    compactColumn->setSpacing(6);
    auto *compactHeader = new QHBoxLayout;
    compactHeader->setSpacing(4);
    m_compactBack = screenBackButton(m_compactBar);
    m_compactTitle = PosKit::label(QString(), PosRoles::pageTitle, m_compactBar);
    m_compactTitle->setObjectName(QStringLiteral("title"));
    m_compactLanguage = new PosLanguageButton(m_compactBar);
    compactHeader->addWidget(m_compactBack);
    compactHeader->addWidget(m_compactTitle, 1);
    compactHeader->addWidget(m_compactLanguage);
    compactColumn->addLayout(compactHeader);
    auto *chipScroll = new QScrollArea(m_compactBar);
    chipScroll->setObjectName(QStringLiteral("chipScroll"));
    setPosRole(chipScroll, PosRoles::settingsPage);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    posEnableFingerScroll(chipScroll);
    m_chipRow = new QWidget;
    m_chipRow->setAttribute(Qt::WA_StyledBackground);
    setPosRole(m_chipRow, PosRoles::settingsPage);
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    chipScroll->setWidget(m_chipRow);
    compactColumn->addWidget(chipScroll);
    connect(m_compactBack, &QToolButton::clicked, this, &PosSettingsReportsScreen::goBack);

    // The main area: nothing, a ring, or the section with its header and save bar.
    auto *column = new QBoxLayout(QBoxLayout::TopToBottom);
    column->setSpacing(0);
    column->addWidget(m_compactBar);
    m_main = new QStackedWidget(this);
    m_main->setObjectName(QStringLiteral("main"));
    m_emptyPage = new QWidget;
    m_emptyPage->setObjectName(QStringLiteral("emptyPage"));
    m_ringPage = new QWidget;
    auto *ringCenter = new QGridLayout(m_ringPage);
    m_ring = new PosProgressRing(36, PosColors::brandRed, 3.0, m_ringPage);
    m_ring->setObjectName(QStringLiteral("loadingRing"));
    ringCenter->addWidget(m_ring, 0, 0, Qt::AlignCenter);
    m_contentPage = new QWidget;
    auto *content = new QVBoxLayout(m_contentPage);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_bodies = new QStackedWidget(m_contentPage);
    m_bodies->setObjectName(QStringLiteral("bodies"));
    content->addWidget(m_bodies, 1);
    m_footer = PosSettingsUi::saveFooter(
        true, QString(), [this] { run(m_nav == PosSettingsNav::shiftTax ? saveSettings() : savePrint()); }, false);
    m_footer->setObjectName(QStringLiteral("footer"));
    content->addWidget(m_footer);
    m_sectionRing = new QWidget;
    auto *sectionRingCenter = new QGridLayout(m_sectionRing);
    sectionRingCenter->addWidget(new PosProgressRing(32, PosColors::brandRed, 3.0, m_sectionRing), 0, 0,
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

// Narrow or wide by the page's own width.
void PosSettingsReportsScreen::applyNarrow()
{
    const PosLayout layout(width(), height());
    const bool narrow = layout.useStackedSettingsNav();
    m_sidebar->setFixedWidth(narrow ? 0 : int(layout.settingsSidebarWidth()));
    if (narrow == m_narrow && m_sidebar->isVisibleTo(this) == !narrow && m_compactBar->isVisibleTo(this) == narrow)
        return;
    m_narrow = narrow;
    PosKit::setShown(m_sidebar, !narrow);
    PosKit::setShown(m_sidebarEdge, !narrow);
    PosKit::setShown(m_compactBar, narrow);
    refreshPage();
}

void PosSettingsReportsScreen::goBack()
{
    PosPageStack::popPage(this);
}

QToolButton *PosSettingsReportsScreen::backButton() const
{
    return m_narrow ? m_compactBack : m_sidebarBack;
}

PosLanguageButton *PosSettingsReportsScreen::languageButton() const
{
    return m_narrow ? m_compactLanguage : m_sidebarLanguage;
}

void PosSettingsReportsScreen::onLocaleChanged()
{
    m_sidebarSignature.clear();
    m_chipsSignature.clear();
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

void PosSettingsReportsScreen::snack(const QString &text)
{
    if (isVisible())
        PosSnackBar::showMessage(this, text);
}

void PosSettingsReportsScreen::failureSnack(const std::exception_ptr &error)
{
    if (isVisible())
        PosSnackBar::showFailure(this, PosNetworkErrors::friendlyMessage(error));
}

void PosSettingsReportsScreen::refreshPage()
{
    const PosL10n &l10n = posL10n();
    const QString title = l10n.t(QStringLiteral("settings.title"));
    m_sidebarTitle->setText(title);
    m_compactTitle->setText(title);
    m_sidebarBack->setToolTip(l10n.t(QStringLiteral("common.back")));
    m_compactBack->setToolTip(l10n.t(QStringLiteral("common.back")));
    // The back arrow points to the start side.
    const QString backGlyph = layoutDirection() == Qt::RightToLeft ? PosIcons::arrowForward : PosIcons::arrowBack;
    m_sidebarBack->setIcon(PosIcons::icon(backGlyph, PosColors::darkText));
    m_compactBack->setIcon(PosIcons::icon(backGlyph, PosColors::darkText));
    m_refreshButton->setToolTip(l10n.t(QStringLiteral("common.refresh")));
    m_refreshButton->setEnabled(!m_controller->loading());
    if (m_narrow)
        refreshChips();
    else
        refreshSidebar();
    refreshMain();
    emit refreshed();
}

void PosSettingsReportsScreen::refreshSidebar()
{
    const QList<PosSettingsNav> reports = PosSettingsNavRules::reportsGroup(m_perms, m_marketPos);
    const QList<PosSettingsNav> config = PosSettingsNavRules::configGroup(m_perms, m_marketPos);
    QStringList parts;
    for (PosSettingsNav nav : reports + config)
        parts << navLabel(nav);
    parts << QString::number(reports.size()) << posL10n().t(QStringLiteral("settings.navReports"));
    if (m_nav == PosSettingsNav::categories && m_openCategoryId) {
        const auto open = m_print->categoryById(*m_openCategoryId);
        parts << QStringLiteral("open") << (open ? open->name : posL10n().t(QStringLiteral("settings.categories")));
    }
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature != m_sidebarSignature) {
        m_sidebarSignature = signature;
        for (const auto &[nav, tile] : std::as_const(m_tiles))
            delete tile;
        m_tiles.clear();
        qDeleteAll(m_groupLabels);
        m_groupLabels.clear();
        delete m_openSectionTile;
        while (QLayoutItem *item = m_sidebarNav->takeAt(0))
            delete item;
        auto addGroup = [this](const QString &labelKey, const QList<PosSettingsNav> &group) {
            if (group.isEmpty())
                return;
            QLabel *label = PosSettingsUi::sectionLabel(posL10n().t(labelKey));
            label->setObjectName(labelKey);
            label->setContentsMargins(6, 10, 6, 2);
            m_sidebarNav->addWidget(label);
            m_groupLabels.append(label);
            for (PosSettingsNav nav : group) {
                PosSidebarTile *tile = PosSettingsUi::sidebarTile(
                    PosSettingsNavRules::icon(nav), navLabel(nav), [this, nav] { run(selectNav(nav)); }, false);
                tile->setMinimumHeight(44);
                m_sidebarNav->addWidget(tile);
                m_tiles.append({nav, tile});
            }
        };
        addGroup(QStringLiteral("settings.navReports"), reports);
        addGroup(QStringLiteral("settings.navConfig"), config);
        addOpenSectionGroup();
        m_sidebarNav->addStretch(1);
    }
    for (const auto &[nav, tile] : std::as_const(m_tiles))
        tile->setSelected(m_nav == nav && !(nav == PosSettingsNav::categories && m_openCategoryId));
}

void PosSettingsReportsScreen::refreshChips()
{
    const QList<PosSettingsNav> chips = PosSettingsNavRules::chips(m_perms, m_marketPos);
    QStringList parts;
    for (PosSettingsNav nav : chips)
        parts << navLabel(nav);
    const QString signature = parts.join(QLatin1Char('\x1f'));
    if (signature != m_chipsSignature) {
        m_chipsSignature = signature;
        for (const auto &[nav, chip] : std::as_const(m_chips))
            delete chip;
        m_chips.clear();
        while (QLayoutItem *item = m_chipLayout->takeAt(0))
            delete item;
        for (PosSettingsNav nav : chips) {
            auto *chip = new PosStyledButton(navLabel(nav), screenChipLook(false), m_chipRow);
            setPosRole(chip, PosRoles::filterChip);
            chip->ensurePolished();
            chip->setMinimumHeight(44);
            connect(chip, &QPushButton::clicked, this, [this, nav] { run(selectNav(nav)); });
            m_chipLayout->addWidget(chip);
            m_chips.append({nav, chip});
        }
        m_chipLayout->addStretch(1);
    }
    for (const auto &[nav, chip] : std::as_const(m_chips))
        chip->setLook(screenChipLook(m_nav == nav));
    if (auto *scroll = m_compactBar->findChild<QScrollArea *>(QStringLiteral("chipScroll")))
        scroll->setFixedHeight(m_chipRow->sizeHint().height());
}

void PosSettingsReportsScreen::refreshMain()
{
    if (!m_nav) {
        m_main->setCurrentWidget(m_emptyPage);
        return;
    }
    const PosSettingsNav nav = *m_nav;
    if (m_controller->loading() && (PosSettingsNavRules::isReportSection(nav) || nav == PosSettingsNav::shiftTax)) {
        m_main->setCurrentWidget(m_ringPage);
        return;
    }
    if (printNav() && (!m_controller->printLoaded() || m_print->loading())) {
        m_main->setCurrentWidget(m_ringPage);
        return;
    }
    // Each section keeps its header, built again only when what it shows changes; a switch shows
    // the new section's header and hides the old one.
    const bool openCategory = nav == PosSettingsNav::categories && m_openCategoryId;
    const QString title = openCategory ? openCategoryTitle() : navLabel(nav);
    const QString subtitle = openCategory ? posL10n().t(QStringLiteral("settings.categoryItemsSubtitle")) : navSubtitle(nav);
    const QString icon = PosSettingsNavRules::icon(nav);
    const QString signature = title + QLatin1Char('\x1f') + subtitle + QLatin1Char('\x1f') + icon
                              + (openCategory ? QStringLiteral("\x1fopen") : QString());
    QFrame *header = m_headerByNav.value(int(nav));
    if (!header || header->property("posSignature").toString() != signature) {
        if (header == m_pageHeader)
            m_pageHeader = nullptr;
        delete header;
        header = PosSettingsUi::pageHeader(icon, openCategory ? headerBackButton() : nullptr, subtitle, title);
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

    QWidget *body = bodyFor(nav);
    refreshBody(body);

    const bool shiftTax = nav == PosSettingsNav::shiftTax;
    const bool printFooter = nav == PosSettingsNav::printStations || (nav == PosSettingsNav::categories && m_openCategoryId);
    PosKit::setShown(m_footer, shiftTax || printFooter);
    if (printFooter) {
        const bool busy = m_print->saving();
        m_footer->setBusy(busy);
        m_footer->button()->setText(posL10n().t(busy ? QStringLiteral("settings.saving") : QStringLiteral("settings.savePrint")));
        m_footer->button()->setEnabled(!busy && m_perms.hasExplicit(QStringLiteral("pos.settings")));
    }
    if (shiftTax) {
        const bool busy = m_controller->saving();
        m_footer->setBusy(busy);
        m_footer->button()->setText(posL10n().t(busy ? QStringLiteral("settings.saving") : QStringLiteral("settings.saveSettings")));
        // Nothing to save over until the settings have been read.
        m_footer->button()->setEnabled(!busy && m_settingsLoaded && m_perms.hasExplicit(QStringLiteral("pos.settings")));
    }
    m_main->setCurrentWidget(m_contentPage);
}

QWidget *PosSettingsReportsScreen::currentBody() const
{
    if (m_main->currentWidget() != m_contentPage)
        return nullptr;
    QWidget *body = m_bodies->currentWidget();
    return body == m_sectionRing ? nullptr : body;
}

QWidget *PosSettingsReportsScreen::bodyFor(PosSettingsNav nav)
{
    if (nav == PosSettingsNav::reports && m_controller->error()) {
        if (!m_reportsError || m_reportsErrorText != *m_controller->error()) {
            delete m_reportsError;
            m_reportsErrorText = *m_controller->error();
            m_reportsError = PosSettingsUi::errorState(m_reportsErrorText);
            m_reportsError->setObjectName(QStringLiteral("reportsError"));
            m_bodies->addWidget(m_reportsError);
        }
        return m_reportsError;
    }
    const bool ringOnly = (nav == PosSettingsNav::debts && m_controller->debtsLoading() && !m_debtsReport)
                          || (nav == PosSettingsNav::stationSales && m_controller->stationSalesLoading()
                              && !m_stationSalesReport)
                          || (nav == PosSettingsNav::kitchenVoids && m_controller->kitchenVoidsLoading()
                              && !m_kitchenVoidsReport);
    if (ringOnly)
        return m_sectionRing;
    if (QWidget *print = printBodyFor(nav))
        return print;
    if (QWidget *known = m_bodyByNav.value(int(nav)))
        return known;
    QWidget *body = nullptr;
    switch (nav) {
    case PosSettingsNav::reports:
        body = new PosReportsSection;
        break;
    case PosSettingsNav::debts:
        body = new PosDebtsSection;
        break;
    case PosSettingsNav::stationSales:
        body = new PosStationSalesSection;
        break;
    case PosSettingsNav::kitchenVoids:
        body = new PosKitchenVoidsSection;
        break;
    case PosSettingsNav::orderHistory:
        m_history = new PosAppOrdersHistorySection(
            m_repos, PosAppOrdersHistorySection::Options{m_perms, m_today, m_printer.printAppOrdersHistory});
        body = m_history;
        break;
    case PosSettingsNav::debtAccounts:
        body = new PosDebtAccountsSection(m_repos, m_perms);
        break;
    case PosSettingsNav::itemNotes:
        body = new PosItemNotePresetsSection(m_repos, m_perms);
        break;
    case PosSettingsNav::receiptLayout:
        body = new PosReceiptLayoutSection(m_repos, m_perms);
        break;
    case PosSettingsNav::shiftTax:
        body = new PosShiftTaxSection;
        break;
    case PosSettingsNav::printStations:
    case PosSettingsNav::categories:
        break;
    }
    m_bodies->addWidget(body);
    m_bodyByNav.insert(int(nav), body);
    return body;
}

void PosSettingsReportsScreen::refreshBody(QWidget *body)
{
    if (auto *reports = qobject_cast<PosReportsSection *>(body))
        reports->setInputs(reportsInputs());
    else if (auto *debts = qobject_cast<PosDebtsSection *>(body))
        debts->setInputs(debtsInputs());
    else if (auto *sales = qobject_cast<PosStationSalesSection *>(body))
        sales->setInputs(stationSalesInputs());
    else if (auto *voids = qobject_cast<PosKitchenVoidsSection *>(body))
        voids->setInputs(kitchenVoidsInputs());
    else if (auto *shiftTax = qobject_cast<PosShiftTaxSection *>(body))
        shiftTax->setInputs(shiftTaxInputs());
    else if (auto *layout = qobject_cast<PosReceiptLayoutSection *>(body))
        layout->setMarketPos(m_marketPos);
    else
        refreshPrintBody(body);
    m_bodies->setCurrentWidget(body);
}

QCoro::Task<void> PosSettingsReportsScreen::selectNav(PosSettingsNav nav)
{
    // The reports' open invoice with its cached details, and the order history with its dates,
    // status and search, start afresh when the user comes back to them. The reports section stays
    // built, so that coming back is a switch.
    if (m_nav && *m_nav != nav && *m_nav == PosSettingsNav::reports) {
        if (auto *reports = qobject_cast<PosReportsSection *>(m_bodyByNav.value(int(*m_nav))))
            reports->startAfresh();
    }
    if (m_nav && *m_nav != nav && *m_nav == PosSettingsNav::orderHistory) {
        if (QWidget *stale = m_bodyByNav.take(int(*m_nav))) {
            m_bodies->removeWidget(stale);
            stale->hide();
            stale->deleteLater();
        }
        m_history = nullptr;
    }
    m_nav = nav;
    if (nav != PosSettingsNav::categories)
        m_openCategoryId.reset();
    notifyReports();
    switch (nav) {
    case PosSettingsNav::printStations:
    case PosSettingsNav::categories:
        co_await ensurePrintLoaded();
        break;
    case PosSettingsNav::debts:
    case PosSettingsNav::stationSales:
    case PosSettingsNav::kitchenVoids: {
        const auto [from, to] = rangeQuery();
        co_await loadSection(nav, from, to);
        break;
    }
    case PosSettingsNav::orderHistory:
        if (m_history)
            co_await m_history->reload();
        break;
    default:
        break;
    }
}

QCoro::Task<void> PosSettingsReportsScreen::refresh()
{
    QPointer<PosSettingsReportsScreen> self(this);
    const std::optional<PosSettingsNav> nav = m_nav;
    if (nav == PosSettingsNav::reports) {
        if (m_reportsMode == ReportsMode::range)
            co_await loadRangeReport();
        else
            co_await refreshShiftReports(false);
    } else if (nav == PosSettingsNav::debts || nav == PosSettingsNav::stationSales || nav == PosSettingsNav::kitchenVoids) {
        const auto [from, to] = rangeQuery();
        co_await loadSection(*nav, from, to);
    } else if (nav == PosSettingsNav::orderHistory) {
        if (m_history)
            co_await m_history->reload();
    } else {
        co_await loadSettings();
        if (self && printNav()) {
            m_controller->setPrintLoaded(false);
            co_await ensurePrintLoaded();
        }
    }
    if (!self)
        co_return;
    notifyReports();
}
