/*
 * Holds the print setup as editable rows of stations, sections and items, and carries it between
 * the server, this terminal and the pages. load() turns a document into fresh rows; save() turns
 * the rows back into a payload, sends it and ends with a load. The rows are shared pointers, so a
 * page can keep and edit the same ones until a reload replaces them, which the generation number
 * shows. The lookups resolve labels and printers from the current text of the rows, so unsaved
 * edits count at once.
 */
#include "screens/settings/pos_print_config_store.h"

#include "core/pos_device_binding.h"
#include "data/pos_repositories.h"
#include "domain/mappers/print_config_mapper.h"
#include "util/pos_network_errors.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Copies the entries in order, because the update command takes lists and the payload holds
// arrays.
QList<Json> printStoreList(const Json &array)
{
    QList<Json> out;
    for (const Json &entry : array)
        out.append(entry);
    return out;
}

} // namespace

std::shared_ptr<PrintStationRow> PrintStationRow::fromView(const PrinterStationView &view)
{
    auto row = std::make_shared<PrintStationRow>();
    row->key = view.key;
    row->label->setText(view.label);
    // A missing printer becomes empty text, which the lookups treat as no printer.
    row->printer->setText(view.printer.value_or(QString()));
    row->fontSize = view.fontSize;
    row->marginTop = view.marginTop;
    row->marginBottom = view.marginBottom;
    row->marginLeft = view.marginLeft;
    row->marginRight = view.marginRight;
    row->lineSpacing = view.lineSpacing;
    return row;
}

PrinterStationEditState PrintStationRow::toEditState() const
{
    // The values are matched by position, so they have to follow the field order of
    // PrinterStationEditState; two swapped margins would still compile.
    return PrinterStationEditState{key,        label->text(), printer->text(), fontSize,   marginTop,
                                   marginBottom, marginLeft,  marginRight,     lineSpacing};
}

PrinterCategoryEditState CategoryPrintRow::toEditState() const
{
    return PrinterCategoryEditState{id, printStation, printer->text()};
}

int CategoryPrintRow::itemCount(const QList<std::shared_ptr<ItemPrintRow>> &items) const
{
    return int(std::count_if(items.cbegin(), items.cend(), [this](const auto &item) { return item->categoryId == id; }));
}

bool ItemPrintRow::isCustomised() const
{
    // Either a station or a printer of its own is enough. A printer of spaces alone does not
    // count.
    return printStation.has_value() || !printer->text().trimmed().isEmpty();
}

PrinterItemEditState ItemPrintRow::toEditState() const
{
    return PrinterItemEditState{id, printStation, printer->text()};
}

PosPrintConfigStore::PosPrintConfigStore(std::shared_ptr<const PosRepositories> repositories, Options options)
    : m_repos(std::move(repositories))
    , m_nowMs(options.nowMs ? options.nowMs : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

// A load or save may still be waiting when the store goes. Each holds its own copy of this flag
// and tests it after waiting, before it touches a member again.
PosPrintConfigStore::~PosPrintConfigStore()
{
    *m_alive = false;
}

// Fetches the setup and replaces the rows. A failure ends in m_error and is not thrown to the
// caller. With useLocalCashierPrinter the cashier station then gets this terminal's printer in
// place of the one in the document.
QCoro::Task<void> PosPrintConfigStore::load(bool useLocalCashierPrinter, bool force)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The coroutine's own copy keeps the repositories alive even if the store is destroyed while
    // it waits.
    const auto repos = m_repos;
    m_loading = true;
    m_error.reset();
    try {
        const JsonSnapshot snapshot = co_await repos->cachedQueries.getPrintConfig(force);
        if (!*alive)
            co_return;
        const PrintConfigDocumentView document = PrintConfigMapper::fromSnapshot(snapshot);
        applyDocument(document);
        if (useLocalCashierPrinter) {
            co_await overlayLocalCashierPrinter();
            if (!*alive)
                co_return;
        }
    } catch (...) {
        if (!*alive)
            co_return;
        m_error = PosNetworkErrors::friendlyMessage(std::current_exception());
    }
    m_loading = false;
}

void PosPrintConfigStore::applyDocument(const PrintConfigDocumentView &document)
{
    StationRows stations;
    for (const PrinterStationView &view : document.stations)
        stations.append(PrintStationRow::fromView(view));
    CategoryRows categories;
    for (const PrinterOverrideView &view : document.categories) {
        auto row = std::make_shared<CategoryPrintRow>();
        row->id = view.id;
        row->name = view.name;
        // A section always has a station, so a missing or empty one becomes the fallback. An item
        // keeps its missing station below, which means that it has none of its own.
        row->printStation = view.printStation && !view.printStation->isEmpty() ? *view.printStation : fallbackStation;
        row->printer->setText(view.posPrinter.value_or(QString()));
        categories.append(row);
    }
    ItemRows items;
    for (const PrinterOverrideView &view : document.items) {
        auto row = std::make_shared<ItemPrintRow>();
        row->id = view.id;
        // An item without a section gets 0 and is then found only under that id.
        row->categoryId = view.categoryId.value_or(0);
        row->name = view.name;
        row->printStation = view.printStation;
        row->printer->setText(view.posPrinter.value_or(QString()));
        items.append(row);
    }
    // Replaced only now, so that an answer that cannot be read keeps the rows as they were.
    m_stations = std::move(stations);
    m_categories = std::move(categories);
    m_items = std::move(items);
    m_generalReportLayout = document.generalReportLayout;
    // Tells pages that their rows are no longer the store's. Those rows stay alive while a page
    // holds them, but edits to them would not be saved.
    ++m_generation;
}

QCoro::Task<void> PosPrintConfigStore::overlayLocalCashierPrinter()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    if (!*alive)
        co_return;
    // Without a binding the cashier's printer becomes empty, even if the document named one.
    const QString own = binding ? binding->receiptPrinter.trimmed() : QString();
    if (const std::shared_ptr<PrintStationRow> cashier = stationByKey(cashierKey))
        cashier->printer->setText(own);
}

// Returns the error text, or nothing when the save was accepted. After a failure the rows stay as
// edited, so the save can be tried again.
QCoro::Task<std::optional<QString>> PosPrintConfigStore::save(bool useLocalCashierPrinter)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto repos = m_repos;
    m_saving = true;
    std::optional<QString> failure;
    try {
        QList<PrinterStationEditState> stations;
        std::optional<QString> devicePrinter;
        // All rows are copied before the first wait, so edits made while the request runs are not
        // part of it.
        for (const auto &row : std::as_const(m_stations)) {
            PrinterStationEditState state = row->toEditState();
            if (useLocalCashierPrinter && row->key == cashierKey) {
                // Kept on this terminal, never on the server.
                if (!devicePrinter)
                    devicePrinter = state.printer.trimmed();
                // Clears the copy only; the row on screen keeps its printer.
                state.printer.clear();
            }
            stations.append(state);
        }
        QList<PrinterCategoryEditState> categories;
        for (const auto &row : std::as_const(m_categories))
            categories.append(row->toEditState());
        QList<PrinterItemEditState> items;
        for (const auto &row : std::as_const(m_items))
            items.append(row->toEditState());
        const PrintConfigUpdatePayload payload =
            PrintConfigMapper::buildUpdatePayload(categories, m_generalReportLayout, items, stations);
        // Named, not temporaries of the awaited call: their lifetime stays plain.
        QList<Json> categoryList = printStoreList(payload.categories);
        QList<Json> itemList = printStoreList(payload.items);
        QList<Json> stationList = printStoreList(payload.stations);
        Json layout = payload.generalReportLayout;
        co_await repos->useCases->commands.updatePrintConfig.execute(std::move(categoryList), std::move(layout),
                                                                     std::move(itemList), std::move(stationList));
        // Without a "cashier" station there is nothing to take the terminal's printer from: it
        // stays as it is.
        if (useLocalCashierPrinter && devicePrinter)
        {
            QString printer = *devicePrinter;
            // Reached only after the server took the update, since an exception above leaves the
            // block. A refused update so leaves the terminal's printer alone.
            co_await PosDeviceBinding::saveReceiptPrinter(std::move(printer));
        }
        co_await repos->cacheInvalidation.onPrintConfigUpdated();
        co_await repos->cacheInvalidation.onSettingsUpdated();
    } catch (...) {
        failure = PosNetworkErrors::friendlyMessage(std::current_exception());
    }
    if (!*alive)
        co_return failure;
    if (failure) {
        m_saving = false;
        co_return failure;
    }
    // A reload that fails after an accepted save is the load's error, not the save's.
    co_await load(useLocalCashierPrinter, true);
    if (!*alive)
        co_return std::nullopt;
    m_saving = false;
    co_return std::nullopt;
}

// Removes the station and moves whatever pointed to it. With kitchen and bar, removing kitchen
// sends its sections to bar, while its items lose their own station. A null or unknown row changes
// nothing.
void PosPrintConfigStore::removeStation(const std::shared_ptr<PrintStationRow> &row)
{
    if (!row || !m_stations.removeOne(row))
        return;
    const QString removed = row->key;
    // Taken after the removal, so that the first station is one that remains.
    const QString next = m_stations.isEmpty() ? fallbackStation : m_stations.first()->key;
    for (const auto &category : std::as_const(m_categories))
        if (category->printStation == removed)
            category->printStation = next;
    for (const auto &item : std::as_const(m_items))
        if (item->printStation == removed)
            item->printStation.reset();
}

// Makes a key of a-z, 0-9 and single underscores. "Café Bar #2" becomes "caf_bar_2", as the
// accented letter and the space form one run; "!!!" becomes empty.
QString PosPrintConfigStore::keyFromName(const QString &name)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression runs(QStringLiteral("_+"));
    QString key = name.trimmed().toLower();
    key.replace(others, QStringLiteral("_"));
    key.replace(runs, QStringLiteral("_"));
    // Runs are already down to one underscore, so removing one at each end is enough.
    if (key.startsWith(QLatin1Char('_')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char('_')))
        key.chop(1);
    return key;
}

// Gives a key that no station has yet. With only kitchen and bar present, a second "Bar" finds
// "bar" taken, starts at 2 and gets "bar_2".
QString PosPrintConfigStore::newStationKey(const QString &name) const
{
    QString key = keyFromName(name);
    if (key.isEmpty())
        key = QStringLiteral("station_") + QString::number(m_nowMs());
    if (!stationByKey(key))
        return key;
    // Counted up from the number of stations until the key is free: one try could repeat a key
    // (bar among kitchen, bar and bar_3).
    for (qsizetype suffix = m_stations.size();; ++suffix) {
        const QString candidate = key + QLatin1Char('_') + QString::number(suffix);
        if (!stationByKey(candidate))
            return candidate;
    }
}

std::shared_ptr<PrintStationRow> PosPrintConfigStore::addStation(const QString &name, const QString &printer)
{
    auto row = std::make_shared<PrintStationRow>();
    // Made before the row is appended, so the row neither clashes with itself nor counts in the
    // suffix.
    row->key = newStationKey(name);
    row->label->setText(name.trimmed());
    row->printer->setText(printer.trimmed());
    m_stations.append(row);
    return row;
}

std::shared_ptr<CategoryPrintRow> PosPrintConfigStore::categoryById(qint64 id) const
{
    for (const auto &row : m_categories)
        if (row->id == id)
            return row;
    return nullptr;
}

std::shared_ptr<PrintStationRow> PosPrintConfigStore::stationByKey(const QString &key) const
{
    for (const auto &row : m_stations)
        if (row->key == key)
            return row;
    return nullptr;
}

// Falls back to the key for an unknown station and for a label of spaces alone, so the result is
// blank only if the key is.
QString PosPrintConfigStore::stationLabel(const QString &key) const
{
    if (const auto row = stationByKey(key)) {
        const QString label = row->label->text().trimmed();
        if (!label.isEmpty())
            return label;
    }
    return key;
}

// An unknown station and one with a blank printer both give nothing.
std::optional<QString> PosPrintConfigStore::printerForStation(const QString &key) const
{
    if (const auto row = stationByKey(key)) {
        const QString printer = row->printer->text().trimmed();
        if (!printer.isEmpty())
            return printer;
    }
    return std::nullopt;
}

// An empty result means that neither the section nor its station has a printer.
QString PosPrintConfigStore::effectiveCategoryPrinter(const CategoryPrintRow &category) const
{
    const QString own = category.printer->text().trimmed();
    if (!own.isEmpty())
        return own;
    return printerForStation(category.printStation).value_or(QString());
}

// Keeps the store's order and returns the shared rows, not copies. The query ignores case and
// outer spaces, so " Tea " finds "Green tea"; a blank one returns the whole section.
PosPrintConfigStore::ItemRows PosPrintConfigStore::itemsForCategory(qint64 categoryId, const QString &query) const
{
    const QString needle = query.trimmed().toLower();
    ItemRows out;
    for (const auto &row : m_items)
        if (row->categoryId == categoryId && (needle.isEmpty() || row->name.toLower().contains(needle)))
            out.append(row);
    return out;
}

// Lets go of the store's references only; a row that a page still holds lives on until the page
// drops it.
void PosPrintConfigStore::dispose()
{
    m_stations.clear();
    m_categories.clear();
    m_items.clear();
}
