// The reports of the settings and reports screen: the register list, the shift, range and section
// loads, the period and register actions, the money and period labels, what each report section
// is given, and the prints.
#include "screens/settings/pos_settings_reports_screen.h"

#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "domain/mappers/receipt_layout_mapper.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/pos_report_format.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "services/pos_api.h"
#include "util/pos_currency_display.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_snack_bar.h"

#include <QPointer>

namespace {

// Asked for through mayReport; without it the shift, range and section loads and the prints end
// without a message.
const QString reportsScreenRight = QStringLiteral("pos.reports");

// The queries take days as text, year first, with month and day padded to two digits: 5 March ends
// in 03-05.
QString reportsScreenDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A task that never fails: its answer, or the failure it ended with. Made at once, so that several
// run side by side until each is awaited.
template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> reportsScreenSettle(QCoro::Task<T> task)
{
    // Catching inside the task keeps a failure as a value, so a caller that awaits several in turn
    // still reaches the last one.
    try {
        // One side of the pair is filled and the other empty: an answer with a null exception
        // pointer, or no answer with the failure.
        co_return std::make_pair(std::optional<T>(co_await std::move(task)), std::exception_ptr());
    } catch (...) {
        co_return std::make_pair(std::optional<T>(), std::current_exception());
    }
}

} // namespace

// Rights and the register rule.

bool PosSettingsReportsScreen::mayReport() const
{
    return m_perms.hasExplicit(reportsScreenRight);
}

// Where this holds, the register is the terminal's own and the user's choice is not used.
bool PosSettingsReportsScreen::registerFilterLocked() const
{
    return m_marketPos && !m_perms.isOwner();
}

// The exact opposite of registerFilterLocked: whoever may choose a register may also choose all of
// them.
bool PosSettingsReportsScreen::allowAllRegisters() const
{
    return m_perms.isOwner() || !m_marketPos;
}

// Without a register list there is nothing to choose from. A locked cashier sees the filter only
// when the terminal has a register that it can show.
bool PosSettingsReportsScreen::showRegisterFilter() const
{
    return !m_registers.isEmpty() && (m_perms.isOwner() || !m_marketPos || m_boundRegisterId.has_value());
}

// The register that goes into the queries; empty means no limit to one register. For a locked
// cashier bound to 4 it is 4, even if m_reportRegisterId held 7.
std::optional<qint64> PosSettingsReportsScreen::apiRegisterId() const
{
    // A shop's cashier reports on the terminal's own register, whatever the register list says: an
    // empty list would otherwise give every register's figures.
    if (registerFilterLocked())
        return m_boundRegisterId;
    // A choice left from an earlier list is not sent once the list is empty.
    if (m_registers.isEmpty())
        return std::nullopt;
    return m_reportRegisterId;
}

// Without the terminal's register a shop's cashier gets no report and no print.
bool PosSettingsReportsScreen::refusedForRegister(bool silent)
{
    // A user who may choose registers passes here even on a terminal without one.
    if (!registerFilterLocked() || m_boundRegisterId)
        return false;
    // Silent only drops the message; the answer stays true, so the caller stops either way.
    if (!silent && isVisible())
        PosSnackBar::showFailure(this, posL10n().t(QStringLiteral("reports.registerRequired")));
    return true;
}

// The days the sections and prints ask for: both set in range mode, both empty in shift mode.
std::pair<std::optional<QString>, std::optional<QString>> PosSettingsReportsScreen::rangeQuery() const
{
    if (m_reportsMode != ReportsMode::range)
        return {std::nullopt, std::nullopt};
    return {reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo)};
}

// Labels.

QString PosSettingsReportsScreen::displayCurrencySymbol() const
{
    return PosCurrencyDisplay::localizeSymbol(m_currencySymbol, m_baseCurrency);
}

QString PosSettingsReportsScreen::displayBaseCurrencyName() const
{
    return PosCurrencyDisplay::localizeName(m_baseCurrencyName, m_baseCurrency);
}

ReportMoneyFormatter PosSettingsReportsScreen::moneyFormatter() const
{
    return ReportMapper::moneyFormatter(m_currencySymbol, m_baseCurrency);
}

QString PosSettingsReportsScreen::money(std::optional<double> amount) const
{
    return moneyFormatter()(amount);
}

// Uses the period it is given, otherwise that of the report loaded for the current mode.
QString PosSettingsReportsScreen::filterPeriodLabel(const std::optional<ReportPeriodView> &period) const
{
    std::optional<ReportPeriodView> source = period;
    if (!source) {
        if (m_reportsMode == ReportsMode::shift && m_dailyView)
            source = m_dailyView->period;
        else if (m_reportsMode == ReportsMode::range && m_rangeView)
            source = m_rangeView->period;
    }
    const PosL10n &l10n = posL10n();
    // With no period found an empty one is passed on, together with the shift times and the range
    // days. The days go in as date-times at their first moment, so the end day stands for its
    // start, not its end.
    return ReportMapper::formatFilterPeriodLabel(m_reportsMode == ReportsMode::shift, PosReportFormat::labels(&l10n),
                                                 source.value_or(ReportPeriodView()), m_shiftEnd, m_shiftStart,
                                                 m_rangeFrom.startOfDay(), m_rangeTo.startOfDay());
}

// Gives both modes one shape, so that reportsInputs reads its figures without asking for the mode.
DailyReportView PosSettingsReportsScreen::activeDailyView() const
{
    if (m_reportsMode == ReportsMode::shift)
        return m_dailyView.value_or(DailyReportView());
    // A range report fills just these three parts; the rest keep their defaults, as the whole view
    // does while no range is loaded.
    DailyReportView view;
    if (m_rangeView) {
        view.summary = m_rangeView->summary;
        view.period = m_rangeView->period;
        view.cashDrawer = m_rangeView->cashDrawer;
    }
    return view;
}

// The register list.

QCoro::Task<void> PosSettingsReportsScreen::syncReportRegisters()
{
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    // Each call takes the next number. If call 1 is still waiting when call 2 starts, it finds 1
    // against 2 after its await and stops without writing.
    const quint64 generation = ++m_registersGeneration;
    try {
        const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
        if (!self)
            co_return;
        if (generation != m_registersGeneration)
            co_return;
        // Stored before the register list is fetched, so a failed fetch still leaves the binding
        // known, which the rule for locked cashiers depends on.
        m_boundRegisterId = binding ? binding->registerId : std::nullopt;
        const QList<Json> entries = co_await repos->api->fetchRegisters();
        if (!self)
            co_return;
        if (generation != m_registersGeneration)
            co_return;
        Json list = Json::array();
        for (const Json &entry : entries)
            list.push_back(entry);
        m_registers = PosRegisterInfo::listFromJson(list);
        // A locked cashier's choice follows the binding, also when that is empty. Others keep
        // theirs while the new list still has it: a chosen 7 with a list of 1 and 2 falls back to
        // no choice.
        if (registerFilterLocked()) {
            m_reportRegisterId = m_boundRegisterId;
        } else if (m_reportRegisterId) {
            bool known = false;
            for (const PosRegisterInfo &r : std::as_const(m_registers))
                known = known || r.id() == *m_reportRegisterId;
            if (!known)
                m_reportRegisterId = std::nullopt;
        }
    } catch (...) {
        // A failed read is not told; what was stored before stays, and the screen is notified as
        // after a success.
        if (!self)
            co_return;
    }
    notifyReports();
}

// Loads.

QCoro::Task<void> PosSettingsReportsScreen::refreshShiftReports(bool silent)
{
    // Reads the four shift reports together. Silent holds back both the register refusal and the
    // failure message.
    if (!mayReport() || refusedForRegister(silent))
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    // Counted apart from the range loads, so a shift refresh and a range load do not cancel each
    // other.
    const quint64 generation = ++m_shiftGeneration;
    // Read once, so that the four queries ask for the same register even if the choice changes
    // while they run.
    const std::optional<qint64> registerId = apiRegisterId();
    const PosQueryUseCases &queries = repos->useCases->queries;
    // These four lines start the queries before the first await, so the wait lasts about as long
    // as the slowest one and not as long as all four in turn.
    auto daily = reportsScreenSettle(queries.getDailyReport.execute(registerId));
    auto invoices = reportsScreenSettle(queries.getInvoicesReport.execute(registerId));
    auto debts = reportsScreenSettle(queries.getDebtsReport.execute(registerId));
    auto voids = reportsScreenSettle(queries.getKitchenVoidsReport.execute(registerId));
    const auto dailyAnswer = co_await std::move(daily);
    const auto invoicesAnswer = co_await std::move(invoices);
    const auto debtsAnswer = co_await std::move(debts);
    const auto voidsAnswer = co_await std::move(voids);
    // One check is enough, because no member is touched between the four awaits.
    if (!self || generation != m_shiftGeneration)
        co_return;
    // The first failure in this order is kept, so the user gets one message even if all four
    // queries fail.
    std::exception_ptr failure;
    for (const std::exception_ptr &e : {dailyAnswer.second, invoicesAnswer.second, debtsAnswer.second, voidsAnswer.second})
        if (e && !failure)
            failure = e;
    // All or nothing: one failed query leaves the earlier reports in place, so figures of
    // different refreshes are not mixed.
    if (!failure) {
        try {
            const DailyReportView view = ReportMapper::dailyReport(*dailyAnswer.first);
            // Both mappings can throw, so they go into locals before the first member is written;
            // a throw then leaves the old figures untouched.
            const InvoicesReportView shiftInvoices = ReportMapper::invoicesReport(*invoicesAnswer.first, moneyFormatter());
            m_dailyView = view;
            // A shift time missing from the answer keeps the one known before.
            if (view.posShiftStart)
                m_shiftStart = *view.posShiftStart;
            if (view.posShiftEnd)
                m_shiftEnd = *view.posShiftEnd;
            m_shiftInvoices = shiftInvoices;
            // These are the members that loadSection fills as well, so the debts and kitchen-voids
            // sections show the shift's figures without a load of their own.
            m_debtsReport = *debtsAnswer.first;
            m_kitchenVoidsReport = *voidsAnswer.first;
            notifyReports();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Failed queries and failed mappings both end here.
    if (failure && !silent)
        failureSnack(failure);
}

// Loads one after the other: the range report, its invoices, the debts and, if that section is
// open, the kitchen voids. A newer range load stops the older one from going on to its next step.
QCoro::Task<void> PosSettingsReportsScreen::loadRangeReport()
{
    if (!mayReport() || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    const quint64 generation = ++m_rangeGeneration;
    m_controller->setRangeLoading(true);
    try {
        // This query takes the register between the two days, while the invoices, debts and voids
        // queries take it first.
        const PosReportEntity answer = co_await repos->useCases->queries.getRangeReport.execute(
            reportsScreenDay(m_rangeFrom), apiRegisterId(), reportsScreenDay(m_rangeTo));
        if (!self)
            co_return;
        // An overtaken load stores nothing; the generation checks that follow fail too, and it
        // runs to the end without touching the busy flag.
        if (generation == m_rangeGeneration) {
            // Mapped before the mode and the view change, so an answer that cannot be read leaves
            // both as they were.
            const RangeReportView view = ReportMapper::rangeReport(answer);
            m_reportsMode = ReportsMode::range;
            m_rangeView = view;
            notifyReports();
            // Invoices have no counter of their own and are given this load's generation; debts
            // and voids are guarded by loadSection's counters.
            co_await loadInvoicesReport(reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo), generation);
            if (!self)
                co_return;
        }
        if (generation == m_rangeGeneration) {
            co_await loadDebtsReport(reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo));
            if (!self)
                co_return;
        }
        // Voids are read only for the open section.
        if (generation == m_rangeGeneration && m_nav == PosSettingsNav::kitchenVoids) {
            co_await loadKitchenVoidsReport(reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo));
            if (!self)
                co_return;
        }
    } catch (...) {
        if (!self)
            co_return;
        // The invoice and section loads report their own failures, so this message concerns the
        // range query and its mapping. A load that was overtaken says nothing.
        if (generation == m_rangeGeneration)
            failureSnack(std::current_exception());
    }
    // Only the newest load ends the busy state; an older one finishing first would show the screen
    // idle while the newer still runs.
    if (generation == m_rangeGeneration)
        m_controller->setRangeLoading(false);
}

// The days are parameters by value, so this coroutine holds its own copies across the await.
QCoro::Task<void> PosSettingsReportsScreen::loadInvoicesReport(QString from, QString to, quint64 rangeGeneration)
{
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    try {
        const PosReportEntity answer = co_await repos->useCases->queries.getInvoicesReport.execute(apiRegisterId(), from, to);
        // The counter belongs to the range loads: once a newer one has started, this answer is for
        // an old period and is dropped, and the catch below treats a failure the same way.
        if (!self || rangeGeneration != m_rangeGeneration)
            co_return;
        m_rangeInvoices = ReportMapper::invoicesReport(answer, moneyFormatter());
        notifyReports();
    } catch (...) {
        if (!self || rangeGeneration != m_rangeGeneration)
            co_return;
        failureSnack(std::current_exception());
    }
}

// Like the two functions after it, this only names the section; the guard, the query and the
// storing are in loadSection. Empty days mean that no period is given.
QCoro::Task<void> PosSettingsReportsScreen::loadDebtsReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::debts, std::move(from), std::move(to));
}

QCoro::Task<void> PosSettingsReportsScreen::loadStationSalesReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::stationSales, std::move(from), std::move(to));
}

QCoro::Task<void> PosSettingsReportsScreen::loadKitchenVoidsReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::kitchenVoids, std::move(from), std::move(to));
}

// Hands out pointers to one section's counter, flags and report and its busy setter, so that
// loading and printing are written once for all three. They point into this screen and must not be
// used once it is gone.
PosSettingsReportsScreen::SectionSlot PosSettingsReportsScreen::sectionSlot(PosSettingsNav nav)
{
    switch (nav) {
    case PosSettingsNav::stationSales:
        return {&m_stationSalesGeneration, &m_stationSalesLoadRunning, &m_stationSalesPrintRunning,
                &m_stationSalesReport, &PosSettingsReportsController::setStationSalesLoading};
    case PosSettingsNav::kitchenVoids:
        return {&m_kitchenVoidsGeneration, &m_kitchenVoidsLoadRunning, &m_kitchenVoidsPrintRunning,
                &m_kitchenVoidsReport, &PosSettingsReportsController::setKitchenVoidsLoading};
    // Any other section lands on the debts slot too, so callers must keep those out, as
    // loadSection does with its first check. The null pointer says that debts have no print.
    default:
        return {&m_debtsGeneration, &m_debtsLoadRunning, nullptr, &m_debtsReport,
                &PosSettingsReportsController::setDebtsLoading};
    }
}

// A section's own report: its busy flag up, the answer stored, the flag down; of overlapping
// loads of one section only the newest stores and ends the busy state.
QCoro::Task<void> PosSettingsReportsScreen::loadSection(PosSettingsNav nav, std::optional<QString> from,
                                                        std::optional<QString> to)
{
    // The reports section is refused although it counts as a report section, because it has no
    // slot; refreshShiftReports and loadRangeReport fill it.
    if (!PosSettingsNavRules::isReportSection(nav) || nav == PosSettingsNav::reports || !mayReport()
        || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    const SectionSlot slot = sectionSlot(nav);
    // Each section has its own counter, so a debts load does not overtake a kitchen-voids load.
    const quint64 generation = ++*slot.generation;
    *slot.loadRunning = true;
    (m_controller->*slot.setBusy)(true);
    const std::optional<qint64> registerId = apiRegisterId();
    const PosQueryUseCases &queries = repos->useCases->queries;
    try {
        // One of the three branches fills this, so it is set when it is stored below. The
        // station-sales query wants plain strings with the register between them, so a missing day
        // is passed as an empty string.
        std::optional<PosReportEntity> answer;
        if (nav == PosSettingsNav::debts)
            answer = co_await queries.getDebtsReport.execute(registerId, from, to);
        else if (nav == PosSettingsNav::kitchenVoids)
            answer = co_await queries.getKitchenVoidsReport.execute(registerId, from, to);
        else
            answer = co_await queries.getStationSalesReport.execute(from.value_or(QString()), registerId,
                                                                    to.value_or(QString()));
        // Must come before the slot is used again, since its pointers lead into the screen.
        if (!self)
            co_return;
        if (generation == *slot.generation) {
            *slot.report = *answer;
            notifyReports();
        }
    } catch (...) {
        if (!self)
            co_return;
        if (generation == *slot.generation)
            failureSnack(std::current_exception());
    }
    // An overtaken load leaves both flags to the newer one. The newest clears its own but keeps
    // the section busy while a print runs; for debts the null pointer makes this false.
    if (generation == *slot.generation) {
        *slot.loadRunning = false;
        (m_controller->*slot.setBusy)(slot.printRunning && *slot.printRunning);
    }
}

// Failures are not caught here but go to whoever awaits the detail. After the await no member is
// used, so the screen need not be alive.
QCoro::Task<ReportInvoiceDetailView> PosSettingsReportsScreen::loadInvoiceDetail(qint64 orderId)
{
    const auto repos = m_repos;
    const JsonSnapshot receipt = co_await repos->useCases->queries.getReceipt.execute(orderId);
    co_return ReportMapper::invoiceDetailFromReceipt(receipt);
}

// Period and register actions.

void PosSettingsReportsScreen::onReportsShiftMode()
{
    // The notify comes before the refresh, so the screen turns to the shift figures it already has
    // while the new ones are read.
    m_reportsMode = ReportsMode::shift;
    notifyReports();
    run(refreshShiftReports(false));
}

void PosSettingsReportsScreen::onReportsRangeMode()
{
    // Switches the view without loading; the range report is read only when the user asks for it.
    m_reportsMode = ReportsMode::range;
    notifyReports();
}

void PosSettingsReportsScreen::onRangeFromChanged(const QDate &day)
{
    m_rangeFrom = day;
    // Keeps the start from passing the end by moving the end along: with days 3 to 5, a start of 8
    // gives 8 to 8.
    if (m_rangeTo < day)
        m_rangeTo = day;
    notifyReports();
}

void PosSettingsReportsScreen::onRangeToChanged(const QDate &day)
{
    m_rangeTo = day;
    // The same rule from the other side: with days 3 to 5, an end of 1 gives 1 to 1.
    if (m_rangeFrom > day)
        m_rangeFrom = day;
    notifyReports();
}

// Sets the filter to today but loads nothing, so that the section actions can follow it with their
// own load.
void PosSettingsReportsScreen::searchToday()
{
    m_reportsMode = ReportsMode::range;
    m_rangeFrom = m_today();
    // Copied from the start instead of asking for today again, so both ends are the same day even
    // if midnight passes in between.
    m_rangeTo = m_rangeFrom;
    notifyReports();
}

QCoro::Task<void> PosSettingsReportsScreen::onReportsToday()
{
    searchToday();
    co_await loadRangeReport();
}

QCoro::Task<void> PosSettingsReportsScreen::onReportRegisterChanged(std::optional<qint64> registerId)
{
    // A locked cashier's register comes from the binding, so a choice made here is ignored.
    if (registerFilterLocked())
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    // Set before the reloads, as they read the register through apiRegisterId.
    m_reportRegisterId = registerId;
    notifyReports();
    if (m_reportsMode == ReportsMode::range)
        co_await loadRangeReport();
    else
        co_await refreshShiftReports(false);
    if (!self)
        co_return;
    // The open section holds a report of its own, which must follow the new register. The match
    // also proves that m_nav is set, so it can be dereferenced below.
    if (m_nav == PosSettingsNav::debts || m_nav == PosSettingsNav::stationSales || m_nav == PosSettingsNav::kitchenVoids) {
        const auto [from, to] = rangeQuery();
        co_await loadSection(*m_nav, from, to);
    }
}

// What the report sections are given.

PosPeriodFilterInputs PosSettingsReportsScreen::filterInputs(bool loading, const QString &periodLabel) const
{
    // The callbacks change the screen when they run later, so they need a pointer that is not
    // const; this method itself changes nothing.
    QPointer<PosSettingsReportsScreen> self(const_cast<PosSettingsReportsScreen *>(this));
    PosPeriodFilterInputs in;
    in.shiftMode = m_reportsMode == ReportsMode::shift;
    in.loading = loading;
    in.rangeFrom = m_rangeFrom;
    in.rangeTo = m_rangeTo;
    in.periodLabel = periodLabel;
    // The callbacks check the pointer first, so one that fires after the screen is gone does
    // nothing.
    in.onRangeMode = [self] {
        if (self)
            self->onReportsRangeMode();
    };
    in.onRangeFromChanged = [self](QDate day) {
        if (self)
            self->onRangeFromChanged(day);
    };
    in.onRangeToChanged = [self](QDate day) {
        if (self)
            self->onRangeToChanged(day);
    };
    in.showRegisterFilter = showRegisterFilter();
    in.registers = m_registers;
    // The register really asked for, not the stored choice: a locked cashier sees the terminal's
    // own.
    in.selectedRegisterId = apiRegisterId();
    in.allowAllRegisters = allowAllRegisters();
    in.registerFilterLocked = registerFilterLocked();
    in.onRegisterChanged = [self](std::optional<qint64> id) {
        if (self)
            self->run(self->onReportRegisterChanged(id));
    };
    // The reports section's own period actions; the other sections add their own load.
    in.onShiftMode = [self] {
        if (self)
            self->onReportsShiftMode();
    };
    in.onToday = [self] {
        if (self)
            self->run(self->onReportsToday());
    };
    in.onShow = [self] {
        if (self)
            self->run(self->loadRangeReport());
    };
    return in;
}

// Gives the section finished texts and numbers copied from the current state, so a later change
// shows only when this is called again.
PosReportsSectionInputs PosSettingsReportsScreen::reportsInputs() const
{
    QPointer<PosSettingsReportsScreen> self(const_cast<PosSettingsReportsScreen *>(this));
    const DailyReportView active = activeDailyView();
    // Filter and summary share this label, so they cannot name different periods.
    const QString period = filterPeriodLabel(active.period);
    PosReportsSectionInputs in;
    in.filter = filterInputs(m_controller->rangeLoading(), period);
    in.summaryPeriodLabel = period;
    in.salesLabel = money(active.summary.completedTotal);
    in.completedOrders = active.summary.completedOrders;
    in.debtsLabel = money(active.summary.debtTotal);
    in.debtOrders = active.summary.debtOrders;
    in.openOrders = active.summary.openOrders;
    in.openSalesLabel = money(active.summary.openTotal);
    in.hospitalityOrders = active.summary.hospitalityOrders;
    in.hospitalityLabel = money(active.summary.hospitalityValue);
    // Chosen by the same mode as the figures above, so the invoice rows belong to the period
    // shown. With nothing loaded the rows keep their default.
    const std::optional<InvoicesReportView> &invoices = m_reportsMode == ReportsMode::shift ? m_shiftInvoices : m_rangeInvoices;
    if (invoices)
        in.invoices = invoices->rows;
    in.cashDrawer = active.cashDrawer;
    // The daily and cash-drawer prints raise the saving flag while they run, so both are blocked
    // until it goes down.
    in.canPrint = !m_controller->saving();
    in.baseCurrencyName = displayBaseCurrencyName();
    in.currencySymbol = displayCurrencySymbol();
    in.loadInvoiceDetail = [self](qint64 orderId) -> QCoro::Task<ReportInvoiceDetailView> {
        // There is no detail to give without the screen. The lambda is not a coroutine itself, so
        // this is thrown at the call and not when the task is awaited.
        if (!self)
            throw std::runtime_error("the screen is closed");
        return self->loadInvoiceDetail(orderId);
    };
    in.onOpenDebts = [self] {
        if (self)
            self->run(self->selectNav(PosSettingsNav::debts));
    };
    in.onPrintDaily = [self] {
        if (self)
            self->run(self->printDailyReport());
    };
    in.onPrintCashDrawer = [self] {
        if (self)
            self->run(self->printCashDrawerReport());
    };
    return in;
}

namespace {

// The period actions of the debts, station-sales and kitchen-voids sections: the reports' own,
// then the section's load.
void reportsScreenSectionActions(PosPeriodFilterInputs &in, QPointer<PosSettingsReportsScreen> self,
                                 std::function<QCoro::Task<void>(PosSettingsReportsScreen *, std::optional<QString>,
                                                                 std::optional<QString>)>
                                     load)
{
    // These replace the callbacks that filterInputs has set, so this function must run after it.
    in.onShiftMode = [self, load] {
        if (!self)
            return;
        self->onReportsShiftMode();
        // No days are passed, in line with the shift mode just set. The section's load runs beside
        // the shift refresh and does not wait for it.
        posRunDetached(load(self, std::nullopt, std::nullopt), QStringLiteral("PosSettingsReportsScreen: "));
    };
    in.onToday = [self, load] {
        if (!self)
            return;
        // onReportsToday would load the range report too; here only the section's own report is
        // wanted.
        self->searchToday();
        // Read back from the screen, so the load asks for the same day that the filter now shows.
        const QString day = self->rangeFrom().toString(QStringLiteral("yyyy-MM-dd"));
        posRunDetached(load(self, day, day), QStringLiteral("PosSettingsReportsScreen: "));
    };
    in.onShow = [self, load] {
        if (!self)
            return;
        // Both stay empty in shift mode, so the button then loads the section without a period.
        std::optional<QString> from;
        std::optional<QString> to;
        if (self->reportsMode() == PosSettingsReportsScreen::ReportsMode::range) {
            from = self->rangeFrom().toString(QStringLiteral("yyyy-MM-dd"));
            to = self->rangeTo().toString(QStringLiteral("yyyy-MM-dd"));
        }
        posRunDetached(load(self, from, to), QStringLiteral("PosSettingsReportsScreen: "));
    };
}

} // namespace

PosDebtsSectionInputs PosSettingsReportsScreen::debtsInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<DebtSummaryReportView> view;
    if (m_debtsReport) {
        // A report that cannot be mapped leaves the view empty, and the section then looks as it
        // does before a load: zero totals and no accounts.
        try {
            view = ReportMapper::debtSummary(*m_debtsReport, formatter);
        } catch (...) {
        }
    }
    PosDebtsSectionInputs in;
    in.filter = filterInputs(m_controller->debtsLoading(), filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    // Comes after filterInputs, whose shift, today and show actions it overwrites with ones that
    // load the debts.
    reportsScreenSectionActions(in.filter, QPointer<PosSettingsReportsScreen>(const_cast<PosSettingsReportsScreen *>(this)),
                                [](PosSettingsReportsScreen *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadDebtsReport(std::move(f), std::move(t));
                                });
    // Without a view the zero still goes through the formatter, so it is written like other
    // amounts.
    in.grandTotalLabel = view ? view->grandTotalLabel(formatter) : formatter(0);
    in.ordersCount = view ? view->ordersCount : 0;
    in.accountsCount = view ? view->accounts.size() : 0;
    if (view)
        in.accounts = view->accounts;
    return in;
}

PosStationSalesSectionInputs PosSettingsReportsScreen::stationSalesInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<StationSalesReportView> view;
    if (m_stationSalesReport) {
        // On a mapping failure the view stays empty, which gives zero totals and no stations
        // below.
        try {
            view = ReportMapper::stationSales(*m_stationSalesReport, formatter);
        } catch (...) {
        }
    }
    QPointer<PosSettingsReportsScreen> self(const_cast<PosSettingsReportsScreen *>(this));
    PosStationSalesSectionInputs in;
    in.filter = filterInputs(m_controller->stationSalesLoading(),
                             filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    reportsScreenSectionActions(in.filter, self,
                                [](PosSettingsReportsScreen *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadStationSalesReport(std::move(f), std::move(t));
                                });
    in.grandRevenueLabel = view ? view->grandRevenueLabel(formatter) : formatter(0);
    in.grandQtyLabel = view ? view->grandQtyLabel() : QStringLiteral("0");
    in.stationsCount = view ? view->stations.size() : 0;
    if (view)
        in.stations = view->stations;
    // setSectionPrinting raises this same flag, so the print button is held back during a print as
    // well as during a load.
    in.canPrint = !m_controller->stationSalesLoading();
    in.onPrintReport = [self] {
        if (self)
            self->run(self->printStationSalesReport());
    };
    // The station comes in by reference, but the print takes it by value and so keeps its own copy
    // while it runs.
    in.onPrintStation = [self](const StationSalesStationView &station) {
        if (self)
            self->run(self->printSingleStationSales(station));
    };
    return in;
}

PosKitchenVoidsSectionInputs PosSettingsReportsScreen::kitchenVoidsInputs() const
{
    const ReportMoneyFormatter formatter = moneyFormatter();
    std::optional<KitchenVoidsReportView> view;
    if (m_kitchenVoidsReport) {
        // If the mapping throws, the view stays empty and the section shows no rows and a zero
        // total.
        try {
            view = ReportMapper::kitchenVoids(*m_kitchenVoidsReport, formatter);
        } catch (...) {
        }
    }
    QPointer<PosSettingsReportsScreen> self(const_cast<PosSettingsReportsScreen *>(this));
    PosKitchenVoidsSectionInputs in;
    in.filter = filterInputs(m_controller->kitchenVoidsLoading(),
                             filterPeriodLabel(view ? std::optional(view->period) : std::nullopt));
    reportsScreenSectionActions(in.filter, self,
                                [](PosSettingsReportsScreen *s, std::optional<QString> f, std::optional<QString> t) {
                                    return s->loadKitchenVoidsReport(std::move(f), std::move(t));
                                });
    in.itemsCount = view ? view->itemsCount : 0;
    in.totalLabel = view ? view->totalLabel(formatter) : formatter(0);
    if (view)
        in.rows = view->rows;
    // Like the station sales, this flag is up during a load and during a print, so either one
    // blocks a new print.
    in.canPrint = !m_controller->kitchenVoidsLoading();
    in.onPrint = [self] {
        if (self)
            self->run(self->printKitchenVoidsReport());
    };
    in.marketMode = m_marketPos;
    return in;
}

// Prints.

QCoro::Task<PosReceiptLayout> PosSettingsReportsScreen::reportReceiptLayout()
{
    // Only the local copy is used from here on, so the await needs no check of the screen.
    const auto repos = m_repos;
    const PosSettingsEntity settings = co_await repos->cachedQueries.getPosSettings();
    co_return ReceiptLayoutMapper::fromGeneralReportSettings(settings);
}

QCoro::Task<void> PosSettingsReportsScreen::printDailyReport()
{
    co_await printDrawerOrDaily(false);
}

QCoro::Task<void> PosSettingsReportsScreen::printCashDrawerReport()
{
    co_await printDrawerOrDaily(true);
}

// Reads the print payload anew instead of using the figures on screen. The flag picks which report
// the printer makes of it and which message follows.
QCoro::Task<void> PosSettingsReportsScreen::printDrawerOrDaily(bool drawer)
{
    // The running flag is common to both reports, so they cannot print at the same time.
    if (!mayReport() || m_dailyPrintRunning || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsScreen> self(this);
    const auto repos = m_repos;
    const PosReportPrinterPort printer = m_printer;
    m_dailyPrintRunning = true;
    m_controller->setSaving(true);
    try {
        // In shift mode both days are empty; in range mode they are the chosen ones. They are read
        // as the fetch starts, so later filter changes have no effect on it.
        const auto [from, to] = rangeQuery();
        const PosReportEntity payload =
            co_await repos->useCases->queries.getReportPrintPayload.execute(apiRegisterId(), from, to);
        if (!self)
            co_return;
        const PosReceiptLayout layout = co_await reportReceiptLayout();
        if (!self)
            co_return;
        // The layout is laid over the payload's own fields, so both must have arrived by this
        // point.
        const Json fields = ReceiptLayoutMapper::applyLayoutFields(ReportMapper::entityPrintFields(payload), layout);
        const bool printed = drawer ? co_await printer.printCashDrawerReport(fields) : co_await printer.printDailyReport(fields);
        if (!self)
            co_return;
        // A cancelled dialog was the user's own choice: nothing to tell, and never "sent".
        if (printed)
            snack(posL10n().t(drawer ? QStringLiteral("reports.cashDrawerPrintSent") : QStringLiteral("reports.reportPrintSent")));
    } catch (...) {
        if (!self)
            co_return;
        // Covers the payload, the layout and the printer alike; after the message the code below
        // still ends the busy state.
        failureSnack(std::current_exception());
    }
    m_dailyPrintRunning = false;
    // The saving flag is shared with the screen's own save: if that is still running when the
    // print ends, true || false keeps it up.
    m_controller->setSaving(m_saveRunning || m_dailyPrintRunning);
}

// Sets the section's print flag and works out the shared busy state from both flags: ending a
// print while a load runs leaves the section busy.
void PosSettingsReportsScreen::setSectionPrinting(PosSettingsNav nav, bool printing)
{
    const SectionSlot slot = sectionSlot(nav);
    // Debts have no print flag, so a call for them changes nothing.
    if (!slot.printRunning)
        return;
    *slot.printRunning = printing;
    (m_controller->*slot.setBusy)(*slot.loadRunning || printing);
}

// A section's print: the section busy while it runs, then the confirmation or the failure's text;
// nothing when the dialog was cancelled.
QCoro::Task<void> PosSettingsReportsScreen::runSectionPrint(PosSettingsNav nav, std::function<QCoro::Task<bool>()> print,
                                                            QString sent)
{
    QPointer<PosSettingsReportsScreen> self(this);
    setSectionPrinting(nav, true);
    try {
        // The function object lives in this coroutine's frame as a parameter, and the running task
        // reads its captures from there; it must not be destroyed before the task ends.
        const bool printed = co_await print();
        if (!self)
            co_return;
        if (printed)
            snack(sent);
    } catch (...) {
        if (!self)
            co_return;
        failureSnack(std::current_exception());
    }
    // Runs after a print, a cancel or a failure, and is skipped only when the screen is gone and
    // its flags with it.
    setSectionPrinting(nav, false);
}

QCoro::Task<void> PosSettingsReportsScreen::printStationSalesReport()
{
    if (!mayReport() || m_stationSalesPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_printer;
    // The report is copied before the first await, so a load that finishes during the print cannot
    // swap the figures.
    const std::optional<PosReportEntity> report = m_stationSalesReport;
    std::optional<StationSalesReportView> view;
    try {
        if (report)
            view = ReportMapper::stationSales(*report, moneyFormatter());
    } catch (...) {
        // Told at once and without a busy state, because runSectionPrint has not been called yet.
        failureSnack(std::current_exception());
        co_return;
    }
    // Nothing loaded and nothing sold lead to the same message; beyond it the report is known to
    // be set, as the print lambda requires.
    if (!view || view->stations.isEmpty()) {
        snack(posL10n().t(QStringLiteral("reports.noSalesToPrint")));
        co_return;
    }
    // A symbol that came with the report is preferred to the screen's own, so the amounts keep the
    // currency they were reported in.
    const QString symbol = view->currencySymbol.isEmpty() ? displayCurrencySymbol() : view->currencySymbol;
    const QString restaurant = view->restaurantName;
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    std::function<QCoro::Task<bool>()> print = [self = QPointer<PosSettingsReportsScreen>(this), printer, report, symbol,
                                                restaurant]() -> QCoro::Task<bool> {
        // The screen may be gone when this starts; false makes runSectionPrint treat it like a
        // cancelled dialog.
        if (!self)
            co_return false;
        const PosReceiptLayout layout = co_await self->reportReceiptLayout();
        co_return co_await printer.printStationSalesReport(symbol, layout, ReportMapper::entityPrintFields(*report), restaurant);
    };
    const QString sent = posL10n().t(QStringLiteral("reports.reportPrintSent"));
    co_await runSectionPrint(PosSettingsNav::stationSales, std::move(print), sent);
}

// Shares its running flag and busy state with the full station-sales print, so only one of the two
// runs at a time.
QCoro::Task<void> PosSettingsReportsScreen::printSingleStationSales(StationSalesStationView station)
{
    if (!mayReport() || m_stationSalesPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_printer;
    const std::optional<PosReportEntity> report = m_stationSalesReport;
    std::optional<Json> part;
    std::optional<StationSalesReportView> view;
    try {
        if (report) {
            // The station is picked out of the report by its key; its label is used only in the
            // confirmation.
            part = ReportMapper::singleStationPrintPayload(*report, station.station);
            view = ReportMapper::stationSales(*report, moneyFormatter());
        }
    } catch (...) {
        failureSnack(std::current_exception());
        co_return;
    }
    // Only a missing report gets here, since a failed mapping has already returned.
    if (!part || !view) {
        snack(posL10n().t(QStringLiteral("reports.loadSalesFirst")));
        co_return;
    }
    // The loaded report's period is labelled, not the filter's, so days changed without a reload
    // do not reach the paper.
    const QString period = filterPeriodLabel(view->period);
    const QString symbol = view->currencySymbol.isEmpty() ? displayCurrencySymbol() : view->currencySymbol;
    const QString restaurant = view->restaurantName;
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    const PosL10nParams label{{QStringLiteral("label"), station.label}};
    const QString sent = posL10n().t(QStringLiteral("reports.stationPrintSent"), label);
    std::function<QCoro::Task<bool>()> print = [self = QPointer<PosSettingsReportsScreen>(this), printer, part, period,
                                                symbol, restaurant]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const PosReceiptLayout layout = co_await self->reportReceiptLayout();
        co_return co_await printer.printSingleStationSales(symbol, layout, period, restaurant, *part);
    };
    co_await runSectionPrint(PosSettingsNav::stationSales, std::move(print), sent);
}

// Works only on the copied report and the texts made beforehand; no receipt layout is read, so the
// lambda captures no pointer to the screen.
QCoro::Task<void> PosSettingsReportsScreen::printKitchenVoidsReport()
{
    if (!mayReport() || m_kitchenVoidsPrintRunning || refusedForRegister(false))
        co_return;
    const PosReportPrinterPort printer = m_printer;
    const std::optional<PosReportEntity> report = m_kitchenVoidsReport;
    std::optional<KitchenVoidsReportView> view;
    try {
        if (report)
            view = ReportMapper::kitchenVoids(*report, moneyFormatter());
    } catch (...) {
        failureSnack(std::current_exception());
        co_return;
    }
    // A report without rows is not sent to the printer and is told like one that was not loaded.
    if (!view || view->rows.isEmpty()) {
        snack(posL10n().t(QStringLiteral("reports.noVoidsToPrint")));
        co_return;
    }
    const QString period = filterPeriodLabel(view->period);
    // The displayed currency symbol and the period label are handed in here, and the symbol and
    // restaurant name that are printed are taken from the result.
    const ReportPrintContextView context = ReportMapper::printContext(*report, displayCurrencySymbol(), period);
    // Named before the co_await: GCC 12 destroys temporaries of an awaited call twice.
    std::function<QCoro::Task<bool>()> print = [printer, report, context, period]() -> QCoro::Task<bool> {
        co_return co_await printer.printKitchenVoidsReport(context.currencySymbol, period, ReportMapper::entityPrintFields(*report),
                                                           context.restaurantName);
    };
    const QString sent = posL10n().t(QStringLiteral("reports.voidsPrintSent"));
    co_await runSectionPrint(PosSettingsNav::kitchenVoids, std::move(print), sent);
}
