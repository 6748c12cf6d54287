#include "screens/settings/pos_settings_sections.h"

#include "domain/services/shift_time_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_editable_text.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_settings_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A scrolling white page whose column the body fills.
QVBoxLayout *sectionsScrollColumn(QWidget *body)
{
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QScrollArea *page = PosSettingsUi::settingsScrollPage(content);
    outer->addWidget(page);
    return column;
}

QPushButton *sectionsOutlinedButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    setPosRole(button, PosRoles::outlinedButton);
    button->setMinimumHeight(48);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString posSettingsAmountText(const QString &money, Qt::LayoutDirection direction)
{
    const qsizetype blank = money.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return PosBidi::isolateAmount(money, QString(), direction);
    return PosBidi::isolateAmount(money.left(blank), money.mid(blank + 1), direction);
}

PosReportSectionBody::PosReportSectionBody(QWidget *parent)
    : QWidget(parent)
{
    m_column = sectionsScrollColumn(this);
    m_filter = new PosPeriodFilterBar(PosPeriodFilterInputs{});
    m_filter->setObjectName(QStringLiteral("periodFilter"));
    m_column->addWidget(m_filter);
    m_extra = new QVBoxLayout;
    m_extra->setSpacing(10);
    m_column->addLayout(m_extra);
}

void PosReportSectionBody::showFigures(const PosPeriodFilterInputs &filter, const QList<Figure> &figures)
{
    m_filter->setInputs(filter);
    const PosL10n &l10n = posL10n();
    QList<PosMetricsRow::Metric> metrics;
    QStringList signature;
    for (const Figure &f : figures) {
        const QString value = posSettingsAmountText(f.value, layoutDirection());
        metrics.append({PosColors::brandRed, l10n.t(f.captionKey), value});
        signature << metrics.last().label << value;
    }
    // The figures are plain labels: built again only when they change.
    const QString joined = signature.join(QLatin1Char('\x1f'));
    if (joined == m_figuresSignature)
        return;
    m_figuresSignature = joined;
    delete m_figures;
    m_figures = PosSettingsUi::metricsRow(metrics);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_column->insertWidget(1, m_figures);
}

QPushButton *PosReportSectionBody::addPrintButton(const QString &name, std::function<void()> onTap)
{
    QPushButton *button = sectionsOutlinedButton(this);
    button->setObjectName(name);
    m_extra->addWidget(button, 0, Qt::AlignLeading);
    connect(button, &QPushButton::clicked, this, std::move(onTap));
    return button;
}

PosReportsSection::PosReportsSection(QWidget *parent)
    : PosReportSectionBody(parent)
{
}

void PosReportsSection::setInputs(const PosReportsSectionInputs &inputs)
{
    m_inputs = inputs;
    showFigures(inputs.filter, {{QStringLiteral("reports.metricCompleted"), inputs.salesLabel},
                                {QStringLiteral("reports.metricDebts"), inputs.debtsLabel},
                                {QStringLiteral("reports.metricOpenSales"), inputs.openSalesLabel}});
}

PosDebtsSection::PosDebtsSection(QWidget *parent)
    : PosReportSectionBody(parent)
{
}

void PosDebtsSection::setInputs(const PosDebtsSectionInputs &inputs)
{
    m_inputs = inputs;
    showFigures(inputs.filter, {{QStringLiteral("debts.grandTotal"), inputs.grandTotalLabel},
                                {QStringLiteral("debts.invoicesOnDebt"), QString::number(inputs.ordersCount)},
                                {QStringLiteral("debts.accounts"), QString::number(inputs.accountsCount)}});
}

PosStationSalesSection::PosStationSalesSection(QWidget *parent)
    : PosReportSectionBody(parent)
{
    m_print = addPrintButton(QStringLiteral("printReport"), [this] {
        if (m_inputs.canPrint && m_inputs.onPrintReport)
            m_inputs.onPrintReport();
    });
}

void PosStationSalesSection::setInputs(const PosStationSalesSectionInputs &inputs)
{
    m_inputs = inputs;
    m_print->setText(posL10n().t(QStringLiteral("stationSales.printReport")));
    m_print->setEnabled(inputs.canPrint);
    showFigures(inputs.filter, {{QStringLiteral("stationSales.grandTotal"), inputs.grandRevenueLabel},
                                {QStringLiteral("stationSales.unitsSold"), inputs.grandQtyLabel},
                                {QStringLiteral("stationSales.stations"), QString::number(inputs.stationsCount)}});
}

PosKitchenVoidsSection::PosKitchenVoidsSection(QWidget *parent)
    : PosReportSectionBody(parent)
{
    m_print = addPrintButton(QStringLiteral("printVoids"), [this] {
        if (m_inputs.canPrint && m_inputs.onPrint)
            m_inputs.onPrint();
    });
}

void PosKitchenVoidsSection::setInputs(const PosKitchenVoidsSectionInputs &inputs)
{
    m_inputs = inputs;
    m_print->setText(posL10n().t(QStringLiteral("kitchenVoids.print")));
    m_print->setEnabled(inputs.canPrint);
    const QString itemsKey = QStringLiteral("kitchenVoids.items");
    showFigures(inputs.filter,
                {{QStringLiteral("kitchenVoids.value"), inputs.totalLabel}, {itemsKey, QString::number(inputs.itemsCount)}});
}

PosSectionPlaceholder::PosSectionPlaceholder(const QString &iconGlyph, const QString &textKey, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *column = sectionsScrollColumn(this);
    QFrame *empty = PosSettingsUi::emptyState(iconGlyph, QString());
    m_text = empty->findChild<QLabel *>(QStringLiteral("text"));
    column->addWidget(empty);
    PosKit::onLanguage(this, [this, textKey](const PosL10n &l10n) { m_text->setText(l10n.t(textKey)); });
}

PosAppOrdersHistorySection::PosAppOrdersHistorySection(std::shared_ptr<const PosRepositories> repositories,
                                                       QWidget *parent)
    : PosSectionPlaceholder(PosIcons::history, QStringLiteral("settings.orderHistoryHint"), parent)
    , m_repositories(std::move(repositories))
{
}

QCoro::Task<void> PosAppOrdersHistorySection::reload()
{
    ++m_reloads;
    co_return;
}

