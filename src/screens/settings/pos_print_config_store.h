#pragma once

#include "domain/view_models/print_config_document_view.h"
#include "widgets/pos_editable_text.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PosRepositories;

// One print station being edited. Its key is fixed once the row exists; the label and printer
// texts belong to the row and go with it.
struct PrintStationRow
{
    QString key;
    std::unique_ptr<PosEditableText> label = std::make_unique<PosEditableText>();
    std::unique_ptr<PosEditableText> printer = std::make_unique<PosEditableText>();
    double fontSize = 13;
    double marginTop = 8;
    double marginBottom = 8;
    double marginLeft = 8;
    double marginRight = 8;
    double lineSpacing = 4;

    static std::shared_ptr<PrintStationRow> fromView(const PrinterStationView &view);
    PrinterStationEditState toEditState() const;
};

// One menu section: its station (never empty) and its printer override.
struct CategoryPrintRow
{
    qint64 id = 0;
    QString name;
    QString printStation;
    std::unique_ptr<PosEditableText> printer = std::make_unique<PosEditableText>();

    PrinterCategoryEditState toEditState() const;
    int itemCount(const QList<std::shared_ptr<struct ItemPrintRow>> &items) const;
};

// One menu item: its own station (none: its section's) and its printer override.
struct ItemPrintRow
{
    qint64 id = 0;
    qint64 categoryId = 0;
    QString name;
    std::optional<QString> printStation;
    std::unique_ptr<PosEditableText> printer = std::make_unique<PosEditableText>();

    // Routed on its own: a station of its own or a printer of its own.
    bool isCustomised() const;
    PrinterItemEditState toEditState() const;
};

// The print configuration being edited: stations, the routing of sections and items, and the
// general report layout. Loaded and saved as one document; the rows are edited in place. A
// terminal that works with registers keeps the cashier station's printer on the device.
class PosPrintConfigStore
{
public:
    using StationRows = QList<std::shared_ptr<PrintStationRow>>;
    using CategoryRows = QList<std::shared_ptr<CategoryPrintRow>>;
    using ItemRows = QList<std::shared_ptr<ItemPrintRow>>;

    static inline const QString cashierKey = QStringLiteral("cashier");
    static inline const QString fallbackStation = QStringLiteral("kitchen");

    struct Options
    {
        // Milliseconds since the epoch, for the key of a station named without Latin letters.
        std::function<qint64()> nowMs;
    };

    explicit PosPrintConfigStore(std::shared_ptr<const PosRepositories> repositories, Options options = {});
    ~PosPrintConfigStore();

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    // The last failed load; a failed save is only answered, so the editors stay with the input.
    const std::optional<QString> &error() const { return m_error; }
    const StationRows &stations() const { return m_stations; }
    const CategoryRows &categories() const { return m_categories; }
    const ItemRows &items() const { return m_items; }
    const GeneralReportLayoutView &generalReportLayout() const { return m_generalReportLayout; }
    void setGeneralReportLayout(const GeneralReportLayoutView &layout) { m_generalReportLayout = layout; }
    // Counts loads that replaced the rows: a page holding rows draws again when it changes.
    int generation() const { return m_generation; }

    QCoro::Task<void> load(bool useLocalCashierPrinter, bool force = false);
    // None on success, else the failure's text.
    QCoro::Task<std::optional<QString>> save(bool useLocalCashierPrinter);
    // Replaces every row with the document's (what a load does with the server's answer).
    void applyDocument(const PrintConfigDocumentView &document);
    // Shows this terminal's own receipt printer on the "cashier" station.
    QCoro::Task<void> overlayLocalCashierPrinter();

    void removeStation(const std::shared_ptr<PrintStationRow> &row);
    // A new station from a typed name and printer, appended at the end.
    std::shared_ptr<PrintStationRow> addStation(const QString &name, const QString &printer);
    // The key a new station of that name gets among the present ones.
    QString newStationKey(const QString &name) const;
    static QString keyFromName(const QString &name);

    std::shared_ptr<CategoryPrintRow> categoryById(qint64 id) const;
    std::shared_ptr<PrintStationRow> stationByKey(const QString &key) const;
    QString stationLabel(const QString &key) const;
    std::optional<QString> printerForStation(const QString &key) const;
    QString effectiveCategoryPrinter(const CategoryPrintRow &category) const;
    ItemRows itemsForCategory(qint64 categoryId, const QString &query) const;

    void dispose();

private:
    const std::shared_ptr<const PosRepositories> m_repos;
    const std::function<qint64()> m_nowMs;
    bool m_loading = false;
    bool m_saving = false;
    std::optional<QString> m_error;
    StationRows m_stations;
    CategoryRows m_categories;
    ItemRows m_items;
    GeneralReportLayoutView m_generalReportLayout;
    int m_generation = 0;
    // A load or save still running after the store is gone changes nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
