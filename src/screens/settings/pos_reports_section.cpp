/*
 * Fills the sales report page: a headline with its buttons, a cash drawer card, a strip of figures
 * that can scroll sideways, and the invoices. The constructor builds the fixed widgets once and
 * without texts; setInputs stores the inputs and then brings each part up to date, with the error
 * panel last. Only the figures' row is built again, and only when its text signature changes; the
 * strip then takes it over and deletes the one before. The strip steers its layout through the
 * row's minimum width: fitRow chooses it and heightForWidth reads it back. Button handlers read
 * m_inputs at click time, so they need no reconnecting.
 */
#include "screens/settings/pos_reports_section.h"

#include "domain/mappers/report_mapper.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_period_filter_bar.h"
#include "screens/settings/pos_report_invoices_block.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "util/pos_money_text.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"
#include "widgets/pos_styled_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The figures' row at its width, or wider when its boxes need more to keep their words whole; then
// it scrolls sideways under a finger, its bar below it.
class ReportMetricsStrip : public QScrollArea
{
public:
    explicit ReportMetricsStrip(QWidget *parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("metricsStrip"));
        setFrameShape(QFrame::NoFrame);
        // A resizable area stretches the row to the strip's width but not below the row's minimum
        // width. That minimum is how fitRow makes the row wider than the strip, and so makes it
        // scroll.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        // The height is fixed to what the size hint and heightForWidth ask for, so the strip needs
        // no vertical scrolling of its own.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        posEnableFingerScroll(this);
    }

    void setRow(PosMetricsRow *row)
    {
        // setWidget deletes the row held before and switches on the new row's background fill,
        // which is why the fill is cleared after this call and not before it. The row must not be
        // null.
        setWidget(row);
        // The page's ground shows between the boxes.
        row->setAutoFillBackground(false);
        fitRow();
    }

    bool hasHeightForWidth() const override { return widget() != nullptr; }
    int heightForWidth(int width) const override
    {
        const QWidget *row = widget();
        if (!row)
            return 0;
        // The row is measured at the width it will really have. With a strip of 300 and a row
        // minimum of 420, the height is the row's at 420 plus the scroll bar's; with a minimum of
        // 0, it is the row's at 300 and no bar is added.
        const int rowWidth = std::max(width, row->minimumWidth());
        const int bar = rowWidth > width ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, horizontalScrollBar()) : 0;
        return row->heightForWidth(rowWidth) + bar;
    }
    QSize sizeHint() const override
    {
        // The height depends on the width, so the hint uses the strip's present width when it has
        // one, and the row's own preferred width otherwise.
        const int width = widget() ? widget()->sizeHint().width() : 0;
        return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
    }
    // A minimum width of 0 lets the page become narrower than the figures, which then scroll; the
    // full height stays required, so the boxes are not cut off.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The order matters: fitRow may change the row's minimum width, and the height test below
        // reads it. Asking for a new layout only when the height differs lets the passes come to
        // rest.
        QScrollArea::resizeEvent(event);
        fitRow();
        // A bar that comes or goes changes the height the strip needs.
        if (heightForWidth(width()) != height())
            updateGeometry();
    }
    bool viewportEvent(QEvent *event) override
    {
        // The viewport is the row's parent, so it receives the layout request when the row's size
        // needs change. Passing it on makes the page's layout ask the strip for its height again.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }

private:
    // The boxes share the width while each keeps its words whole; else as many as can stand whole
    // share it, and the rest lie beyond its end.
    void fitRow()
    {
        // The cast relies on setRow being the one way a widget gets in here, and it takes a
        // PosMetricsRow.
        auto *row = static_cast<PosMetricsRow *>(widget());
        if (!row || width() <= 0)
            return;
        const int count = int(row->boxes().size());
        const int need = row->wholeWordBoxWidth();
        // The strip's width equals its viewport's, as it has no frame and no vertical bar.
        const int view = width();
        // A minimum of 0 stands for the case where the boxes fit: the row then simply follows the
        // strip's width.
        int minimum = 0;
        if (count > 0 && PosMetricsRow::boxWidth(view, count) < need) {
            // A number n of boxes fits when n * need + (n - 1) * gap is at most the view, which
            // gives n = (view + gap) / (need + gap), rounded down. For example, with a gap of 10,
            // a need of 120 and a view of 400, this is 410 / 130, so 3 boxes. The clamp keeps at
            // least one, even when the view is narrower than a single box.
            const int whole = std::clamp((view + PosMetricsRow::gap) / (need + PosMetricsRow::gap), 1, count);
            // The boxes that fit share the view, and those beyond its end get the same width. In
            // the example, if boxWidth gives an even share, each is (400 - 20) / 3 = 126.67, and 5
            // boxes need 633.33 + 40, so the minimum becomes 673. When not even one box fits, need
            // is the width used.
            const double each = std::max<double>(need, PosMetricsRow::boxWidth(view, whole));
            minimum = int(std::floor(count * each + PosMetricsRow::gap * (count - 1)));
        }
        // This also takes the minimum back to 0 once the view is wide enough again; without that
        // the row would go on scrolling.
        if (row->minimumWidth() != minimum)
            row->setMinimumWidth(minimum);
        // Tested here as well as in resizeEvent because setRow comes this way without a resize.
        if (heightForWidth(view) != height())
            updateGeometry();
    }
};

// Figure and unit kept together: a box too narrow wraps between words, never inside an amount.
QString reportMetricValue(const QString &text)
{
    QString whole = text;
    // U+00A0 is a space at which a line does not break, so an amount and its unit count as one
    // word, both when wrapping and in the width a box needs to stay whole.
    whole.replace(QLatin1Char(' '), QChar(0x00A0));
    return whole;
}

} // namespace

void PosReportsSection::startAfresh()
{
    // Resets the invoices block and the scroll position; the inputs and the figures on display
    // stay as they are.
    m_invoices->startAfresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

PosReportsSection::PosReportsSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportsSection"));
    m_column = reportSectionPage(this, &m_scroll, &m_filter);
    QWidget *content = m_column->parentWidget();

    m_headline = new ReportHeadline(PosColorRole::accent, content);
    m_debtsButton = reportTextButton(PosIcons::wallet, QString(), m_headline);
    m_debtsButton->setObjectName(QStringLiteral("openDebts"));
    m_printButton = reportTonalButton(PosIcons::print, QString(), m_headline);
    m_printButton->setObjectName(QStringLiteral("printDaily"));
    m_headline->endColumn()->addWidget(m_debtsButton);
    m_headline->endColumn()->addWidget(m_printButton);
    // The stretch below the two buttons holds them at the top of the headline when its texts make
    // it taller.
    m_headline->endColumn()->addStretch(1);
    connect(m_debtsButton, &QPushButton::clicked, this, [this] {
        if (m_inputs.onOpenDebts)
            m_inputs.onOpenDebts();
    });
    // Printing needs canPrint as well as a callback, while the debts button above needs only its
    // callback.
    connect(m_printButton, &QPushButton::clicked, this, [this] {
        if (m_inputs.canPrint && m_inputs.onPrintDaily)
            m_inputs.onPrintDaily();
    });
    m_column->addWidget(m_headline);

    // The cash drawer card, shown only with figures.
    m_drawerHolder = new QWidget(content);
    // The gap above the drawer is the holder's own margin, so hiding the holder leaves no empty
    // space between the headline and the strip.
    auto *holderColumn = new QVBoxLayout(m_drawerHolder);
    holderColumn->setContentsMargins(QMargins(PosSpace::none, PosSpace::medium, PosSpace::none, PosSpace::none));
    m_drawer = new ReportCard(m_drawerHolder);
    holderColumn->addWidget(m_drawer);
    m_drawer->setObjectName(QStringLiteral("cashDrawer"));
    auto *drawerColumn = new QVBoxLayout(m_drawer);
    drawerColumn->setContentsMargins(PosPadding::blockBody);
    drawerColumn->setSpacing(PosSpace::snug);
    auto *titleRow = new QHBoxLayout;
    m_drawerTitle = reportSectionLabel(QString(), PosTextSize::emphasis, QFont::Bold, PosColorRole::text, m_drawer);
    titleRow->addWidget(m_drawerTitle, 1);
    m_drawerPrint = reportTextButton(PosIcons::print, QString(), m_drawer);
    m_drawerPrint->setObjectName(QStringLiteral("printDrawer"));
    titleRow->addWidget(m_drawerPrint);
    connect(m_drawerPrint, &QPushButton::clicked, this, [this] {
        if (m_inputs.canPrint && m_inputs.onPrintCashDrawer)
            m_inputs.onPrintCashDrawer();
    });
    drawerColumn->addLayout(titleRow);
    m_drawerHint = reportSectionLabel(QString(), PosTextSize::caption, QFont::Normal, PosColorRole::mutedText, m_drawer);
    m_drawerHint->setObjectName(QStringLiteral("drawerHint"));
    m_drawerHint->setWordWrap(true);
    drawerColumn->addWidget(m_drawerHint);
    drawerColumn->addSpacing(PosSpace::tight);
    // Each key serves as the row's object name, as the translation key of its label and as the
    // value applyDrawer branches on. A new key needs its own branch there, because the last branch
    // treats whatever remains as the total. The order here is the order on the page, with the
    // divider just before the total.
    for (const char *key : {"reports.balanceIqd", "reports.balanceUsd", "reports.balanceDebt", "reports.balanceEur",
                            "reports.totalIqd"}) {
        const QString k = QString::fromLatin1(key);
        const bool total = k == QLatin1String("reports.totalIqd");
        if (total) {
            m_drawerDivider = reportDivider(m_drawer);
            drawerColumn->addWidget(m_drawerDivider);
        }
        auto *row = new QWidget(m_drawer);
        row->setObjectName(k);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(QMargins(PosSpace::none, PosSpace::hairline, PosSpace::none, PosSpace::hairline));
        QLabel *label = reportSectionLabel(QString(), total ? PosTextSize::regular : PosTextSize::body, total ? QFont::Bold : QFont::Normal,
                                           total ? PosColorRole::text : PosColorRole::mutedText, row);
        label->setObjectName(QStringLiteral("label"));
        label->setWordWrap(true);
        QLabel *amount = reportSectionLabel(QString(), total ? PosTextSize::heading : PosTextSize::body, total ? QFont::Black : QFont::DemiBold,
                                            PosColorRole::text, row);
        amount->setObjectName(QStringLiteral("amount"));
        line->addWidget(label, 1);
        line->addWidget(amount);
        drawerColumn->addWidget(row);
        m_drawerLines.append({k, row, label, amount});
    }
    m_column->addWidget(m_drawerHolder);
    // Hidden from the start, since there are no figures until the first setInputs; applyDrawer
    // shows it when they come.
    m_drawerHolder->hide();
    m_column->addSpacing(PosSpace::medium);
    m_metricsStrip = new ReportMetricsStrip(content);
    m_column->addWidget(m_metricsStrip);
    m_column->addSpacing(PosSpace::large);
    m_invoices = new PosReportInvoicesBlock(content);
    m_column->addWidget(m_invoices);
}

QString PosReportsSection::formatIqd(double amount, const QString &currencySymbol)
{
    // An amount that is not finite counts as 0. Halves round away from zero: 1250.5 becomes 1251
    // and -1250.5 becomes -1251.
    const double rounded = std::isfinite(amount) ? std::round(amount) : 0.0;
    const QString digits = PosMoneyText::grouped(std::fabs(rounded));
    // The digits are grouped from the absolute value and the minus sign is put in front, so
    // grouping does not have to deal with a sign.
    const QString figure = (amount < 0 ? QStringLiteral("-") : QString()) + digits;
    // Plain figure and unit, as the page's other amounts come: the line isolates the amount as a
    // whole, so that its unit stands on the same side as theirs (isolated one by one here, the
    // figure and the unit left a right-to-left label without a direction of its own).
    QString text = posL10n().t(QStringLiteral("reports.currencyIqdSuffix"));
    // The translation is fetched without parameters and its two placeholders are filled here, so
    // each language decides on which side the unit stands. An empty symbol falls back to the
    // dinar's Arabic abbreviation.
    text.replace(QStringLiteral("{amount}"), figure);
    text.replace(QStringLiteral("{symbol}"), currencySymbol.isEmpty() ? QStringLiteral("د.ع") : currencySymbol);
    return text;
}

void PosReportsSection::setInputs(const PosReportsSectionInputs &inputs)
{
    // Stored first, because applyDrawer, applyMetrics and the button handlers read m_inputs and
    // not the argument.
    m_inputs = inputs;
    const PosL10n &l10n = posL10n();
    m_filter->setInputs(inputs.filter);
    m_headline->setTexts(l10n.t(QStringLiteral("reports.cashSales")), inputs.salesLabel,
                         l10n.t(QStringLiteral("reports.completedInvoicesCount"),
                                {{QStringLiteral("n"), QString::number(inputs.completedOrders)}}),
                         inputs.summaryPeriodLabel);
    m_debtsButton->setText(l10n.t(QStringLiteral("settings.debts")));
    m_printButton->setText(l10n.t(QStringLiteral("order.print")));
    m_printButton->setEnabled(inputs.canPrint);
    m_debtsButton->setEnabled(true);
    applyDrawer();
    applyMetrics();
    // Without a name for the base currency the translated default stands in. applyDrawer makes the
    // same choice, and the two must agree for the page to name one currency throughout.
    const QString base = inputs.baseCurrencyName.isEmpty() ? l10n.t(QStringLiteral("order.iqd")) : inputs.baseCurrencyName;
    m_invoices->setInputs(inputs.invoices, inputs.filter.shiftMode, inputs.loadInvoiceDetail, base);
    m_invoices->setListState(inputs.invoicesLoading, inputs.invoicesFailure, inputs.onRetryInvoices, inputs.unreadableInvoices);
    // The drawer is hidden with the rest, and otherwise shown as its figures say (applyDrawer).
    QList<QWidget *> parts{m_headline, m_metricsStrip, m_invoices};
    // applyDrawer has run by now and would have shown a drawer with figures, so it must be listed
    // here to disappear behind the error. The next update that reads goes through applyDrawer
    // again and brings it back.
    if (inputs.unreadable)
        parts << m_drawerHolder;
    // Last, so that it has the final word on what is visible. The retry repeats the load that fits
    // the filter: the shift's in shift mode, the chosen period's otherwise.
    m_unreadable = reportUnreadablePanel(m_unreadable, inputs.unreadable, m_column, m_headline, parts,
                                         inputs.filter.shiftMode ? inputs.filter.onShiftMode : inputs.filter.onShow);
}

std::pair<QLabel *, QLabel *> PosReportsSection::drawerLine(const QString &key) const
{
    // isHidden tells whether a widget itself was hidden, not whether it is on screen, so a line is
    // also found while the page is not showing. An unknown key, a hidden row or a hidden drawer
    // gives a pair of null pointers, which the caller has to check for.
    for (const DrawerLine &line : m_drawerLines)
        if (line.key == key && !line.row->isHidden() && !m_drawerHolder->isHidden())
            return {line.label, line.amount};
    return {nullptr, nullptr};
}

void PosReportsSection::applyDrawer()
{
    // Without drawer figures the card is hidden and the rest is skipped; the old texts stay in its
    // labels until figures come again.
    PosKit::setShown(m_drawerHolder, m_inputs.cashDrawer.has_value());
    if (!m_inputs.cashDrawer)
        return;
    const PosL10n &l10n = posL10n();
    const CashDrawerReportView &d = *m_inputs.cashDrawer;
    const QString base = m_inputs.baseCurrencyName.isEmpty() ? l10n.t(QStringLiteral("order.iqd")) : m_inputs.baseCurrencyName;
    const PosL10nParams baseParam{{QStringLiteral("base"), base}};
    const Qt::LayoutDirection dir = layoutDirection();
    m_drawerTitle->setText(l10n.t(QStringLiteral("reports.cashDrawer")));
    m_drawerPrint->setText(l10n.t(QStringLiteral("order.print")));
    m_drawerPrint->setEnabled(m_inputs.canPrint);
    // With exchange rates at hand the hint says that the total includes foreign currency, naming
    // the base currency; otherwise it is the general hint about the period.
    m_drawerHint->setText(d.hasRates() ? l10n.t(QStringLiteral("reports.totalIncludesFx"), baseParam)
                                       : l10n.t(QStringLiteral("reports.cashDebtPeriodHint")));
    const QString symbol = m_inputs.currencySymbol;
    // Colour and visibility start from their defaults for each line, and the branches change only
    // what differs.
    for (const DrawerLine &line : std::as_const(m_drawerLines)) {
        QString amount;
        PosColorRole colour = PosColorRole::text;
        bool shown = true;
        if (line.key == QLatin1String("reports.balanceIqd")) {
            amount = reportAmountText(formatIqd(d.balanceIqd, symbol), dir);
            if (d.balanceIqd < 0)
                colour = PosColorRole::danger;
        } else if (line.key == QLatin1String("reports.balanceUsd")) {
            // The sign and the number are isolated as one left-to-right piece, so the dollar sign
            // stays in front of the number on a right-to-left page.
            amount = PosBidi::isolateLtr(QStringLiteral("$") + ReportMapper::formatForeign(d.balanceUsd));
        } else if (line.key == QLatin1String("reports.balanceDebt")) {
            amount = reportAmountText(formatIqd(d.balanceDebt, symbol), dir);
            colour = PosColorRole::accent;
        } else if (line.key == QLatin1String("reports.balanceEur")) {
            // The euro line is the one that can disappear: it is hidden when its balance is
            // exactly 0, while the other balances are shown even at zero.
            shown = d.balanceEur != 0.0;
            amount = PosBidi::isolateLtr(QStringLiteral("€") + ReportMapper::formatForeign(d.balanceEur));
        } else {
            // Reached by the one remaining key of the constructor's list, the total.
            amount = reportAmountText(formatIqd(d.salesGrandTotalIqd, symbol), dir);
            colour = PosColorRole::success;
        }
        PosKit::setShown(line.row, shown);
        line.label->setText(l10n.t(line.key, baseParam));
        line.amount->setText(amount);
        // The colour is written on each pass, also when it is the default; otherwise a balance
        // that was negative before would stay in the danger colour after turning positive.
        reportSectionColour(line.amount, colour);
    }
}

void PosReportsSection::applyMetrics()
{
    const PosL10n &l10n = posL10n();
    const Qt::LayoutDirection dir = layoutDirection();
    // The number of boxes varies from two to six: completed orders and debts are there in each
    // case, debt invoices and hospitality only above zero, and the two open-table figures only in
    // shift mode.
    QList<PosMetricsRow::Metric> metrics;
    metrics.append({posRoleColor(PosColorRole::success), l10n.t(QStringLiteral("reports.metricCompleted")),
                    QString::number(m_inputs.completedOrders)});
    metrics.append({posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("reports.metricDebts")), reportAmountText(m_inputs.debtsLabel, dir)});
    if (m_inputs.debtOrders > 0)
        metrics.append({posRoleColor(PosColorRole::accent), l10n.t(QStringLiteral("reports.metricDebtInvoices")),
                        QString::number(m_inputs.debtOrders)});
    if (m_inputs.filter.shiftMode) {
        metrics.append({posRoleColor(PosColorRole::warning), l10n.t(QStringLiteral("reports.metricOpenTables")), QString::number(m_inputs.openOrders)});
        metrics.append({posRoleColor(PosColorRole::info), l10n.t(QStringLiteral("reports.metricOpenSales")),
                        reportAmountText(m_inputs.openSalesLabel, dir)});
    }
    // This box holds the amount with the count in brackets, so a change in either one changes the
    // signature.
    if (m_inputs.hospitalityOrders > 0)
        metrics.append({posRoleColor(PosColorRole::pending), l10n.t(QStringLiteral("order.hospitality")),
                        reportAmountText(m_inputs.hospitalityLabel, dir) + QStringLiteral(" (")
                            + QString::number(m_inputs.hospitalityOrders) + QStringLiteral(")")});
    QStringList parts;
    for (const PosMetricsRow::Metric &m : metrics)
        parts << m.label << m.value << m.accent.name();
    const QString signature = parts.join(QLatin1Char('\x1f'));
    // Equal texts and colours keep the present row. A box that comes or goes alters the joined
    // text too, so it leads to a new row.
    if (signature == m_metricsSignature)
        return;
    m_metricsSignature = signature;
    // Done after the signature is taken, which therefore compares the values with their plain
    // spaces on each call.
    for (PosMetricsRow::Metric &m : metrics)
        m.value = reportMetricValue(m.value);
    // The strip deletes the row it held.
    m_metrics = PosSettingsUi::metricsRow(metrics);
    m_metrics->setObjectName(QStringLiteral("metrics"));
    // The constructor creates m_metricsStrip as a ReportMetricsStrip, which this cast depends on.
    static_cast<ReportMetricsStrip *>(m_metricsStrip)->setRow(m_metrics);
}

#include "moc_pos_reports_section.cpp"
