// The reports section opened on a period of 500 invoices, with its period filter, headline card,
// cash drawer card and key figures, against the same page built from plain Qt widgets and plain
// painting (the same texts, roles, gaps, and 500 painted rows of which only the visible ones are
// drawn), under the application theme, each until the window has repainted: opening and
// painting, one scroll step (three lines of the wheel), and opening a row whose detail is cached.
// Budgets: the section at most twice the bare figure for opening and scrolling; each scroll step
// and row toggle under one 60 Hz frame (16.7 ms).
#include "bench_support.h"
#include "bench_ui_support.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_reports_section.h"
#include "theme/pos_metrics.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Drives the height of both pages and the count on the headline card. The debt count in
// benchInputs() is worked out by hand from this number, so the two change together.
constexpr int benchInvoiceRows = 500;

void benchInvoicesFlush()
{
    // Handling one event can post another, as when a layout request leads to a repaint. The second
    // pass picks up what the first one posted, so the repaint falls inside the measured step.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QList<ReportInvoiceView> benchInvoices()
{
    QList<ReportInvoiceView> rows;
    for (int i = 0; i < benchInvoiceRows; ++i) {
        ReportInvoiceView v;
        // Numbers run from 1001 to 1500 without repeats. The row benchmark finds its row again by
        // this number, so it has to stay unique.
        v.orderId = 1001 + i;
        v.tableLabel = QStringLiteral("T%1").arg(i % 40);
        // The minute is padded to two digits and starts again after 60 rows: row 5 reads 13:05,
        // row 65 reads 13:05 again.
        v.dateLabel = QStringLiteral("15-06-2025 13:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
        // Runs from 10,250 to 99,250 and repeats every 90 rows, so the texts vary in content but
        // keep the same number of digits.
        v.totalLabel = QStringLiteral("%1,250").arg(10 + i % 90);
        // Every ninth row, starting with index 4, is a debt and gets the longer text with a
        // customer name, so both tag colours and two tag widths are painted. The test is repeated
        // for isDebt below; the two must stay the same.
        v.settlementLabel = i % 9 == 4 ? QStringLiteral("دين — أحمد علي") : QStringLiteral("نقدي");
        v.isDebt = i % 9 == 4;
        rows << v;
    }
    return rows;
}

PosReportsSectionInputs benchInputs()
{
    PosReportsSectionInputs in;
    // Date range mode. benchFilter() draws the date option as the chosen one without looking at
    // this flag, so switching it here would leave the two pages showing different filters.
    in.filter.shiftMode = false;
    in.filter.rangeFrom = QDate(2025, 6, 1);
    in.filter.rangeTo = QDate(2025, 6, 15);
    in.filter.periodLabel = QStringLiteral("01-06-2025 — 15-06-2025");
    in.summaryPeriodLabel = in.filter.periodLabel;
    // The money labels are fixed texts, not sums over the sample rows. They agree among
    // themselves: 3,587,250 in the drawer plus 466,500 of debts gives 4,053,750.
    in.salesLabel = QStringLiteral("4,053,750 IQD");
    in.completedOrders = benchInvoiceRows;
    in.debtsLabel = QStringLiteral("466,500 IQD");
    // The rows with i % 9 == 4 among 0 to 499 are 4, 13, and so on up to 499, which makes 56.
    in.debtOrders = 56;
    // A drawer with foreign money: every line of the card shows.
    in.cashDrawer = CashDrawerReportView{3587250, 420, 466500, 150, 3587250, 4053750, 1310, 1420};
    in.invoices = benchInvoices();
    // The coroutine awaits nothing and captures nothing, so a detail costs no network or database
    // time and no captured state can go stale while it runs. Each invoice gets the same answer:
    // four lines of 12,000, hence the total of 48,000.
    in.loadInvoiceDetail = [](qint64) -> QCoro::Task<ReportInvoiceDetailView> {
        ReportInvoiceDetailView d;
        for (int i = 0; i < 4; ++i)
            d.lines << ReportInvoiceLineView{QStringLiteral("كباب مشوي"), QStringLiteral("2"), QStringLiteral("6,000"),
                                             QStringLiteral("12,000"), std::nullopt, std::nullopt, false};
        d.totalLabel = QStringLiteral("48,000");
        d.subtotalLabel = QStringLiteral("48,000");
        co_return d;
    };
    return in;
}

std::unique_ptr<QWidget> benchInvoicesWindow()
{
    // The window comes back hidden, with an empty layout that the benchmarks fill through
    // window->layout(). The opening benchmarks show it before they add a page, the others
    // afterwards.
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    new QVBoxLayout(window.get());
    return window;
}

// The page's words and figures, looked up once for the bare twin.
struct BenchReportTexts
{
    // Plain strings only, so building the bare page needs no lookups or number formatting beyond
    // the two dates of the filter.
    QString shiftToday, byDate, from, to, today, show, period;
    QString caption, value, note, debts, print;
    QString drawerTitle, drawerHint;
    // Label and value in display order. benchDrawer() relies on the positions: index 2 is coloured
    // as the debt and the last entry is set as the total.
    QList<std::pair<QString, QString>> drawerLines;
    QList<std::pair<QString, QString>> metrics;
    QString invoicesTitle, invoicesHint;
    // Five heads, in the order of the columns painted by BenchInvoiceRows; benchInvoicesCard()
    // reads exactly five.
    QStringList heads;
};

QString benchIqd(double amount)
{
    // Isolated left to right, as amounts are on the page.
    return QStringLiteral("\u2066") + QLocale(QLocale::English).toString(qint64(amount)) + QStringLiteral(" د.ع\u2069");
}

BenchReportTexts benchReportTexts(const PosReportsSectionInputs &in)
{
    // BM_BarePageOpen calls this before its loop, so the translations are not part of the bare
    // figure, while the section's own work on its texts is part of what is compared against it.
    const PosL10n &l10n = posL10n();
    const auto t = [&l10n](const char *key, const PosL10nParams &params = {}) {
        return l10n.t(QString::fromLatin1(key), params);
    };
    // Fills the placeholder for the base currency in the drawer's labels and its hint.
    const PosL10nParams base{{QStringLiteral("base"), t("order.iqd")}};
    // Dereferenced without a test: the inputs must carry a cash drawer, as those from
    // benchInputs() do.
    const CashDrawerReportView &d = *in.cashDrawer;
    BenchReportTexts x;
    x.shiftToday = t("reports.filterShiftToday");
    x.byDate = t("reports.filterByDate");
    x.from = t("settings.orderHistoryFrom");
    x.to = t("settings.orderHistoryTo");
    x.today = t("settings.orderHistoryToday");
    x.show = t("settings.orderHistoryShow");
    x.period = in.filter.periodLabel;
    x.caption = t("reports.cashSales");
    x.value = in.salesLabel;
    x.note = t("reports.completedInvoicesCount", {{QStringLiteral("n"), QString::number(in.completedOrders)}});
    x.debts = t("settings.debts");
    x.print = t("order.print");
    x.drawerTitle = t("reports.cashDrawer");
    x.drawerHint = t("reports.totalIncludesFx", base);
    x.drawerLines = {{t("reports.balanceIqd", base), benchIqd(d.balanceIqd)},
                     {t("reports.balanceUsd", base), QStringLiteral("$%1").arg(d.balanceUsd)},
                     {t("reports.balanceDebt", base), benchIqd(d.balanceDebt)},
                     {t("reports.balanceEur", base), QStringLiteral("€%1").arg(d.balanceEur)},
                     {t("reports.totalIqd", base), benchIqd(d.salesGrandTotalIqd)}};
    x.metrics = {{t("reports.metricCompleted"), QString::number(in.completedOrders)},
                 {t("reports.metricDebts"), in.debtsLabel},
                 {t("reports.metricDebtInvoices"), QString::number(in.debtOrders)}};
    x.invoicesTitle = t("reports.invoices");
    x.invoicesHint = t("reports.invoicesExpandHint");
    x.heads = QStringList{t("debts.colInvoice"), t("debts.colTable"), t("debts.colDate"), t("reports.colSettlement"),
                          t("reports.colAmount")};
    return x;
}

// The invoice rows as plain painting: one widget as tall as all the rows, painting the rows its
// exposed part shows (a round button with an arrow, number, table, date, a settlement tag and the
// amount), a line between rows.
class BenchInvoiceRows : public QWidget
{
public:
    // Used for the widget's height, for finding the exposed rows and for placing each of them. It
    // is separate from PosInvoiceRowsView::rowHeight, which sets the scroll step of both scrolling
    // benchmarks.
    static constexpr int rowHeight = 58;

    BenchInvoiceRows(const QList<ReportInvoiceView> &rows, QWidget *parent)
        : QWidget(parent)
        , m_rows(rows)
    {
        // Tells Qt not to erase the ground before painting. paintEvent() must therefore cover the
        // whole exposed area itself, or old pixels would remain after a scroll.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // 500 rows of 58 px make a widget 29,000 px tall. The height is taken once, so the list
        // must not change its size afterwards.
        setFixedHeight(int(rows.size()) * rowHeight);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const QRect exposed = event->rect();
        // Comes before any row is drawn and covers the full exposed rectangle, as the opaque paint
        // attribute demands.
        p.fillRect(exposed, posRoleColor(PosColorRole::surface));
        p.setRenderHint(QPainter::Antialiasing);
        const QFont base = benchFont(font(), PosTextSize::body, QFont::Normal);
        const QFont bold = benchFont(font(), PosTextSize::body, QFont::Bold);
        const QFont small = benchFont(font(), PosTextSize::small, QFont::DemiBold);
        // What is left for the four text columns after the two side margins of 12, the button
        // column of 36, the amount of 96 and five gaps of 8. At a width of 1000 that is 804; a
        // very narrow widget gives 0 and not a negative width.
        const int flexible = std::max(0, width() - 2 * 12 - 36 - 96 - 5 * 8);
        // Shares of 11, 11, 10 and 9 out of 41, the same as the column heads use. From 804 they
        // give 215, 215, 196 and 176; the integer division drops 2 px here, so the amount ends at
        // 986 instead of 988.
        const int widths[4] = {flexible * 11 / 41, flexible * 11 / 41, flexible * 10 / 41, flexible * 9 / 41};
        // Only rows touching the exposed area are drawn, which keeps the cost of a paint
        // independent of the 500 rows. An area from y = 130 to y = 300 gives rows 2 to 5; the
        // bounds keep the index inside the list.
        const int first = std::max(0, exposed.top() / rowHeight);
        const int last = std::min(int(m_rows.size()) - 1, exposed.bottom() / rowHeight);
        for (int i = first; i <= last; ++i) {
            const ReportInvoiceView &v = m_rows.at(i);
            const int top = i * rowHeight;
            // The line takes the top pixel of a row, so the first row has none.
            if (i > 0)
                p.fillRect(QRect(0, top, width(), 1), posRoleColor(PosColorRole::line));
            p.setPen(Qt::NoPen);
            p.setBrush(posRoleColor(PosColorRole::chipGround));
            // A 32 px circle centred in the 36 px button column that starts at 12, and in the row
            // height: (58 - 32) / 2 = 13.
            const QRectF circle(14, top + 13, 32, 32);
            p.drawEllipse(circle);
            p.setPen(QPen(posRoleColor(PosColorRole::mutedText), 2));
            const QPointF c = circle.center();
            // Three points around the centre form an arrow pointing down, 10 px wide and 5 px
            // high. A polyline is not filled, so the brush set for the circle does no harm here.
            p.drawPolyline(QList<QPointF>{c + QPointF(-5, -2.5), c + QPointF(0, 2.5), c + QPointF(5, -2.5)});
            // The first text column starts at 56. From here x moves on by a column's width plus
            // the gap of 8 after each column, so the order of the drawing steps is the order of
            // the columns.
            int x = 12 + 36 + 8;
            p.setPen(posRoleColor(PosColorRole::text));
            p.setFont(bold);
            p.drawText(QRect(x, top, widths[0], rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("#") + QString::number(v.orderId));
            x += widths[0] + 8;
            p.setFont(base);
            p.drawText(QRect(x, top, widths[1], rowHeight), Qt::AlignLeft | Qt::AlignVCenter, v.tableLabel);
            x += widths[1] + 8;
            p.setPen(posRoleColor(PosColorRole::mutedText));
            p.drawText(QRect(x, top, widths[2], rowHeight), Qt::AlignLeft | Qt::AlignVCenter, v.dateLabel);
            x += widths[2] + 8;
            const QFontMetrics metrics(small);
            // The tag is as wide as its text plus 12 px but stops at the column's width, so a long
            // customer name cannot push it into the amount. With a text height of 16 it is 22 px
            // high and starts 18 px below the row's top.
            const QRect tag(x, top + (rowHeight - metrics.height() - 6) / 2,
                            std::min(widths[3], metrics.horizontalAdvance(v.settlementLabel) + 12), metrics.height() + 6);
            p.setPen(Qt::NoPen);
            p.setBrush(v.isDebt ? posRoleColor(PosColorRole::accent, 0.08) : posRoleColor(PosColorRole::successGround));
            p.drawRoundedRect(tag, PosRadius::tag, PosRadius::tag);
            p.setPen(v.isDebt ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::successStrong));
            p.setFont(small);
            p.drawText(tag, Qt::AlignCenter, v.settlementLabel);
            x += widths[3] + 8;
            p.setPen(posRoleColor(PosColorRole::text));
            p.setFont(bold);
            // The amount has a fixed width and is aligned right, so the digits line up from row to
            // row whatever the window's width.
            p.drawText(QRect(x, top, 96, rowHeight), Qt::AlignRight | Qt::AlignVCenter, v.totalLabel);
        }
    }

private:
    // A reference, not a copy: the list must stay alive for as long as this widget can be painted.
    // In the benchmarks it belongs to the inputs held by the benchmark function itself.
    const QList<ReportInvoiceView> &m_rows;
};

QWidget *benchDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    setPosRole(line, PosRoles::divider);
    return line;
}

// The page's buttons paint themselves: accent text on nothing, or on a light accent tint.
QPushButton *benchButton(const QString &glyph, const QString &text, bool tinted, QWidget *parent)
{
    auto *button = new BenchPaintedButton(glyph, text, tinted ? posRoleColor(PosColorRole::accent, 0.1) : QColor(Qt::transparent),
                                          posRoleColor(PosColorRole::accent), tinted ? 16 : 10, parent);
    button->setMinimumHeight(PosTap::minimum);
    return button;
}

// One of the filter's two period options: a rounded box with a glyph, its label and, when chosen,
// a check mark.
QWidget *benchModeOption(const QString &glyph, const QString &text, bool selected, QWidget *parent)
{
    auto *box = new BenchBox(selected ? posRoleColor(PosColorRole::accent, 0.07) : posRoleColor(PosColorRole::surface),
                             selected ? posRoleColor(PosColorRole::accent) : posRoleColor(PosColorRole::line), PosRadius::card,
                             parent, std::nullopt, selected ? 1.5 : 1.0);
    box->setMinimumHeight(PosTap::large);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(PosPadding::boxWide);
    row->setSpacing(PosSpace::regular);
    row->addWidget(benchGlyphLabel(glyph, 22, posRoleColor(selected ? PosColorRole::accent : PosColorRole::mutedText), box));
    auto *label = new QLabel(text, box);
    setPosRole(label, selected ? PosRoles::modeOptionSelected : PosRoles::modeOption);
    row->addWidget(label, 1);
    // The option that is not chosen keeps 22 px free where the other has its check mark, so its
    // label does not run into that end of the box.
    if (selected)
        row->addWidget(benchGlyphLabel(PosIcons::checkCircle, 20, posRoleColor(PosColorRole::accent), box));
    else
        row->addSpacing(22);
    return box;
}

// A date field: its label above a rounded frame holding the line edit and a calendar glyph.
QWidget *benchDateField(const QString &label, const QDate &day, QWidget *parent)
{
    auto *field = new QWidget(parent);
    auto *column = new QVBoxLayout(field);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::tight);
    auto *caption = new QLabel(label, field);
    setPosRole(caption, PosRoles::fieldLabel);
    column->addWidget(caption);
    auto *frame = new BenchBox(posRoleColor(PosColorRole::surface), posRoleColor(PosColorRole::line), PosRadius::tile, field);
    frame->setMinimumHeight(PosTap::minimum);
    auto *row = new QHBoxLayout(frame);
    row->setSpacing(PosSpace::snug);
    auto *edit = new QLineEdit(day.toString(QStringLiteral("dd-MM-yyyy")), frame);
    // The box around the row already draws the border; the line edit's own frame would show as a
    // second one inside it.
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    setPosRole(edit, PosRoles::dateFieldEditor);
    row->addWidget(edit, 1);
    row->addWidget(benchGlyphLabel(PosIcons::editCalendar, 20, posRoleColor(PosColorRole::mutedText), frame));
    column->addWidget(frame);
    return field;
}

// The period filter as the page shows it for a date range: the two options, the two days with
// Today and Show, and the period shown.
QWidget *benchFilter(const PosReportsSectionInputs &in, const BenchReportTexts &t, QWidget *parent)
{
    auto *filter = new QFrame(parent);
    setPosRole(filter, PosRoles::filterCard);
    auto *column = new QVBoxLayout(filter);
    column->setContentsMargins(PosSpace::wide, PosSpace::wide, PosSpace::wide, PosSpace::wide);
    // No automatic spacing: each gap is set where it belongs, as the top margin of the date row
    // and as the spacing ahead of the period box.
    column->setSpacing(PosSpace::none);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(PosSpace::regular);
    modes->addWidget(benchModeOption(PosIcons::schedule, t.shiftToday, false, filter), 1);
    modes->addWidget(benchModeOption(PosIcons::dateRange, t.byDate, true, filter), 1);
    column->addLayout(modes);
    auto *range = new QHBoxLayout;
    range->setContentsMargins(PosSpace::none, PosSpace::medium, PosSpace::none, PosSpace::none);
    range->setSpacing(PosSpace::regular);
    range->addWidget(benchDateField(t.from, in.filter.rangeFrom, filter), 1);
    range->addWidget(benchDateField(t.to, in.filter.rangeTo, filter), 1);
    auto *buttons = new QHBoxLayout;
    // The 20 px on top move the buttons down past the captions of the date fields, so that they
    // stand beside the framed editors and not beside the labels.
    buttons->setContentsMargins(PosSpace::none, 20, PosSpace::none, PosSpace::none);
    buttons->setSpacing(PosSpace::regular);
    auto *today = new QPushButton(t.today, filter);
    setPosRole(today, PosRoles::outlinedButton);
    today->setFixedHeight(PosTap::large);
    auto *show = new BenchPaintedButton(QString(), t.show, posRoleColor(PosColorRole::accent), posRoleColor(PosColorRole::onAccent),
                                        18, filter);
    show->setFixedHeight(PosTap::large);
    buttons->addWidget(today);
    buttons->addWidget(show);
    range->addLayout(buttons);
    // Keeps the 20 px counted from the top of the row. Without the alignment the button layout
    // would fill the row's height and its fixed-height buttons would be centred in it.
    range->setAlignment(buttons, Qt::AlignTop);
    column->addLayout(range);
    auto *periodBox = new QFrame(filter);
    setPosRole(periodBox, PosRoles::periodLabelBox);
    auto *periodRow = new QHBoxLayout(periodBox);
    periodRow->setContentsMargins(PosPadding::chip);
    auto *period = new QLabel(t.period, periodBox);
    setPosRole(period, PosRoles::periodLabel);
    periodRow->addWidget(period);
    column->addSpacing(PosSpace::regular);
    column->addWidget(periodBox);
    return filter;
}

// The headline card: caption, sales figure, count and period, the debts and print buttons.
QWidget *benchHeadline(const BenchReportTexts &t, QWidget *parent)
{
    auto *card = new BenchBox(posRoleColor(PosColorRole::surface), posRoleColor(PosColorRole::line), PosRadius::panel, parent,
                              posRoleColor(PosColorRole::accent));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(PosPadding::headline);
    row->setSpacing(PosSpace::medium);
    auto *start = new QVBoxLayout;
    start->setSpacing(PosSpace::tight);
    start->addWidget(benchLabel(t.caption, PosTextSize::body, QFont::DemiBold, PosColorRole::mutedText, card));
    start->addWidget(benchLabel(t.value, PosTextSize::headline, QFont::Black, PosColorRole::text, card));
    QLabel *note = benchLabel(t.note, PosTextSize::body, QFont::Normal, PosColorRole::mutedText, card);
    // The longer texts may wrap, so their height depends on the width, and the layout has to work
    // that out as part of opening the page.
    note->setWordWrap(true);
    start->addWidget(note);
    QLabel *period = benchLabel(t.period, PosTextSize::caption, QFont::DemiBold, PosColorRole::accent, card);
    period->setWordWrap(true);
    start->addWidget(period);
    // The texts take the spare width, while the button column keeps the width it asks for.
    row->addLayout(start, 1);
    auto *end = new QVBoxLayout;
    end->setSpacing(PosSpace::small);
    end->addWidget(benchButton(PosIcons::wallet, t.debts, false, card));
    end->addWidget(benchButton(PosIcons::print, t.print, true, card));
    // Takes up the spare height, so the two buttons stay together at the top of the card.
    end->addStretch(1);
    row->addLayout(end);
    return card;
}

// The cash drawer card: title and print button, the hint, the balances, a line and the total.
QWidget *benchDrawer(const BenchReportTexts &t, QWidget *parent)
{
    // The holder carries the gap above the card as its own top margin. That is why benchBarePage()
    // adds no spacing between the headline card and this one.
    auto *holder = new QWidget(parent);
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(PosSpace::none, PosSpace::medium, PosSpace::none, PosSpace::none);
    auto *card = new BenchBox(posRoleColor(PosColorRole::surface), posRoleColor(PosColorRole::line), PosRadius::panel, holder);
    holderColumn->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(PosPadding::blockBody);
    column->setSpacing(PosSpace::snug);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(benchLabel(t.drawerTitle, PosTextSize::emphasis, QFont::Bold, PosColorRole::text, card), 1);
    titleRow->addWidget(benchButton(PosIcons::print, t.print, false, card));
    column->addLayout(titleRow);
    QLabel *hint = benchLabel(t.drawerHint, PosTextSize::caption, QFont::Normal, PosColorRole::mutedText, card);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(PosSpace::tight);
    // The last entry is the total: it gets the divider above it, larger and heavier type and full
    // text colour. Adding a balance after it would turn that balance into the total.
    for (qsizetype i = 0; i < t.drawerLines.size(); ++i) {
        const bool total = i == t.drawerLines.size() - 1;
        if (total)
            column->addWidget(benchDivider(card));
        auto *line = new QWidget(card);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(PosSpace::none, PosSpace::hairline, PosSpace::none, PosSpace::hairline);
        QLabel *label = benchLabel(t.drawerLines.at(i).first, total ? PosTextSize::regular : PosTextSize::body,
                                   total ? QFont::Bold : QFont::Normal, total ? PosColorRole::text : PosColorRole::mutedText, line);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        // The total is tested first, so it wins over the position. With the five lines of
        // benchReportTexts(), index 2 (the debts) is accent, index 4 is the success colour and the
        // others are plain text.
        const PosColorRole colour = total ? PosColorRole::success : i == 2 ? PosColorRole::accent : PosColorRole::text;
        row->addWidget(benchLabel(t.drawerLines.at(i).second, total ? PosTextSize::heading : PosTextSize::body,
                                  total ? QFont::Black : QFont::DemiBold, colour, line));
        column->addWidget(line);
    }
    return holder;
}

// The key figures: a row of tinted boxes, each a caption over a coloured value.
QWidget *benchMetrics(const BenchReportTexts &t, QWidget *parent)
{
    auto *metrics = new QWidget(parent);
    auto *row = new QHBoxLayout(metrics);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(10);
    // One colour for each figure, read with the index of the metrics list. The list has three
    // entries, so a fourth figure needs a fourth colour here or the loop would read past the
    // array.
    const QColor accents[] = {posRoleColor(PosColorRole::success), posRoleColor(PosColorRole::accent),
                              posRoleColor(PosColorRole::accent)};
    for (qsizetype i = 0; i < t.metrics.size(); ++i) {
        auto *box = new QFrame(metrics);
        setPosRole(box, PosRoles::metricBox);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(PosPadding::box);
        column->setSpacing(PosSpace::tight);
        auto *label = new QLabel(t.metrics.at(i).first, box);
        setPosRole(label, PosRoles::metricLabel);
        label->setWordWrap(true);
        auto *value = new QLabel(t.metrics.at(i).second, box);
        setPosRole(value, PosRoles::metricValue);
        // Starts from the label's current palette and replaces only the text colour, since the
        // three values share one role but not one colour.
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, accents[i]);
        value->setPalette(palette);
        column->addWidget(label);
        column->addWidget(value);
        row->addWidget(box, 1);
    }
    return metrics;
}

// The invoices card: the accent bar, title and hint tag, a line, the column heads, the rows.
QWidget *benchInvoicesCard(const QList<ReportInvoiceView> &rows, const BenchReportTexts &t, QWidget *parent)
{
    auto *card = new BenchBox(posRoleColor(PosColorRole::surface), posRoleColor(PosColorRole::line), PosRadius::panel, parent);
    auto *column = new QVBoxLayout(card);
    // No side margins, so the divider and the rows reach the card's edges; the title and the
    // column heads bring their own padding.
    column->setContentsMargins(PosSpace::none, PosSpace::none, PosSpace::none, PosSpace::snug);
    column->setSpacing(PosSpace::none);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(PosPadding::blockHead);
    titleRow->setSpacing(PosSpace::regular);
    auto *bar = new QFrame(card);
    bar->setFixedSize(PosSize::titleBarWidth, PosSize::titleBarHeight);
    setPosRole(bar, PosRoles::accentFill);
    titleRow->addWidget(bar);
    titleRow->addWidget(benchLabel(t.invoicesTitle, PosTextSize::heading, QFont::Bold, PosColorRole::text, card));
    // Pushes the hint tag to the far end of the title row.
    titleRow->addStretch(1);
    auto *tag = new BenchBox(posRoleColor(PosColorRole::chipGround), posRoleColor(PosColorRole::chipGround), PosRadius::control, card);
    tag->setFixedHeight(26);
    auto *tagRow = new QHBoxLayout(tag);
    tagRow->setContentsMargins(10, 0, 10, 0);
    tagRow->setSpacing(4);
    tagRow->addWidget(benchGlyphLabel(PosIcons::unfoldMore, 15, posRoleColor(PosColorRole::mutedText), tag));
    tagRow->addWidget(benchLabel(t.invoicesHint, PosTextSize::caption, QFont::DemiBold, PosColorRole::mutedText, tag));
    titleRow->addWidget(tag);
    column->addLayout(titleRow);
    column->addWidget(benchDivider(card));
    auto *header = new QWidget(card);
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(PosPadding::chip);
    headRow->setSpacing(PosSpace::small);
    // Stands over the button column of the rows, which has no head.
    headRow->addSpacing(36);
    // The stretch shares match the widths in BenchInvoiceRows::paintEvent(): 11, 11, 10 and 9 of
    // what is left. The 0 marks the amount column, which is fixed at 96 px and aligned right there
    // too. A change in one place needs the same change in the other.
    const int shares[] = {11, 11, 10, 9, 0};
    for (int i = 0; i < 5; ++i) {
        QLabel *head = benchLabel(t.heads.at(i), PosTextSize::caption, QFont::Bold, PosColorRole::mutedText, header);
        if (shares[i] == 0) {
            head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            head->setFixedWidth(96);
            headRow->addWidget(head);
        } else {
            // The text's own width is ignored, so the shares alone decide the columns. Otherwise a
            // long translated head would widen its column and move it away from the cells below.
            head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            headRow->addWidget(head, shares[i]);
        }
    }
    column->addWidget(header);
    column->addWidget(new BenchInvoiceRows(rows, card));
    return card;
}

// The reports page in plain Qt: a scroll page holding the period filter, the headline card, the
// cash drawer card, the key figures and the invoices card, with the same texts, roles, fonts,
// gaps and rows as the section shows them. Its invoices card through `invoicesCard`.
QWidget *benchBarePage(const PosReportsSectionInputs &in, const BenchReportTexts &t, QWidget *window,
                       QScrollArea **scroll = nullptr, QWidget **invoicesCard = nullptr)
{
    // The returned widget is the whole page. Its parent is the window, so it goes away with the
    // window, or earlier when the caller deletes it, which also takes it out of the window's
    // layout.
    auto *owner = new QWidget(window);
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(PosPadding::none);
    auto *area = new QScrollArea(owner);
    area->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport, and wrapping texts settle their height from
    // that; only the vertical direction scrolls.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    outer->addWidget(area);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *page = new QWidget;
    // Asks Qt to draw the style sheet's ground on this plain widget.
    page->setAttribute(Qt::WA_StyledBackground);
    setPosRole(page, PosRoles::settingsPage);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(PosPadding::card);
    auto *content = new QWidget(page);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    column->addWidget(benchFilter(in, t, content));
    column->addSpacing(PosSpace::wide);
    column->addWidget(benchHeadline(t, content));
    column->addWidget(benchDrawer(t, content));
    column->addSpacing(PosSpace::medium);
    column->addWidget(benchMetrics(t, content));
    column->addSpacing(PosSpace::large);
    QWidget *invoices = benchInvoicesCard(in.invoices, t, content);
    column->addWidget(invoices);
    pageColumn->addWidget(content);
    // Collects spare height below the content, so the cards are not stretched when the page is
    // shorter than the window.
    pageColumn->addStretch(1);
    area->setWidget(page);
    window->layout()->addWidget(owner);
    // Both out parameters may be null, as in the opening benchmark. The pointers handed out are
    // borrowed and end with the page.
    if (scroll)
        *scroll = area;
    if (invoicesCard)
        *invoicesCard = invoices;
    return owner;
}

void BM_ReportsSectionOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    // Shown before the loop, so creating and exposing the window itself is not counted, only
    // putting a page into a window that is already visible.
    window->show();
    const PosReportsSectionInputs inputs = benchInputs();
    for (auto _ : state) {
        // The timed part is building the section, adding it to the layout, giving it its inputs
        // and the events up to its repaint.
        auto *section = new PosReportsSection(window.get());
        window->layout()->addWidget(section);
        section->setInputs(inputs);
        benchInvoicesFlush();
        // Removing the section and handling the events this leaves behind stay outside the timing.
        // The flush must come before timing resumes, or the next opening would pay for the cleanup
        // of this one.
        state.PauseTiming();
        delete section;
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

void BM_BarePageOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    window->show();
    const PosReportsSectionInputs inputs = benchInputs();
    // Prepared once outside the loop. Both this and the inputs must outlive the pages built from
    // them, because the rows widget refers to the invoice list.
    const BenchReportTexts texts = benchReportTexts(inputs);
    for (auto _ : state) {
        // The same sequence as for the section: build, add to the visible window, flush, then
        // delete with the clock stopped.
        QWidget *page = benchBarePage(inputs, texts, window.get());
        benchInvoicesFlush();
        state.PauseTiming();
        delete page;
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

// One wheel step down, back to the top at the end.
void benchInvoicesStep(QScrollBar *bar)
{
    // The scroll benchmarks set singleStep to a third of a row height plus one. For a height of 58
    // that is 20, and three wheel lines move the page by 60 px, a little over one row.
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    // Jumps to 0 as soon as a step would reach the end, because setting a bar to the value it
    // already has repaints nothing. With a maximum of 1000 and a step of 60, 950 goes to 0. After
    // the first jump the steps also pass over the cards above the invoices.
    bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
    benchInvoicesFlush();
}

void BM_ReportsSectionScroll(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    auto *section = new PosReportsSection(window.get());
    window->layout()->addWidget(section);
    section->setInputs(benchInputs());
    window->show();
    // The layout must have run before the bar is used: until then the scroll range and the
    // position of the invoices block are not settled, and the start value below would be cut to
    // the old range.
    benchInvoicesFlush();
    QScrollBar *bar = section->scrollPage()->verticalScrollBar();
    // The page's own step is small; a wheel moves it by the rows' height.
    bar->setSingleStep(PosInvoiceRowsView::rowHeight / 3 + 1);
    // Starts with the invoices in view, so the first steps repaint rows and not the filter.
    bar->setValue(section->invoicesBlock()->y());
    for (auto _ : state)
        benchInvoicesStep(bar);
}

void BM_BarePageScroll(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    const PosReportsSectionInputs inputs = benchInputs();
    const BenchReportTexts texts = benchReportTexts(inputs);
    QScrollArea *scroll = nullptr;
    QWidget *invoices = nullptr;
    // The returned page is not needed here, since the window owns it; only the scroll area and the
    // invoices card are used.
    benchBarePage(inputs, texts, window.get(), &scroll, &invoices);
    window->show();
    benchInvoicesFlush();
    QScrollBar *bar = scroll->verticalScrollBar();
    // Taken from the section's row height and not from the twin's own, so that both pages move by
    // the same distance in each step.
    bar->setSingleStep(PosInvoiceRowsView::rowHeight / 3 + 1);
    bar->setValue(invoices->y());
    for (auto _ : state)
        benchInvoicesStep(bar);
}

// A row whose detail is cached: opened, its first frame painted; closed outside the timing.
void BM_ReportsCachedRowOpen(benchmark::State &state)
{
    auto window = benchInvoicesWindow();
    auto *section = new PosReportsSection(window.get());
    window->layout()->addWidget(section);
    section->setInputs(benchInputs());
    window->show();
    benchInvoicesFlush();
    PosReportInvoicesBlock *block = section->invoicesBlock();
    section->scrollPage()->verticalScrollBar()->setValue(block->y());
    const qint64 id = block->invoices().at(2).orderId;
    // A first opening starts the loading of the detail. The row is then closed again, so the loop
    // begins with a closed row whose detail is already cached.
    block->toggle(id);
    // Runs events until the detail has arrived. There is no time limit, so a loader that never
    // delivers would keep the program here.
    while (!block->hasCachedDetail(id))
        QCoreApplication::processEvents();
    // Each toggle is followed by the end of its animation, so that no leftover frames of the
    // warm-up run into the first measurement.
    block->rowsView()->finishAnimations();
    block->toggle(id);
    block->rowsView()->finishAnimations();
    benchInvoicesFlush();
    for (auto _ : state) {
        // Only the opening and its first repaint are timed. The rest of the animation is cut short
        // below, with the clock stopped.
        block->toggle(id);
        benchInvoicesFlush();
        state.PauseTiming();
        block->rowsView()->finishAnimations();
        // The second toggle closes the row again. Each round must toggle exactly twice, otherwise
        // every other round would measure closing instead of opening.
        block->toggle(id);
        block->rowsView()->finishAnimations();
        benchInvoicesFlush();
        state.ResumeTiming();
    }
}

// Each of the five benchmarks runs five times and only the aggregates, such as mean and median,
// are printed, which evens out single slow runs.
BENCHMARK(BM_ReportsSectionOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarePageOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportsSectionScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarePageScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportsCachedRowOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Comes first because widgets, fonts and theme colours need a running application, and it has
    // to outlive the benchmarks.
    BenchUiApp app(argc, argv);
    // Each pair names the section's benchmark and then its bare twin. The names are plain strings
    // and must match the registered functions. Opening a cached row has no twin, so it is in no
    // pair.
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_ReportsSectionOpen", "BM_BarePageOpen"},
                                    {"BM_ReportsSectionScroll", "BM_BarePageScroll"}});
}
