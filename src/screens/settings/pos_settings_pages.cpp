/*
 * Decides which body each settings page puts in the stack and what that body is given. In the
 * report and print pages build() picks or creates a widget, and show() finds out by qobject_cast
 * which one it got, so a new kind of body needs a branch in both. Report sections stay built
 * between visits, while the order history is discarded in leave() and made again by the next
 * build(). Edits in the print bodies come back through the controller's notifyReports().
 */
#include "screens/settings/pos_settings_pages.h"

#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_app_orders_history_section.h"
#include "screens/settings/pos_print_categories_section.h"
#include "screens/settings/pos_print_config_store.h"
#include "screens/settings/pos_print_stations_section.h"
#include "screens/settings/pos_report_sections.h"
#include "screens/settings/pos_reports_section.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "screens/settings/pos_settings_reports_model.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QStackedWidget>

namespace {

const QString printPageRight = QStringLiteral("pos.settings");

} // namespace

// Report pages.

PosReportPage::PosReportPage(PosSettingsNav id, PosSettingsPageContext context, PosSettingsReportsModel *model,
                             QWidget *sectionRing)
    : PosSettingsPage(id)
    , m_ctx(std::move(context))
    , m_model(model)
    , m_sectionRing(sectionRing)
{
}

bool PosReportPage::waiting() const
{
    return m_ctx.controller->loading();
}

QWidget *PosReportPage::build(QStackedWidget *stack)
{
    // The error goes before the ring and the section, and only on the reports page; the other
    // three ignore a failed settings load here.
    if (id() == PosSettingsNav::reports && m_ctx.controller->error()) {
        // The error widget is made again only when its text differs, so repeated calls return the
        // same widget. Deleting the old one also takes it out of the stack.
        if (!m_error || m_errorText != *m_ctx.controller->error()) {
            delete m_error;
            m_errorText = *m_ctx.controller->error();
            m_error = PosSettingsUi::errorState(m_errorText);
            m_error->setObjectName(QStringLiteral("reportsError"));
            stack->addWidget(m_error);
        }
        return m_error;
    }
    // The ring is returned without addWidget() because it is shared and already in the stack.
    if (m_model->sectionEmptyWhileLoading(id()))
        return m_sectionRing;
    // The id is fixed for the page's life, so the section's type is chosen once; reports falls to
    // the default branch.
    if (!m_section) {
        switch (id()) {
        case PosSettingsNav::debts:
            m_section = new PosDebtsSection;
            break;
        case PosSettingsNav::stationSales:
            m_section = new PosStationSalesSection;
            break;
        case PosSettingsNav::kitchenVoids:
            m_section = new PosKitchenVoidsSection;
            break;
        default:
            m_section = new PosReportsSection;
            break;
        }
        stack->addWidget(m_section);
    }
    return m_section;
}

// The ring and the error match none of the casts and so get no inputs; the section takes its own
// once build() returns it.
void PosReportPage::show(QWidget *body)
{
    if (auto *reports = qobject_cast<PosReportsSection *>(body))
        reports->setInputs(m_model->reportsInputs());
    else if (auto *debts = qobject_cast<PosDebtsSection *>(body))
        debts->setInputs(m_model->debtsInputs());
    else if (auto *sales = qobject_cast<PosStationSalesSection *>(body))
        sales->setInputs(m_model->stationSalesInputs());
    else if (auto *voids = qobject_cast<PosKitchenVoidsSection *>(body))
        voids->setInputs(m_model->kitchenVoidsInputs());
}

// Opening the reports page fetches nothing here; its data is fetched again only through reload(),
// by range or by shift according to the mode.
QCoro::Task<void> PosReportPage::load()
{
    if (id() != PosSettingsNav::reports)
        co_await m_model->loadSection(id());
}

QCoro::Task<void> PosReportPage::reload()
{
    if (id() != PosSettingsNav::reports)
        co_await m_model->loadSection(id());
    else if (m_model->reportsMode() == PosSettingsReportsModel::ReportsMode::range)
        co_await m_model->loadRangeReport();
    else
        co_await m_model->refreshShiftReports(false);
}

// Does nothing for the other three report pages, nor before the section is built, since
// qobject_cast turns null into null.
void PosReportPage::leave()
{
    // The open invoice with its cached details starts afresh when the user comes back; the
    // section stays built, so that coming back is a switch.
    if (auto *reports = qobject_cast<PosReportsSection *>(m_section))
        reports->startAfresh();
}

// The order history.

PosOrderHistoryPage::PosOrderHistoryPage(PosSettingsPageContext context)
    : PosSettingsPage(PosSettingsNav::orderHistory)
    , m_ctx(std::move(context))
{
}

QWidget *PosOrderHistoryPage::build(QStackedWidget *stack)
{
    if (!m_history) {
        m_history = new PosAppOrdersHistorySection(
            m_ctx.repos, PosAppOrdersHistorySection::Options{m_ctx.perms, m_ctx.today, m_ctx.printer.printAppOrdersHistory});
        // Remembered because leave() gets no stack but has to take the history out of it.
        m_stack = stack;
        stack->addWidget(m_history);
    }
    return m_history;
}

// After leave() the pointer is null, so a load that comes before the next build() ends at once.
// The refresh button lands here too, through the base class's reload().
QCoro::Task<void> PosOrderHistoryPage::load()
{
    // A history built again on the way back loads by itself.
    if (QPointer<PosAppOrdersHistorySection> history = m_history)
        co_await history->reload();
}

void PosOrderHistoryPage::leave()
{
    if (PosAppOrdersHistorySection *stale = m_history) {
        // removeWidget() leaves the widget a child of the stack, so it is hidden as well until
        // deleteLater() takes effect in the event loop.
        m_stack->removeWidget(stale);
        stale->hide();
        stale->deleteLater();
    }
    // The QPointer would clear itself only on the actual deletion; cleared now, it makes the next
    // build() create a new history even if the old one still exists.
    m_history = nullptr;
}

// Self-contained sections.

PosSelfContainedPage::PosSelfContainedPage(PosSettingsNav id, std::function<QWidget *()> make,
                                           std::function<void(QWidget *)> show)
    : PosSettingsPage(id)
    , m_make(std::move(make))
    , m_show(std::move(show))
{
}

QWidget *PosSelfContainedPage::build(QStackedWidget *stack)
{
    if (!m_body) {
        m_body = m_make();
        stack->addWidget(m_body);
    }
    return m_body;
}

void PosSelfContainedPage::show(QWidget *body)
{
    // The show function is optional, and calling an empty std::function would throw.
    if (m_show)
        m_show(body);
}

// Print pages.

PosPrintPage::PosPrintPage(PosSettingsNav id, PosSettingsPageContext context, PosPrintPageHooks hooks)
    : PosSettingsPage(id)
    , m_ctx(std::move(context))
    , m_hooks(std::move(hooks))
{
}

// An open menu section counts only on the categories page. Title, subtitle, back button and save
// bar all ask here, so they change together.
bool PosPrintPage::openCategory() const
{
    return id() == PosSettingsNav::categories && m_hooks.openCategoryId();
}

std::optional<QString> PosPrintPage::title() const
{
    if (!openCategory())
        return std::nullopt;
    // The store may have no category with the open id; the general title then stands in for its
    // name.
    if (const auto category = m_hooks.store->categoryById(*m_hooks.openCategoryId()))
        return category->name;
    return posL10n().t(QStringLiteral("settings.categoryItems"));
}

std::optional<QString> PosPrintPage::subtitle() const
{
    if (!openCategory())
        return std::nullopt;
    return posL10n().t(QStringLiteral("settings.categoryItemsSubtitle"));
}

bool PosPrintPage::headerBack() const
{
    return openCategory();
}

bool PosPrintPage::waiting() const
{
    return !m_ctx.controller->printLoaded() || m_hooks.store->loading();
}

QWidget *PosPrintPage::build(QStackedWidget *stack)
{
    if (id() == PosSettingsNav::printStations) {
        if (!m_body) {
            m_body = new PosPrintStationsSection(m_hooks.store);
            stack->addWidget(m_body);
        }
        return m_body;
    }
    // The body is tied to one category: with 7 open, calls for 7 return the same widget and keep
    // its search, while a change to 9 discards it and builds another.
    if (const std::optional<qint64> open = m_hooks.openCategoryId()) {
        if (m_openCategoryBody && m_openCategoryBody->categoryId() == *open)
            return m_openCategoryBody;
        // Another section opens with an empty search.
        PosKit::discard(m_openCategoryBody);
        m_openCategoryBody = new PosPrintCategoryItemsSection(m_hooks.store, *open);
        stack->addWidget(m_openCategoryBody);
        return m_openCategoryBody;
    }
    // Back on the list, the items body is deleted later by the event loop, which also clears the
    // QPointer. The list body is kept.
    if (m_openCategoryBody)
        m_openCategoryBody->deleteLater();
    if (!m_body) {
        m_body = new PosPrintCategoriesListSection(m_hooks.store);
        stack->addWidget(m_body);
    }
    return m_body;
}

void PosPrintPage::show(QWidget *body)
{
    QPointer<QWidget> host(m_ctx.host);
    PosSettingsReportsController *controller = m_ctx.controller;
    // The callback stays with the body and may be called after the screen is gone. It therefore
    // holds the host in a QPointer and tests it before touching the controller, which is a plain
    // pointer.
    auto onChanged = [host, controller] {
        if (host && host->isVisible())
            controller->notifyReports();
    };
    const bool market = m_ctx.marketPos();
    if (auto *stations = qobject_cast<PosPrintStationsSection *>(body)) {
        stations->setInputs({onChanged, market, m_hooks.useLocalCashierPrinter()});
    } else if (auto *list = qobject_cast<PosPrintCategoriesListSection *>(body)) {
        // The hook is copied into the callback, so opening a section needs the host to exist but
        // not this page.
        list->setInputs({[host, open = m_hooks.setOpenCategory](qint64 id) {
                             if (host)
                                 open(id);
                         },
                         market});
    } else if (auto *items = qobject_cast<PosPrintCategoryItemsSection *>(body)) {
        items->setInputs({onChanged, market});
    }
}

QCoro::Task<void> PosPrintPage::load()
{
    return m_hooks.ensureLoaded();
}

std::optional<PosSettingsPage::SaveBar> PosPrintPage::saveBar() const
{
    // The list of menu sections has no save bar; the stations page and an open section do.
    if (id() == PosSettingsNav::categories && !openCategory())
        return std::nullopt;
    // While saving, the bar is busy and disabled with the saving label. Otherwise it is enabled
    // only if the user holds the right explicitly.
    const bool busy = m_hooks.store->saving();
    return SaveBar{posL10n().t(busy ? QStringLiteral("settings.saving") : QStringLiteral("settings.savePrint")), busy,
                   !busy && m_ctx.perms.hasExplicit(printPageRight)};
}

QCoro::Task<void> PosPrintPage::save()
{
    return m_hooks.save();
}
