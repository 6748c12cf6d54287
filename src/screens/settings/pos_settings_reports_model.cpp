// The report pages' shared state: the register list, the shift, range and section loads, the
// period and register actions, and the money and period labels.
#include "screens/settings/pos_settings_reports_model.h"

#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/pos_report_format.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_settings_reports_controller.h"
#include "services/pos_api.h"
#include "util/pos_currency_display.h"
#include "widgets/pos_snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace {

// Keeps the report state and runs the requests that fill it. The shift, range and section loads
// first check the right and the register, raise a generation counter, await the answer and store
// it only if the model still exists and no newer load of that kind has started. Shift and range
// figures are kept as mapped views, while debts, station sales and kitchen voids are kept as raw
// answers that passed a trial mapping in takeSectionAnswer. Period and register actions change the
// filter and notify, and some go on to a load. After a co_await the QPointer has to be tested
// before a member is touched.
const QString reportsScreenRight = QStringLiteral("pos.reports");

QString reportsScreenDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// A task that never fails: its answer, or the failure it ended with. Made at once, so that several
// run side by side until each is awaited.
template<typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> reportsScreenSettle(QCoro::Task<T> task)
{
    try {
        co_return std::make_pair(std::optional<T>(co_await std::move(task)), std::exception_ptr());
    } catch (...) {
        // The exception is kept as a value, so that one failed request does not end the caller
        // while it still has others to await.
        co_return std::make_pair(std::optional<T>(), std::current_exception());
    }
}

} // namespace

// m_ctx is declared before m_controller and so is set first; the controller has to be read from
// it, as the parameter has been moved from by then.
PosSettingsReportsModel::PosSettingsReportsModel(PosSettingsPageContext context, QObject *parent)
    : QObject(parent)
    , m_ctx(std::move(context))
    , m_controller(m_ctx.controller)
{
    // The first range runs from the first of the month to today: opened on the 18th, it covers the
    // 1st to the 18th.
    const QDate today = m_ctx.today();
    m_rangeTo = today;
    m_rangeFrom = QDate(today.year(), today.month(), 1);
}

void PosSettingsReportsModel::takeSettings(const QString &shiftStart, const QString &shiftEnd, const QString &baseCurrency,
                                           const QString &currencySymbol, const QString &baseCurrencyName,
                                           const std::optional<DailyReportView> &daily)
{
    m_shiftStart = shiftStart;
    m_shiftEnd = shiftEnd;
    m_baseCurrency = baseCurrency;
    m_currencySymbol = currencySymbol;
    m_baseCurrencyName = baseCurrencyName;
    // Settings that bring no daily report leave the last one standing instead of clearing it.
    if (daily)
        m_dailyView = daily;
}

// True only while there is nothing to show. A reload over an earlier answer gives false, so the
// old figures can stay up until the new ones come.
bool PosSettingsReportsModel::sectionEmptyWhileLoading(PosSettingsNav nav) const
{
    switch (nav) {
    case PosSettingsNav::debts:
        return m_controller->debtsLoading() && !m_debtsReport;
    case PosSettingsNav::stationSales:
        return m_controller->stationSalesLoading() && !m_stationSalesReport;
    case PosSettingsNav::kitchenVoids:
        return m_controller->kitchenVoidsLoading() && !m_kitchenVoidsReport;
    default:
        return false;
    }
}

QCoro::Task<void> PosSettingsReportsModel::loadSection(PosSettingsNav nav)
{
    const auto [from, to] = rangeQuery();
    co_await loadSection(nav, from, to);
}

// Rights and the register rule.

bool PosSettingsReportsModel::mayReport() const
{
    return m_ctx.perms.hasExplicit(reportsScreenRight);
}

// The exact opposite of allowAllRegisters: whoever is locked may not ask for all registers, and
// the other way round. A change to one rule has to be made in both.
bool PosSettingsReportsModel::registerFilterLocked() const
{
    return marketPos() && !m_ctx.perms.isOwner();
}

bool PosSettingsReportsModel::allowAllRegisters() const
{
    return m_ctx.perms.isOwner() || !marketPos();
}

// An empty list hides the filter from the owner too. A market cashier gets it, though locked, only
// when the terminal has a register bound.
bool PosSettingsReportsModel::showRegisterFilter() const
{
    return !m_registers.isEmpty() && (m_ctx.perms.isOwner() || !marketPos() || m_boundRegisterId.has_value());
}

std::optional<qint64> PosSettingsReportsModel::apiRegisterId() const
{
    // A shop's cashier reports on the terminal's own register, whatever the register list says: an
    // empty list would otherwise give every register's figures.
    if (registerFilterLocked())
        return m_boundRegisterId;
    // Without a list an earlier pick is not sent either: the request goes out with no register.
    if (m_registers.isEmpty())
        return std::nullopt;
    return m_reportRegisterId;
}

// Without the terminal's register a shop's cashier gets no report and no print.
bool PosSettingsReportsModel::refusedForRegister(bool silent)
{
    // Loads have to ask this before they use apiRegisterId, which gives the same empty answer for
    // a locked cashier without a register as for all registers.
    if (!registerFilterLocked() || m_boundRegisterId)
        return false;
    // Silent drops only the message; the refusal stands. The message also needs a host widget that
    // is on screen.
    if (!silent && m_ctx.host && m_ctx.host->isVisible())
        PosSnackBar::showFailure(m_ctx.host, posL10n().t(QStringLiteral("reports.registerRequired")));
    return true;
}

std::pair<std::optional<QString>, std::optional<QString>> PosSettingsReportsModel::rangeQuery() const
{
    // Two empty optionals mean a request without dates, which is how the shift is asked for.
    if (m_reportsMode != ReportsMode::range)
        return {std::nullopt, std::nullopt};
    return {reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo)};
}

// Labels.

QString PosSettingsReportsModel::displayCurrencySymbol() const
{
    return PosCurrencyDisplay::localizeSymbol(m_currencySymbol, m_baseCurrency);
}

QString PosSettingsReportsModel::displayBaseCurrencyName() const
{
    return PosCurrencyDisplay::localizeName(m_baseCurrencyName, m_baseCurrency);
}

ReportMoneyFormatter PosSettingsReportsModel::moneyFormatter() const
{
    // Made anew at each call, so that a currency taken over by takeSettings shows in the next
    // label.
    return ReportMapper::moneyFormatter(m_currencySymbol, m_baseCurrency);
}

QString PosSettingsReportsModel::money(std::optional<double> amount) const
{
    return moneyFormatter()(amount);
}

QString PosSettingsReportsModel::filterPeriodLabel(const std::optional<ReportPeriodView> &period) const
{
    // The period passed in comes first, then that of the report the current mode shows. With
    // neither, an empty period goes to the formatter, next to the shift times and the filter's
    // days.
    std::optional<ReportPeriodView> source = period;
    if (!source) {
        if (m_reportsMode == ReportsMode::shift && m_dailyView)
            source = m_dailyView->period;
        else if (m_reportsMode == ReportsMode::range && m_rangeView)
            source = m_rangeView->period;
    }
    const PosL10n &l10n = posL10n();
    return ReportMapper::formatFilterPeriodLabel(m_reportsMode == ReportsMode::shift, PosReportFormat::labels(&l10n),
                                                 source.value_or(ReportPeriodView()), m_shiftEnd, m_shiftStart,
                                                 m_rangeFrom.startOfDay(), m_rangeTo.startOfDay());
}

DailyReportView PosSettingsReportsModel::activeDailyView() const
{
    if (m_reportsMode == ReportsMode::shift)
        return m_dailyView.value_or(DailyReportView());
    // The range's summary, period and drawer are put into the daily shape, so that callers read
    // one type in both modes. The shift times of this view stay unset, and before the first range
    // the whole view is a default one.
    DailyReportView view;
    if (m_rangeView) {
        view.summary = m_rangeView->summary;
        view.period = m_rangeView->period;
        view.cashDrawer = m_rangeView->cashDrawer;
    }
    return view;
}

// The register list.

QCoro::Task<void> PosSettingsReportsModel::syncRegisters()
{
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    // Two syncs may overlap. The number is compared after each await, so that an older one cannot
    // put its binding or list over the newer one's.
    const quint64 generation = ++m_registersGeneration;
    try {
        const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
        if (!self)
            co_return;
        if (generation != m_registersGeneration)
            co_return;
        // Stored before the registers are requested, so the binding counts even when that request
        // fails and the old list stays.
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
        // A locked user is put on the terminal's register. For others a pick that is no longer
        // listed is dropped: with 7 picked and only 3 and 5 in the new list, the choice goes back
        // to none, that is all registers.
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
        // A failed sync gives no message. The pages are still notified below, since the binding
        // may have changed before the failure.
        if (!self)
            co_return;
    }
    notifyReports();
}

// Loads.

QCoro::Task<void> PosSettingsReportsModel::refreshShiftReports(bool silent)
{
    if (!mayReport() || refusedForRegister(silent))
        co_return;
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    const quint64 generation = ++m_shiftGeneration;
    // Read once, so that all four requests ask for the same register even if the choice changes
    // while they run.
    const std::optional<qint64> registerId = apiRegisterId();
    const PosQueryUseCases &queries = repos->useCases->queries;
    // All four are started before the first is awaited; awaiting each in turn where it is made
    // would run them one after the other.
    auto daily = reportsScreenSettle(queries.getDailyReport.execute(registerId));
    auto invoices = reportsScreenSettle(queries.getInvoicesReport.execute(registerId));
    auto debts = reportsScreenSettle(queries.getDebtsReport.execute(registerId));
    auto voids = reportsScreenSettle(queries.getKitchenVoidsReport.execute(registerId));
    const auto dailyAnswer = co_await std::move(daily);
    const auto invoicesAnswer = co_await std::move(invoices);
    const auto debtsAnswer = co_await std::move(debts);
    const auto voidsAnswer = co_await std::move(voids);
    // self has to be tested first: the generation is a member and cannot be read once the model is
    // gone.
    if (!self || generation != m_shiftGeneration)
        co_return;
    std::exception_ptr failure;
    for (const std::exception_ptr &e : {dailyAnswer.second, invoicesAnswer.second, debtsAnswer.second, voidsAnswer.second})
        if (e && !failure)
            failure = e;
    // One failed request leaves the stored shift data as it was, even where the other three were
    // answered.
    if (!failure) {
        try {
            // Both are mapped before either is stored, so that an unreadable invoice list cannot
            // leave new figures above old invoices.
            const DailyReportView view = ReportMapper::dailyReport(*dailyAnswer.first);
            const InvoicesReportView shiftInvoices = ReportMapper::invoicesReport(*invoicesAnswer.first, moneyFormatter());
            m_dailyView = view;
            if (view.posShiftStart)
                m_shiftStart = *view.posShiftStart;
            if (view.posShiftEnd)
                m_shiftEnd = *view.posShiftEnd;
            m_shiftInvoices = shiftInvoices;
            m_shiftUnreadable = false;
            // The second answer is taken even when the first does not read. Only the first failure
            // is kept for the message.
            for (const auto &[nav, answer] : {std::pair(PosSettingsNav::debts, *debtsAnswer.first),
                                              std::pair(PosSettingsNav::kitchenVoids, *voidsAnswer.first)})
                if (const std::exception_ptr unreadable = takeSectionAnswer(nav, answer); unreadable && !failure)
                    failure = unreadable;
            notifyReports();
        } catch (...) {
            // The shift's report or invoices do not read: said in place of its figures.
            failure = std::current_exception();
            m_shiftUnreadable = true;
            notifyReports();
        }
    }
    if (failure && !silent)
        failureSnack(failure);
}

QCoro::Task<void> PosSettingsReportsModel::loadRangeReport()
{
    if (!mayReport() || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    const quint64 generation = ++m_rangeGeneration;
    m_controller->setRangeLoading(true);
    try {
        const PosReportEntity answer = co_await repos->useCases->queries.getRangeReport.execute(
            reportsScreenDay(m_rangeFrom), apiRegisterId(), reportsScreenDay(m_rangeTo));
        if (!self)
            co_return;
        if (generation == m_rangeGeneration) {
            // The mode follows the answer: after Show in shift mode the shift's figures stay until
            // the range is here, and a failed request leaves the mode alone.
            m_reportsMode = ReportsMode::range;
            std::optional<RangeReportView> view;
            try {
                view = ReportMapper::rangeReport(answer);
            } catch (...) {
                m_rangeUnreadable = true;
                notifyReports();
                // Thrown on to the outer handler, which tells the user. The invoices, debts and
                // kitchen-voids loads below are skipped by this.
                throw;
            }
            m_rangeView = *view;
            m_rangeUnreadable = false;
            // The new range's figures never stand above the old range's invoices.
            m_rangeInvoicesQuery = {reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo)};
            // loadInvoicesReport tells its own failure and does not pass it on, so the debts load
            // still follows. The generation is tested again before each later step, as a newer
            // range may have started during the wait.
            co_await loadInvoicesReport(m_rangeInvoicesQuery.first, m_rangeInvoicesQuery.second, generation);
            if (!self)
                co_return;
        }
        if (generation == m_rangeGeneration) {
            co_await loadDebtsReport(reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo));
            if (!self)
                co_return;
        }
        // Kitchen voids are added only while their page is open, so other pages do not cost this
        // request.
        if (generation == m_rangeGeneration && m_ctx.nav() == PosSettingsNav::kitchenVoids) {
            co_await loadKitchenVoidsReport(reportsScreenDay(m_rangeFrom), reportsScreenDay(m_rangeTo));
            if (!self)
                co_return;
        }
    } catch (...) {
        if (!self)
            co_return;
        if (generation == m_rangeGeneration)
            failureSnack(std::current_exception());
    }
    // An overtaken load leaves the flag up, because the newer one is still responsible for it and
    // takes it down at its own end.
    if (generation == m_rangeGeneration)
        m_controller->setRangeLoading(false);
}

// Has no counter of its own but carries that of the range it belongs to, so that starting another
// range load also makes invoices still on their way void.
QCoro::Task<void> PosSettingsReportsModel::loadInvoicesReport(QString from, QString to, quint64 rangeGeneration)
{
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    // The old list and failure are cleared and the pages told before the request goes out, so that
    // the wait shows as loading and not as the last range's invoices.
    m_rangeInvoices.reset();
    m_rangeInvoicesFailure = nullptr;
    m_rangeInvoicesLoading = true;
    notifyReports();
    try {
        const PosReportEntity answer = co_await repos->useCases->queries.getInvoicesReport.execute(apiRegisterId(), from, to);
        if (!self || rangeGeneration != m_rangeGeneration)
            co_return;
        m_rangeInvoicesLoading = false;
        try {
            m_rangeInvoices = ReportMapper::invoicesReport(answer, moneyFormatter());
        } catch (...) {
            // Not another period's invoices in this one's place.
            m_rangeInvoices.reset();
            m_rangeUnreadable = true;
            notifyReports();
            throw;
        }
        notifyReports();
    } catch (...) {
        if (!self || rangeGeneration != m_rangeGeneration)
            co_return;
        m_rangeInvoicesLoading = false;
        // A list that did not come: said in its own place, with a retry, under its range's figures.
        if (!m_rangeUnreadable)
            m_rangeInvoicesFailure = std::current_exception();
        notifyReports();
        failureSnack(std::current_exception());
    }
}

QCoro::Task<void> PosSettingsReportsModel::retryRangeInvoices()
{
    // Without a range on show there are no invoices to ask for again.
    if (!mayReport() || !m_rangeView)
        co_return;
    // Asks for the days kept by the last range load, not the filter's, which may have been changed
    // since. The generation is passed as it stands, not raised: the retry is part of the range on
    // show, and a new range still overtakes it.
    co_await loadInvoicesReport(m_rangeInvoicesQuery.first, m_rangeInvoicesQuery.second, m_rangeGeneration);
}

QCoro::Task<void> PosSettingsReportsModel::loadDebtsReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::debts, std::move(from), std::move(to));
}

QCoro::Task<void> PosSettingsReportsModel::loadStationSalesReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::stationSales, std::move(from), std::move(to));
}

QCoro::Task<void> PosSettingsReportsModel::loadKitchenVoidsReport(std::optional<QString> from, std::optional<QString> to)
{
    co_await loadSection(PosSettingsNav::kitchenVoids, std::move(from), std::move(to));
}

// Gives loadSection and takeSectionAnswer one set of pointers to a section's members, so that they
// need no copy per section. Debts have no print flag, hence the null pointer, which has to be
// tested before use. A nav without a case of its own gets the debts slot, so callers have to rule
// out others beforehand.
PosSettingsReportsModel::SectionSlot PosSettingsReportsModel::sectionSlot(PosSettingsNav nav)
{
    switch (nav) {
    case PosSettingsNav::stationSales:
        return {&m_stationSalesGeneration, &m_stationSalesLoadRunning, &m_stationSalesPrintRunning,
                &m_stationSalesReport, &m_stationSalesUnreadable, &PosSettingsReportsController::setStationSalesLoading};
    case PosSettingsNav::kitchenVoids:
        return {&m_kitchenVoidsGeneration, &m_kitchenVoidsLoadRunning, &m_kitchenVoidsPrintRunning,
                &m_kitchenVoidsReport, &m_kitchenVoidsUnreadable, &PosSettingsReportsController::setKitchenVoidsLoading};
    default:
        return {&m_debtsGeneration, &m_debtsLoadRunning, nullptr, &m_debtsReport, &m_debtsUnreadable,
                &PosSettingsReportsController::setDebtsLoading};
    }
}

// A section's own report: its busy flag up, the answer stored, the flag down; of overlapping
// loads of one section only the newest stores and ends the busy state.
QCoro::Task<void> PosSettingsReportsModel::loadSection(PosSettingsNav nav, std::optional<QString> from,
                                                        std::optional<QString> to)
{
    // The reports page has to be turned away here: its figures come from the shift and range
    // loads, and sectionSlot would give it the debts members.
    if (!PosSettingsNavRules::isReportSection(nav) || nav == PosSettingsNav::reports || !mayReport()
        || refusedForRegister(false))
        co_return;
    QPointer<PosSettingsReportsModel> self(this);
    const auto repos = m_ctx.repos;
    const SectionSlot slot = sectionSlot(nav);
    // Raised before the request starts, so that a load of the same section still waiting finds
    // itself overtaken when its answer comes.
    const quint64 generation = ++*slot.generation;
    *slot.loadRunning = true;
    (m_controller->*slot.setBusy)(true);
    const std::optional<qint64> registerId = apiRegisterId();
    const PosQueryUseCases &queries = repos->useCases->queries;
    try {
        std::optional<PosReportEntity> answer;
        // The debts and kitchen-voids requests take the optional dates after the register. The
        // station-sales one takes plain strings on either side of it, so a missing date goes as a
        // default QString.
        if (nav == PosSettingsNav::debts)
            answer = co_await queries.getDebtsReport.execute(registerId, from, to);
        else if (nav == PosSettingsNav::kitchenVoids)
            answer = co_await queries.getKitchenVoidsReport.execute(registerId, from, to);
        else
            answer = co_await queries.getStationSalesReport.execute(from.value_or(QString()), registerId,
                                                                    to.value_or(QString()));
        // The slot points into this model, so none of its pointers may be followed before this
        // test.
        if (!self)
            co_return;
        if (generation == *slot.generation) {
            // An answer that does not read is stored as unreadable and the pages are told first.
            // Only then is it thrown, so that the handler below shows it like a failed request.
            const std::exception_ptr unreadable = takeSectionAnswer(nav, *answer);
            notifyReports();
            if (unreadable)
                std::rethrow_exception(unreadable);
        }
    } catch (...) {
        if (!self)
            co_return;
        if (generation == *slot.generation)
            failureSnack(std::current_exception());
    }
    // The section stays busy if its print is still running when the load ends: with printRunning
    // true the flag is set to true again. For debts the null pointer makes it false.
    if (generation == *slot.generation) {
        *slot.loadRunning = false;
        (m_controller->*slot.setBusy)(slot.printRunning && *slot.printRunning);
    }
}

std::exception_ptr PosSettingsReportsModel::takeSectionAnswer(PosSettingsNav nav, const PosReportEntity &answer)
{
    const SectionSlot slot = sectionSlot(nav);
    const ReportMoneyFormatter formatter = moneyFormatter();
    try {
        // The mapped view is thrown away; only whether the mapping throws matters here. The raw
        // answer is what is kept, and the inputs builder maps it again with the formatter of that
        // moment.
        if (nav == PosSettingsNav::debts)
            ReportMapper::debtSummary(answer, formatter);
        else if (nav == PosSettingsNav::kitchenVoids)
            ReportMapper::kitchenVoids(answer, formatter);
        else if (nav == PosSettingsNav::stationSales)
            ReportMapper::stationSales(answer, formatter);
    } catch (...) {
        // The older answer is another period's: neither shown nor printed in this one's place.
        *slot.report = std::nullopt;
        *slot.unreadable = true;
        return std::current_exception();
    }
    *slot.report = answer;
    *slot.unreadable = false;
    // An empty exception_ptr tells the caller that the answer was stored.
    return {};
}

QCoro::Task<ReportInvoiceDetailView> PosSettingsReportsModel::loadInvoiceDetail(qint64 orderId)
{
    // Copied into a local before the wait. Nothing of the model is read after it, so this load
    // needs no QPointer.
    const auto repos = m_ctx.repos;
    const JsonSnapshot receipt = co_await repos->useCases->queries.getReceipt.execute(orderId);
    co_return ReportMapper::invoiceDetailFromReceipt(receipt);
}

// Period and register actions.

void PosSettingsReportsModel::onReportsShiftMode()
{
    // The mode is set and told before the refresh starts, so the page changes over at once and
    // shows the last shift figures until new ones come.
    m_reportsMode = ReportsMode::shift;
    notifyReports();
    run(refreshShiftReports(false));
}

void PosSettingsReportsModel::onReportsRangeMode()
{
    // Only changes the view. No request goes out until the user asks for the range, and an earlier
    // range report is shown meanwhile.
    m_reportsMode = ReportsMode::range;
    notifyReports();
}

void PosSettingsReportsModel::onRangeFromChanged(const QDate &day)
{
    // The range never runs backwards: with the 5th to the 10th set, choosing the 12th as first day
    // moves the last day along and gives the 12th to the 12th. Nothing is loaded yet.
    m_rangeFrom = day;
    if (m_rangeTo < day)
        m_rangeTo = day;
    notifyReports();
}

void PosSettingsReportsModel::onRangeToChanged(const QDate &day)
{
    // The same rule from the other end: with the 5th to the 10th set, choosing the 3rd as last day
    // gives the 3rd to the 3rd.
    m_rangeTo = day;
    if (m_rangeFrom > day)
        m_rangeFrom = day;
    notifyReports();
}

void PosSettingsReportsModel::searchToday()
{
    m_reportsMode = ReportsMode::range;
    m_rangeFrom = m_ctx.today();
    // Copied from the first day instead of asking for today twice, so both ends are the same day
    // even around midnight.
    m_rangeTo = m_rangeFrom;
    notifyReports();
}

QCoro::Task<void> PosSettingsReportsModel::onReportsToday()
{
    // Has to come first, since the load reads its days from the filter.
    searchToday();
    co_await loadRangeReport();
}

QCoro::Task<void> PosSettingsReportsModel::onReportRegisterChanged(std::optional<qint64> registerId)
{
    // The lock is kept here as well as in the filter, so that a call from elsewhere cannot move a
    // market cashier to another register.
    if (registerFilterLocked())
        co_return;
    QPointer<PosSettingsReportsModel> self(this);
    // Set before the loads, which take their register from apiRegisterId when they start.
    m_reportRegisterId = registerId;
    notifyReports();
    if (m_reportsMode == ReportsMode::range)
        co_await loadRangeReport();
    else
        co_await refreshShiftReports(false);
    if (!self)
        co_return;
    // Neither load above asks for station sales, so that page gets the new register's figures only
    // here. The nav is read after the wait, so the section loaded is the one open by then.
    const std::optional<PosSettingsNav> nav = m_ctx.nav();
    if (nav == PosSettingsNav::debts || nav == PosSettingsNav::stationSales || nav == PosSettingsNav::kitchenVoids)
        co_await loadSection(*nav);
}

#include "moc_pos_settings_reports_model.cpp"
