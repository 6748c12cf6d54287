// The tables overview against bare Qt, under the application theme, over a plan on one floor
// (1366 x 768): the screen opened over a warm cache until its canvas has painted (200 tables),
// against the same page in plain widgets and painting (the header with its title, user, shift
// summary, sign-out, language and action buttons, the painted stats row, the floor strip and tap
// hint under it, a widget painting a grid of the same cards), which reads the plan from the same
// cache once shown and paints the cards from it; and one committed table patch until its card is
// repainted, on plans of 50, 200 and 800 tables, against recolouring one card of a bare widget
// until it is repainted. Targets: opening at most 2 times the bare page; a patch at most 4 ms (a
// quarter frame at 60 Hz), the same on every plan's size.
#include "bench_screen_env.h"
#include "bench_support.h"
#include "bench_ui_support.h"
#include "data/cache/pos_floor_plan_live_sync.h"
#include "data/pos_repositories.h"
#include "data/cache/pos_global_cache.h"
#include "domain/mappers/floor_plan_mapper.h"
#include "domain/value_objects/floor_plan_table_patch.h"
#include "l10n/pos_locale_controller.h"
#include "offline_bench_rig.h"
#include "platform/pos_preferences.h"
#include "platform/pos_secure_store.h"
#include "screens/tables/floor_overview_controller.h"
#include "screens/tables/floor_plan_canvas.h"
#include "screens/tables/tables_overview_screen.h"
#include "services/pos_api.h"
#include "standin/restaurant.h"
#include "standin/restaurant_routes.h"
#include "theme/pos_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Shared by the benchmarks through g_tablesBench. The column is the window's layout, which the
// measured pages join and leave; planTables is the size of the plan last seeded, 0 before the
// first one.
struct BenchTablesRig
{
    OfflineBenchRig offline;
    standin::Restaurant restaurant;
    std::shared_ptr<const PosRepositories> bundle;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
    int planTables = 0;
};

BenchTablesRig *g_tablesBench = nullptr;

// The stand-in's plan and the warm cache hold that many tables on one floor.
void benchTablesSeed(int tables)
{
    BenchTablesRig &rig = *g_tablesBench;
    // The library may call a benchmark function several times for one result, so a plan of the
    // right size is kept. Going from 200 tables to 50 seeds and fetches again.
    if (rig.planTables == tables)
        return;
    rig.restaurant.seedLargeFloorPlan(tables, 1);
    // Blocks, with events running, until the plan has been fetched, so callers can go on to build
    // their page. The size is noted only after that.
    QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan(true));
    rig.planTables = tables;
}

// Builds new inputs on each call, but the repositories are shared, so each screen reads the same
// warm cache. The bare page takes its title, restaurant and user name from here too.
TablesOverviewScreen::Inputs benchTablesInputs()
{
    TablesOverviewScreen::Inputs in;
    in.repositories = g_tablesBench->bundle;
    in.restaurantName = QStringLiteral("Bench");
    in.permissions = PosPermissions({}, PosPermissions::ownerRole, QStringLiteral("Bench"));
    return in;
}

// The same cards as plain painting: one rounded rectangle per table in rows of twenty, each with
// its label and amount, drawn straight on every paint; nothing until the tables are given.
class BenchBareGrid : public QWidget
{
public:
    // Turns true on the first paint that has labels and stays true until someone clears it, as the
    // recolour benchmark does before each change.
    bool painted = false;
    // The colour of card 0 alone, the one card that the recolour benchmark changes.
    QColor first = QColor(0xE9, 0x25, 0x2E);
    QStringList labels;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRegion(event->region());
        const QFont label = benchFont(font(), 22, QFont::Black);
        const QFont amount = benchFont(font(), 13, QFont::Bold);
        for (int i = 0; i < labels.size(); ++i) {
            // Cards are 96 px wide on a 120 px pitch, which leaves 24 px between them. Table 45
            // falls in column 5 of row 2, at x = 24 + 5 * 120 = 624 and y = 24 + 2 * 120 = 264.
            const QRectF r(24 + (i % 20) * 120, 24 + (i / 20) * 120, 96, 96);
            // Cards outside the damaged rectangle cost only this test. An update of one card
            // therefore draws one card, however many labels there are.
            if (!event->region().boundingRect().intersects(r.toAlignedRect()))
                continue;
            p.setPen(QPen(QColor(255, 255, 255, 89), 1.5));
            // Beyond card 0, each third card is red and the rest green: 3, 6 and 9 are red, 1, 2,
            // 4 and 5 green.
            p.setBrush(i == 0 ? first : (i % 3 == 0 ? QColor(0xE9, 0x25, 0x2E) : QColor(0x22, 0xA5, 0x5B)));
            p.drawRoundedRect(r, 10, 10);
            p.setPen(Qt::white);
            p.setFont(label);
            // The two texts share the card by shifting their centres: the label is centred in the
            // upper 76 px, 38 px down, and the amount in the lower 56 px, 68 px down.
            p.drawText(r.adjusted(0, 0, 0, -20), Qt::AlignCenter, labels.at(i));
            p.setFont(amount);
            p.drawText(r.adjusted(0, 40, 0, 0), Qt::AlignCenter, QStringLiteral("12,375"));
        }
        // A paint before the plan has been read draws no cards and does not count, so a wait on
        // this flag ends only with cards on screen.
        painted = painted || !labels.isEmpty();
    }
};

// The page's words, looked up once for the bare twin.
struct BenchTablesTexts
{
    QString title, restaurant, user, logout, tapHint;
    QStringList captions;
};

BenchTablesTexts benchTablesTexts()
{
    const PosL10n &l10n = posL10n();
    const TablesOverviewScreen::Inputs in = benchTablesInputs();
    BenchTablesTexts t;
    t.title = l10n.t(in.titleKey);
    t.restaurant = in.restaurantName;
    t.user = in.permissions.displayName();
    t.logout = l10n.t(QStringLiteral("common.logout"));
    t.tapHint = l10n.t(QStringLiteral("tables.legendTap"));
    // The order is what BenchStatsRow expects: captions 0 to 2 go with the three pills and their
    // counts, 3 and 4 with the legend's dots.
    for (const char *key : {"tables.statFree", "tables.statBusy", "tables.statTotal", "tables.legendFree", "tables.legendBusy"})
        t.captions << l10n.t(QString::fromLatin1(key));
    return t;
}

// The header's ground: white, the accent stripe along the top, a line along the bottom.
class BenchHeaderGround : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), posRoleColor(PosColorRole::surface));
        p.fillRect(QRect(0, 0, width(), 4), posRoleColor(PosColorRole::accent));
        p.fillRect(QRect(0, height() - 1, width(), 1), posRoleColor(PosColorRole::line));
    }
};

// The free, busy and total counts as three painted pills (dot, number, caption) centred over a
// legend of two dots; the counts come with the plan.
class BenchStatsRow : public QWidget
{
public:
    BenchStatsRow(const QStringList &captions, QWidget *parent)
        : QWidget(parent)
        , m_captions(captions)
    {
        // Holds the pills, from 6 to 40 px, and the legend's text, from 46 to 66 px. The positions
        // in the painting are fixed, so they and this height change together.
        setFixedHeight(70);
    }
    // Free, busy and total, in the order of the captions. They are written from outside, and the
    // writer must call update() for them to show.
    int counts[3] = {0, 0, 0};

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont number = benchFont(font(), PosTextSize::heading, QFont::Black);
        const QFont caption = benchFont(font(), PosTextSize::body, QFont::DemiBold);
        const QColor dots[3] = {QColor(0x16, 0xA3, 0x4A), posRoleColor(PosColorRole::accent), QColor(0x9C, 0xA3, 0xAF)};
        double widths[3];
        // The widths are measured first because the row is centred as a whole. The 16 is the two
        // gaps of 8 between three pills: widths adding up to 300 make 316, which starts at x = 342
        // in a row 1000 px wide.
        double total = 16;
        for (int i = 0; i < 3; ++i) {
            // The 46 is the space around the two texts: the number starts 28 px in, after the dot,
            // the caption ends 12 px before the edge, and 6 px are left between them.
            widths[i] = 46 + QFontMetricsF(number).horizontalAdvance(QString::number(counts[i]))
                        + QFontMetricsF(caption).horizontalAdvance(m_captions.at(i));
            total += widths[i];
        }
        double x = (width() - total) / 2;
        for (int i = 0; i < 3; ++i) {
            const QRectF pill(x, 6, widths[i], 34);
            p.setPen(QPen(posRoleColor(PosColorRole::line), 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(pill, 17, 17);
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i]);
            p.drawEllipse(QRectF(x + 12, pill.center().y() - 5, 10, 10));
            p.setPen(posRoleColor(PosColorRole::text));
            p.setFont(number);
            p.drawText(pill.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(counts[i]));
            p.setPen(posRoleColor(PosColorRole::mutedText));
            p.setFont(caption);
            p.drawText(pill.adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, m_captions.at(i));
            x += widths[i] + 8;
        }
        const QFont legend = benchFont(font(), PosTextSize::caption, QFont::Normal);
        p.setFont(legend);
        const QFontMetricsF fm(legend);
        // Each legend entry is an 8 px dot, a 6 px gap and its caption; 16 px separate the two
        // entries. They reuse the free and busy colours of the pills.
        const double w0 = 14 + fm.horizontalAdvance(m_captions.at(3));
        const double w1 = 14 + fm.horizontalAdvance(m_captions.at(4));
        x = (width() - (w0 + 16 + w1)) / 2;
        for (int i = 0; i < 2; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i]);
            p.drawEllipse(QRectF(x, 52, 8, 8));
            p.setPen(posRoleColor(PosColorRole::mutedText));
            p.drawText(QRectF(x + 14, 46, (i == 0 ? w0 : w1) - 14, 20), Qt::AlignCenter, m_captions.at(3 + i));
            x += (i == 0 ? w0 : w1) + 16;
        }
    }

private:
    QStringList m_captions;
};

// The floors as painted tabs, the current one filled with the accent colour.
class BenchFloorStrip : public QWidget
{
public:
    explicit BenchFloorStrip(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(PosTap::minimum + 8);
    }
    // The first name is painted as the current floor. While the list is empty the strip paints
    // nothing but keeps its height, so the page does not move when the plan arrives.
    QStringList floors;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = benchFont(font(), PosTextSize::regular, QFont::Bold);
        p.setFont(f);
        const QFontMetricsF fm(f);
        double content = 0;
        for (const QString &name : floors)
            content += std::max(64.0, fm.horizontalAdvance(name) + 32) + PosSpace::snug;
        // The sum counts a gap after each tab, including the last, and this adds that one back.
        // Two 64 px tabs with a gap g sum to 128 + 2g, but are centred as 128 + g.
        double x = (width() - content + PosSpace::snug) / 2;
        for (int i = 0; i < floors.size(); ++i) {
            // The width must follow the same formula as the measuring loop above, or the tabs
            // would no longer be centred.
            const QRectF tab(x, 4, std::max(64.0, fm.horizontalAdvance(floors.at(i)) + 32), PosTap::minimum);
            if (i == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(posRoleColor(PosColorRole::accent));
                p.drawRoundedRect(tab, PosRadius::card, PosRadius::card);
            }
            p.setPen(i == 0 ? Qt::white : posRoleColor(PosColorRole::mutedText));
            p.drawText(tab, Qt::AlignCenter, floors.at(i));
            x += tab.width() + PosSpace::snug;
        }
    }
};

// The glyph is made at the size the button shows it, while the button itself keeps at least the
// minimum tap size around it.
QToolButton *benchToolButton(const QString &glyph, const QColor &colour, int size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    setPosRole(button, PosRoles::iconButton);
    button->setIcon(benchGlyphIcon(glyph, colour, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setMinimumSize(PosTap::minimum, PosTap::minimum);
    return button;
}

// The overview page in plain Qt: the header (title and restaurant, the user's chip, the shift
// summary, sign-out and language buttons, the page's action buttons, the stats row, the floor
// strip and the tap hint) over the card grid. The plan is read from the cache once the page is
// shown; the cards, counts and floor names come from it.
class BenchTablesPage : public QWidget
{
public:
    BenchTablesPage(const BenchTablesTexts &t, std::shared_ptr<const PosRepositories> repositories, QWidget *parent)
        : QWidget(parent)
        , m_repositories(std::move(repositories))
    {
        // The page is built in full here, with empty counts, floors and cards; showing it starts
        // the read that fills them. The buttons are connected to nothing: they stand for the cost
        // of creating, laying out and painting them.
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(PosPadding::none);
        column->setSpacing(PosSpace::none);
        auto *header = new BenchHeaderGround(this);
        // The header may not grow past its size hint, so the spare height goes to the grid, which
        // is added with a stretch of 1.
        header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto *panel = new QVBoxLayout(header);
        // The top margin keeps the content clear of the 4 px accent stripe, and the 1 px at the
        // bottom leaves room for the line that the ground paints there.
        panel->setContentsMargins(16, 14, 16, 1);
        panel->setSpacing(PosSpace::none);
        auto *row = new QHBoxLayout;
        row->setSpacing(PosSpace::small);
        auto *titles = new QWidget(header);
        auto *titleColumn = new QVBoxLayout(titles);
        titleColumn->setContentsMargins(PosPadding::none);
        titleColumn->setSpacing(PosSpace::none);
        auto *title = new QLabel(t.title, titles);
        setPosRole(title, PosRoles::headerTitleLarge);
        auto *restaurant = new QLabel(t.restaurant, titles);
        setPosRole(restaurant, PosRoles::headerNameLarge);
        titleColumn->addWidget(title);
        titleColumn->addWidget(restaurant);
        // The titles take the spare width, which pushes the chip and the buttons to the far end of
        // the row.
        row->addWidget(titles, 1);
        auto *chip = new QFrame(header);
        setPosRole(chip, PosRoles::userChip);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(PosPadding::pill);
        chipRow->setSpacing(PosSpace::snug);
        chipRow->addWidget(benchGlyphLabel(PosIcons::storefront, 16, posRoleColor(PosColorRole::accent), chip));
        auto *name = new QLabel(t.user, chip);
        setPosRole(name, PosRoles::userChipName);
        chipRow->addWidget(name, 1);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        row->addWidget(benchToolButton(PosIcons::summary, posRoleColor(PosColorRole::accent), 22, header), 0, Qt::AlignVCenter);
        auto *logout = new QPushButton(benchGlyphIcon(PosIcons::logout, posRoleColor(PosColorRole::danger), PosSize::logoutIcon),
                                       t.logout, header);
        setPosRole(logout, PosRoles::dangerTextButton);
        logout->setIconSize(QSize(PosSize::logoutIcon, PosSize::logoutIcon));
        row->addWidget(logout, 0, Qt::AlignVCenter);
        row->addWidget(benchToolButton(PosIcons::language, posRoleColor(PosColorRole::accent), PosSize::languageIcon, header), 0,
                       Qt::AlignVCenter);
        for (const QString &glyph : {PosIcons::sync, PosIcons::restore, PosIcons::barChart, PosIcons::settings, PosIcons::gridView})
            row->addWidget(benchToolButton(glyph, posRoleColor(PosColorRole::text), 24, header), 0, Qt::AlignVCenter);
        panel->addLayout(row);
        panel->addSpacing(PosSpace::medium);
        m_stats = new BenchStatsRow(t.captions, header);
        panel->addWidget(m_stats);
        auto *footer = new QWidget(header);
        auto *footerColumn = new QVBoxLayout(footer);
        footerColumn->setContentsMargins(PosSpace::none, PosSpace::none, PosSpace::none, PosSpace::tight);
        footerColumn->setSpacing(PosSpace::hairline);
        m_strip = new BenchFloorStrip(footer);
        footerColumn->addWidget(m_strip);
        auto *hint = new QLabel(t.tapHint, footer);
        setPosRole(hint, PosRoles::fieldHelper);
        hint->setAlignment(Qt::AlignCenter);
        footerColumn->addWidget(hint);
        panel->addWidget(footer);
        column->addWidget(header);
        // Created without a parent; adding it to the page's layout makes the page its owner.
        grid = new BenchBareGrid;
        column->addWidget(grid, 1);
    }

    BenchBareGrid *grid = nullptr;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // A widget can be shown more than once, and the optional makes sure the plan is read only
        // the first time. It also holds the task for as long as the page lives.
        if (!m_read)
            m_read.emplace(read());
    }

private:
    // Fills the stats, the strip and the grid in one go once the plan is there. The labels are set
    // at the end and no await follows, so by the time a paint with cards ends the benchmark's
    // wait, this coroutine has finished with the page that is then deleted.
    QCoro::Task<void> read()
    {
        const PosFloorPlanEntity plan = co_await m_repositories->cachedQueries.getFloorPlan();
        // The dine-in floors' names, and the first floor's tables: labels and open ones.
        const Json &root = plan.snapshot().snapshot();
        // Gives a JSON string without its quotes and anything else as its JSON text, so a table
        // labelled with the number 12 reads "12", just like one labelled with the string.
        const auto text = [](const Json &v) {
            return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
        };
        QStringList floors;
        QStringList labels;
        int open = 0;
        for (const Json &floor : root.value("floors", Json::array())) {
            // A floor that names no section counts as dine-in.
            if (floor.value("section", std::string("dine_in")) != "dine_in")
                continue;
            floors << text(floor.value("name", Json("")));
            // The name is added before this test, so the first dine-in floor sees a size of 1 and
            // goes on to its tables, while later ones give only their name to the strip.
            if (floors.size() > 1)
                continue;
            for (const Json &table : floor.value("tables", Json::array())) {
                labels << text(table.value("label", Json("")));
                open += table.value("is_open", false) ? 1 : 0;
            }
        }
        // A table without an is_open field counts as free. With 200 labels and 60 open tables the
        // pills read 140, 60 and 200.
        m_stats->counts[0] = int(labels.size()) - open;
        m_stats->counts[1] = open;
        m_stats->counts[2] = int(labels.size());
        m_stats->update();
        m_strip->floors = floors;
        m_strip->update();
        grid->labels = labels;
        grid->update();
    }

    std::shared_ptr<const PosRepositories> m_repositories;
    BenchStatsRow *m_stats = nullptr;
    BenchFloorStrip *m_strip = nullptr;
    std::optional<QCoro::Task<void>> m_read;
};

// Polls without sleeping, so that no sleep interval is added to the measured time. There is no
// time limit: the condition must be one that handling events will bring about.
void benchTablesWait(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents();
}

void BM_OpenPlan200(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    benchTablesSeed(200);
    for (auto _ : state) {
        auto *screen = new TablesOverviewScreen(benchTablesInputs(), rig.window.get());
        bool painted = false;
        // Paints of the still empty canvas are ignored, the same rule the bare grid follows. The
        // lambda refers to a local of this iteration, which is sound because the screen, and the
        // connection with it, is deleted before the iteration ends.
        QObject::connect(screen->canvas(), &FloorPlanCanvas::painted, [&painted, screen] {
            painted = painted || !screen->canvas()->tables().isEmpty();
        });
        rig.column->addWidget(screen);
        screen->show();
        benchTablesWait([&] { return painted; });
        if (screen->canvas()->tables().size() != 200)
            state.SkipWithError("the plan did not load");
        // Tearing down the screen is off the clock, and the events it leaves are handled before
        // the next one joins the column.
        state.PauseTiming();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Follows the same steps as the screen's benchmark: build, add to the column, show, wait for a
// paint with cards, delete off the clock. The texts are fetched before the loop, so their lookup
// is not measured.
void BM_BareTablesPage(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    benchTablesSeed(200);
    const BenchTablesTexts texts = benchTablesTexts();
    for (auto _ : state) {
        auto *page = new BenchTablesPage(texts, rig.bundle, rig.window.get());
        rig.column->addWidget(page);
        page->show();
        benchTablesWait([page] { return page->grid->painted; });
        if (page->grid->labels.size() != 200)
            state.SkipWithError("the plan did not load");
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// A screen over a plan of that many tables, loaded and painted, in a window of its own.
struct BenchPatchScreen
{
    // Owns the screen through its parent, so the screen pointer is valid for as long as this
    // object is.
    std::unique_ptr<QWidget> window;
    TablesOverviewScreen *screen = nullptr;

    explicit BenchPatchScreen(int tables)
    {
        benchTablesSeed(tables);
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        screen = new TablesOverviewScreen(benchTablesInputs(), window.get());
        column->addWidget(screen);
        bool painted = false;
        // Connected before the window is shown, so the first paint is not missed, and disconnected
        // before the constructor returns, because the lambda refers to one of its locals.
        const auto connection =
            QObject::connect(screen->canvas(), &FloorPlanCanvas::painted, [&painted] { painted = true; });
        window->show();
        benchTablesWait([&] { return !screen->controller()->loading() && painted; });
        QObject::disconnect(connection);
    }
};

// Takes the plan's size as its argument. One screen serves all iterations and is opened before the
// loop, so only the way from a patch to the repainted card is timed.
void BM_PatchRepaint(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    const BenchPatchScreen patched(int(state.range(0)));
    FloorPlanCanvas *canvas = patched.screen->canvas();
    if (canvas->tables().size() != state.range(0)) {
        state.SkipWithError("the plan did not load");
        return;
    }
    const qint64 tableId = *canvas->tables().at(0).id();
    // Both counters run on from earlier work, so their values are noted here and subtracted at the
    // end; opening the screen is then not counted.
    const qint64 copies = rig.bundle->globalCache->floorPlanPatchCopies();
    const int layouts = canvas->layoutPasses();
    bool open = false;
    for (auto _ : state) {
        // Alternates between a web order on the table and its release, so each patch changes what
        // the card shows and gives it a reason to repaint.
        open = !open;
        const int before = canvas->chipUpdates();
        bool painted = false;
        const auto connection = QObject::connect(canvas, &FloorPlanCanvas::painted, [&painted] { painted = true; });
        if (open)
            PosFloorPlanLiveSync::instance().applyAwaitingWebTableOrder(rig.bundle->globalCache, 2, tableId, 12375);
        else
            PosFloorPlanLiveSync::instance().applyTableReleased(rig.bundle->globalCache, tableId);
        // A paint alone could have another cause, so the count of card updates must have risen as
        // well before the patch counts as shown.
        benchTablesWait([&] { return painted && canvas->chipUpdates() > before; });
        QObject::disconnect(connection);
        state.PauseTiming();
        // Let the card's colour fade end, and the cache's copy be written, before the next change.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 250)
            QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Work besides the one card, over all the patches: plan copies in the cache, board layouts.
    state.counters["plan_copies"] = double(rig.bundle->globalCache->floorPlanPatchCopies() - copies);
    state.counters["layouts"] = double(canvas->layoutPasses() - layouts);
    // The live sync is one instance for the whole process, so what it holds for this table is
    // cleared before another run begins.
    PosFloorPlanLiveSync::instance().clearPatch(tableId);
}

// The cache's part alone: one table's patch written into the held plan.
void BM_CachePatch(benchmark::State &state)
{
    BenchTablesRig &rig = *g_tablesBench;
    benchTablesSeed(int(state.range(0)));
    const std::shared_ptr<PosGlobalCache> &cache = rig.bundle->globalCache;
    const QList<PosFloorView> floors = FloorPlanMapper::filterSection(
        FloorPlanMapper::floorsFromEntity(QCoro::waitFor(rig.bundle->cachedQueries.getFloorPlan())), QStringLiteral("dine_in"));
    // The emptiness test comes first because first() needs an element. The check as a whole also
    // guards the id taken below, since the sizes registered are all above 0.
    if (floors.isEmpty() || floors.first().tables().size() != state.range(0)) {
        state.SkipWithError("the plan did not load");
        return;
    }
    const qint64 tableId = *floors.first().tables().first().id();
    qint64 i = 0;
    for (auto _ : state) {
        ++i;
        FloorPlanTablePatch::Fields f;
        // The fields change each time, so no patch repeats the one before: the first is open with
        // 1000 and 2 items, the second closed with 2000 and 3 items, and the seventh is back to 1
        // item.
        f.isOpen = i % 2 == 1;
        f.total = 1000.0 * double(i);
        f.itemsCount = i % 7 + 1;
        if (!cache->patchFloorTable(tableId, FloorPlanTablePatch(f).toMap()))
            state.SkipWithError("the patch found no table");
    }
    // Handles what the patches left in the event queue, after timing has ended, so it does not
    // fall into the next benchmark.
    QCoreApplication::processEvents();
}

BenchBareGrid *g_bareGrid = nullptr;

void BM_BareChipRecolour(benchmark::State &state)
{
    bool red = false;
    for (auto _ : state) {
        red = !red;
        // Cleared before the update, or the flag left by the previous paint would end the wait at
        // once.
        g_bareGrid->painted = false;
        g_bareGrid->first = red ? QColor(0xE9, 0x25, 0x2E) : QColor(0x25, 0x63, 0xEB);
        // Card 0 covers 24 to 120 px, and the 4 px added on each side take in its outline. The
        // next card starts at 144, so this repaints one card only.
        g_bareGrid->update(QRect(20, 20, 104, 104));
        benchTablesWait([] { return g_bareGrid->painted; });
    }
}

BENCHMARK(BM_OpenPlan200)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTablesPage)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
// The iteration count is fixed because each one also settles for 250 ms off the clock: 20
// iterations, 3 repetitions and 3 plan sizes already make 45 s of settling. An even count also
// ends each run on a release, so the next one opens the table again.
BENCHMARK(BM_PatchRepaint)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
// With no fixed count the library picks the number of iterations itself, which suits a step short
// enough to be given in microseconds.
BENCHMARK(BM_CachePatch)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareChipRecolour)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QApplication app(argc, argv);
    BenchScreenEnvironment environment(app);
    BenchTablesRig rig;
    g_tablesBench = &rig;
    standin::installRestaurantRoutes(rig.offline.server, rig.restaurant);
    if (!rig.offline.ready())
        return 1;
    // Signing in comes before the repositories are built and the plan is fetched. The seeding
    // below needs both the bundle and the global pointer set above.
    benchSignInOwner(rig.offline);
    rig.bundle = benchRepositories(rig.offline);
    // The cache warm: the first fetch is not measured.
    benchTablesSeed(200);
    rig.window = std::make_unique<QWidget>();
    rig.window->resize(1366, 768);
    rig.column = new QVBoxLayout(rig.window.get());
    rig.column->setContentsMargins(0, 0, 0, 0);
    // Shown while still empty, so that creating the window is not part of the first measured
    // opening.
    rig.window->show();
    QCoreApplication::processEvents();

    // The bare grid of the patch benchmarks, in a window of its own.
    auto bareWindow = std::make_unique<QWidget>();
    bareWindow->resize(1366, 768);
    auto *bareColumn = new QVBoxLayout(bareWindow.get());
    bareColumn->setContentsMargins(0, 0, 0, 0);
    g_bareGrid = new BenchBareGrid;
    // This grid has no page to read a plan for it, so it gets its labels by hand; without them its
    // painted flag would never turn true.
    for (int i = 0; i < 200; ++i)
        g_bareGrid->labels << QString::number(i + 1);
    bareColumn->addWidget(g_bareGrid);
    bareWindow->show();
    // The full first paint is done here, which leaves only single-card repaints to the benchmark.
    while (!g_bareGrid->painted)
        QCoreApplication::processEvents();

    // The pairs against a bare twin show the cost over plain Qt. The two that divide 800 tables by
    // 50 show how cost grows with the plan: near 1 means it does not depend on the size, near 16
    // that it grows in step with it.
    const int result = runBenchmarksWithRatios(argc, argv,
                                               {{"BM_OpenPlan200", "BM_BareTablesPage"},
                                                {"BM_PatchRepaint/50", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/200", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/800", "BM_BareChipRecolour"},
                                                {"BM_PatchRepaint/800", "BM_PatchRepaint/50"},
                                                {"BM_CachePatch/800", "BM_CachePatch/50"}});
    // The windows go before the rig's repositories and the application. The bare grid goes with
    // its window, so its global pointer must not be used from here on.
    bareWindow.reset();
    rig.window.reset();
    QCoreApplication::processEvents();
    return result;
}
