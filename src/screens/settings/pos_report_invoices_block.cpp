/*
 * Shows a list of invoices in a card, with at most one row open on its detail. setInputs and
 * setListState bring in the list, its loading state and its failure, and applyTexts then decides
 * what is visible. toggle opens a row and, unless its detail is already in m_details, starts
 * fetchDetail, which stores the answer only if that row is open and startAfresh has not run since.
 * m_expandedId, m_loadingId and m_detailError describe the open row and are set before m_rows is
 * told of a change. fitHeads shares out the column widths under which the rows are painted.
 */
#include "screens/settings/pos_report_invoices_block.h"

#include "core/pos_detached.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/settings/pos_invoice_detail_panel.h"
#include "screens/settings/pos_report_section_parts.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_app_error_state.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

// The block.

PosReportInvoicesBlock::PosReportInvoicesBlock(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("invoicesBlock"));
    auto *card = new ReportCard(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(PosPadding::none);
    outer->addWidget(card);
    auto *column = m_column = new QVBoxLayout(card);
    column->setContentsMargins(QMargins(PosSpace::none, PosSpace::none, PosSpace::none, PosSpace::snug));
    column->setSpacing(PosSpace::none);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(PosPadding::blockHead);
    titleRow->setSpacing(PosSpace::regular);
    auto *bar = new QFrame(card);
    bar->setFixedSize(PosSize::titleBarWidth, PosSize::titleBarHeight);
    setPosRole(bar, PosRoles::accentFill);
    titleRow->addWidget(bar);
    m_title = reportSectionLabel(QString(), PosTextSize::heading, QFont::Bold, PosColorRole::text, card);
    m_title->setObjectName(QStringLiteral("invoicesTitle"));
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    m_hint = new ReportTag(PosIcons::unfoldMore, QString(), {posRoleColor(PosColorRole::mutedText), posRoleColor(PosColorRole::chipGround), std::nullopt}, card);
    m_hint->setObjectName(QStringLiteral("expandHint"));
    titleRow->addWidget(m_hint);
    column->addLayout(titleRow);

    m_unreadableLine = reportSectionLabel(QString(), PosTextSize::caption, QFont::DemiBold, PosColorRole::warning, card);
    m_unreadableLine->setObjectName(QStringLiteral("invoicesUnreadable"));
    m_unreadableLine->setContentsMargins(PosPadding::blockFoot);
    m_unreadableLine->setWordWrap(true);
    column->addWidget(m_unreadableLine);
    m_unreadableLine->hide();

    m_empty = reportSectionLabel(QString(), PosTextSize::body, QFont::Normal, PosColorRole::mutedText, card);
    m_empty->setObjectName(QStringLiteral("invoicesEmpty"));
    m_empty->setContentsMargins(PosPadding::blockFoot);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    m_divider = reportDivider(card);
    column->addWidget(m_divider);
    m_header = new QWidget(card);
    m_header->setObjectName(QStringLiteral("invoicesHeader"));
    auto *headRow = new QHBoxLayout(m_header);
    headRow->setContentsMargins(PosPadding::chip);
    headRow->setSpacing(PosSpace::small);
    // The rows' expand slot and the gap after it: a layout puts no spacing beside a spacer.
    headRow->addSpacing(PosInvoiceRowsView::expandSlot);
    // Four columns share the flexible width 11:11:10:9, 41 parts in all; the last, with share 0,
    // has a fixed width and trailing alignment. fitHeads repeats these shares and applyTexts lists
    // its keys in this order, so a change here must be made there too.
    const struct
    {
        int share;
        bool end;
    } heads[] = {{11, false}, {11, false}, {10, false}, {9, false}, {0, true}};
    QFont headFont = font();
    headFont.setPixelSize(PosTextSize::caption);
    headFont.setWeight(QFont::Bold);
    for (const auto &h : heads) {
        // A head longer than its column ends in an ellipsis rather than being cut.
        auto *label = new PosElidedLabel(QString(), 1, m_header);
        label->setFont(headFont);
        reportSectionColour(label, PosColorRole::mutedText);
        label->setHorizontalAlignment(h.end ? Qt::AlignTrailing : Qt::AlignLeading);
        if (h.share == 0) {
            label->setFixedWidth(PosInvoiceRowsView::amountWidth);
            headRow->addWidget(label);
        } else {
            // With the Ignored policy the text's own width has no say, so the stretch alone sets
            // the column; fitHeads raises this minimum when a head would be cut.
            label->setMinimumWidth(1);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            headRow->addWidget(label, h.share);
        }
        m_heads << label;
    }
    column->addWidget(m_header);
    m_header->installEventFilter(this);
    m_rows = new PosInvoiceRowsView(this);
    column->addWidget(m_rows);
    PosKit::onLanguage(this, [this](const PosL10n &) {
        // A new language starts the block over, as the section's ring replacing it would: the open
        // row closes, and details fetched in the old language are fetched again when opened.
        if (m_expandedId) {
            const std::optional<qint64> previous = m_expandedId;
            m_expandedId.reset();
            m_loadingId.reset();
            m_detailError = nullptr;
            m_rows->openChanged(previous, std::nullopt);
        }
        m_details.clear();
        // A list that did not come is told again in the new language (the view is translated as
        // it is made).
        if (m_failure)
            showListFailure();
        // Comes after showListFailure, as it reads m_failure to choose what is visible.
        applyTexts();
        refreshDetail();
    });
}

PosReportInvoicesBlock::~PosReportInvoicesBlock() = default;

void PosReportInvoicesBlock::setInputs(const QList<ReportInvoiceView> &invoices, bool shiftMode, DetailLoader loadDetail,
                                       const QString &baseCurrencyName)
{
    // Both comparisons need the old values, so they come before the members are replaced.
    const bool listChanged = invoices != m_invoices;
    const bool baseChanged = baseCurrencyName != m_baseCurrencyName;
    m_invoices = invoices;
    m_shiftMode = shiftMode;
    m_loadDetail = std::move(loadDetail);
    m_baseCurrencyName = baseCurrencyName;
    // The open row stays open while the new list still holds it.
    if (m_expandedId && m_rows->indexOf(*m_expandedId) < 0) {
        const std::optional<qint64> previous = m_expandedId;
        m_expandedId.reset();
        m_loadingId.reset();
        m_detailError = nullptr;
        m_rows->openChanged(previous, std::nullopt);
    }
    applyTexts();
    if (baseChanged)
        refreshDetail();
    if (listChanged)
        m_rows->relayout();
}

void PosReportInvoicesBlock::setListState(bool loading, std::exception_ptr failure, std::function<void()> retry,
                                          qint64 unreadableRows)
{
    m_listLoading = loading;
    m_retryList = std::move(retry);
    m_unreadableRows = unreadableRows;
    // Two exception pointers are equal only when they refer to the same exception object. The same
    // failure passed again keeps its widget, while a new exception with the same text builds a new
    // one.
    if (failure != m_listFailure) {
        m_listFailure = failure;
        showListFailure();
    }
    applyTexts();
}

void PosReportInvoicesBlock::showListFailure()
{
    delete m_failure;
    m_failure = nullptr;
    if (!m_listFailure)
        return;
    // m_retryList is looked up at the press, not captured, so a retry handed over later with the
    // same failure is the one that runs.
    m_failure = PosAppErrorState::fromError(m_listFailure, [this] {
        if (m_retryList)
            m_retryList();
    }, PosErrorLayout::compact, m_empty->parentWidget());
    m_failure->setObjectName(QStringLiteral("invoicesFailure"));
    m_column->insertWidget(m_column->indexOf(m_empty), m_failure);
}

void PosReportInvoicesBlock::applyTexts()
{
    const PosL10n &l10n = posL10n();
    m_title->setText(l10n.t(QStringLiteral("reports.invoices")));
    m_hint->setText(l10n.t(QStringLiteral("reports.invoicesExpandHint")));
    // A list that did not come is told in its place; nothing of another period stands there.
    const bool failed = m_failure != nullptr;
    // A failure leaves only the title and its own widget. An empty list shows the note, which
    // reads as loading or as empty; otherwise the hint, divider, header and rows appear. The line
    // counting unreadable rows can stand with either of these last two.
    const bool empty = m_invoices.isEmpty() || failed;
    PosKit::setShown(m_hint, !empty);
    m_empty->setText(m_listLoading ? l10n.t(QStringLiteral("common.loading"))
                                   : l10n.t(m_shiftMode ? QStringLiteral("reports.emptyInvoicesShift")
                                                        : QStringLiteral("reports.emptyInvoicesRange")));
    PosKit::setShown(m_empty, empty && !failed);
    m_unreadableLine->setText(
        l10n.t(QStringLiteral("reports.unreadableRows")) + QLatin1Char(' ') + PosBidi::isolateLtr(QString::number(m_unreadableRows)));
    PosKit::setShown(m_unreadableLine, m_unreadableRows > 0 && !failed);
    PosKit::setShown(m_divider, !empty);
    PosKit::setShown(m_header, !empty);
    PosKit::setShown(m_rows, !empty);
    const QString keys[] = {QStringLiteral("debts.colInvoice"), QStringLiteral("debts.colTable"), QStringLiteral("debts.colDate"),
                            QStringLiteral("reports.colSettlement"), QStringLiteral("reports.colAmount")};
    for (int i = 0; i < m_heads.size(); ++i)
        m_heads.at(i)->setText(l10n.t(keys[i]));
    fitHeads();
}

bool PosReportInvoicesBlock::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees these events before the header does. update() only schedules a paint, so the
    // rows are drawn after the header has dealt with its layout request.
    if (watched == m_header && event->type() == QEvent::Resize)
        fitHeads();
    else if (watched == m_header && event->type() == QEvent::LayoutRequest)
        // The heads' widths moved: the rows are painted under them.
        m_rows->update();
    return QFrame::eventFilter(watched, event);
}

void PosReportInvoicesBlock::fitHeads()
{
    const QLayout *row = m_header->layout();
    const QMargins margins = row->contentsMargins();
    // Five heads have four gaps between them; the leading spacer adds none, so its slot is taken
    // off by itself.
    const int flexible = m_header->width() - margins.left() - margins.right() - PosInvoiceRowsView::expandSlot
                         - PosInvoiceRowsView::amountWidth - 4 * row->spacing();
    QList<int> needs;
    int total = 0;
    for (int i = 0; i < PosInvoiceRowsView::sharedColumns; ++i) {
        const PosElidedLabel *head = m_heads.at(i);
        needs << int(std::ceil(QFontMetricsF(head->font()).horizontalAdvance(head->text()))) + 2;
        total += needs.last();
    }
    // By their shares while every head fits its own (the widths the rows were drawn for); too
    // narrow for them all (a phone), the shares stand too and the heads end in an ellipsis.
    const int shares[] = {11, 11, 10, 9};
    // With 410 flexible pixels the shares are 110, 110, 100 and 90. Needs of 80, 130, 70 and 60
    // overflow the second column but total 340, so widen holds and each head gets its need as
    // minimum. Needs totalling 450 would not fit, and the minimums go back to 1.
    bool cut = false;
    for (int i = 0; i < PosInvoiceRowsView::sharedColumns; ++i)
        cut = cut || needs.at(i) > flexible * shares[i] / 41;
    const bool widen = cut && total <= flexible;
    for (int i = 0; i < PosInvoiceRowsView::sharedColumns; ++i)
        m_heads.at(i)->setMinimumWidth(widen ? needs.at(i) : 1);
    // The invoice numbers are short: that column gives its spare width first.
    int numbers = needs.at(0);
    if (widen) {
        // The cap on the first column is the wider of its head and its widest number, measured in
        // the bold body font, so the width it gives up is only what neither uses.
        QFont bold = font();
        bold.setPixelSize(PosTextSize::body);
        bold.setWeight(QFont::Bold);
        const QFontMetricsF metrics(bold);
        for (const ReportInvoiceView &invoice : std::as_const(m_invoices))
            numbers = std::max(numbers, int(std::ceil(metrics.horizontalAdvance(QStringLiteral("#") + QString::number(invoice.orderId)))) + 2);
    }
    // QWIDGETSIZE_MAX takes off the cap left by an earlier, narrower layout.
    m_heads.at(0)->setMaximumWidth(widen ? numbers : QWIDGETSIZE_MAX);
}

std::optional<QString> PosReportInvoicesBlock::detailErrorText() const
{
    if (!m_detailError)
        return std::nullopt;
    return PosNetworkErrors::friendlyMessage(m_detailError);
}

PosInvoiceDetailPanel *PosReportInvoicesBlock::detailPanel() const
{
    return m_expandedId ? m_rows->panel() : nullptr;
}

void PosReportInvoicesBlock::toggle(qint64 orderId)
{
    const std::optional<qint64> previous = m_expandedId;
    // A second toggle of the open row closes it. A fetch still running goes on, and fetchDetail
    // drops its answer if the row is still closed by then.
    if (m_expandedId == orderId) {
        m_expandedId.reset();
        m_rows->openChanged(previous, std::nullopt);
        return;
    }
    m_expandedId = orderId;
    m_detailError = nullptr;
    // Only successful details are kept here, so a row whose fetch failed is fetched again when
    // reopened.
    if (m_details.contains(orderId)) {
        m_rows->openChanged(previous, orderId);
        return;
    }
    // Set before the fetch starts, since a fetch that settles at once clears it again; set
    // afterwards, it would stay behind.
    m_loadingId = orderId;
    m_rows->openChanged(previous, orderId);
    posRunDetached(fetchDetail(orderId), QStringLiteral("PosReportInvoicesBlock: "));
}

void PosReportInvoicesBlock::startAfresh()
{
    const std::optional<qint64> previous = m_expandedId;
    // Marks running fetches as outdated. One begun at epoch 3 for order 7 finds 4 on its return,
    // so its answer is dropped even if order 7 has been opened again.
    ++m_fetchEpoch;
    m_expandedId.reset();
    m_loadingId.reset();
    m_detailError = nullptr;
    m_details.clear();
    if (previous)
        m_rows->openChanged(previous, std::nullopt);
    m_rows->finishAnimations();
}

QCoro::Task<void> PosReportInvoicesBlock::fetchDetail(qint64 orderId)
{
    QPointer<PosReportInvoicesBlock> self(this);
    const quint64 epoch = m_fetchEpoch;
    // Copied into the coroutine, since setInputs may replace the member during the await while the
    // loader's task still uses what its closure holds.
    const DetailLoader load = m_loadDetail;
    std::optional<ReportInvoiceDetailView> detail;
    std::exception_ptr failure;
    try {
        if (!load)
            throw std::runtime_error("no detail loader");
        detail = co_await load(orderId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A row closed or replaced meanwhile, or a block that is gone, takes nothing from this answer.
    if (!self)
        co_return;
    // A dropped answer still emits detailSettled, so a listener hears that the fetch has ended;
    // only a destroyed block stays silent.
    if (epoch != m_fetchEpoch) {
        emit detailSettled(orderId);
        co_return;
    }
    if (m_expandedId == orderId) {
        if (detail)
            m_details.insert(orderId, *detail);
        else
            m_detailError = failure;
        m_loadingId.reset();
        refreshDetail();
    } else if (m_loadingId == orderId) {
        // If order 5 was closed and 7 opened, the late answer for 5 finds 7 in m_loadingId and
        // leaves it alone. The id is cleared here only while it still names 5, as after a plain
        // close.
        m_loadingId.reset();
    }
    emit detailSettled(orderId);
}

void PosReportInvoicesBlock::refreshDetail()
{
    m_rows->detailChanged();
}

#include "moc_pos_report_invoices_block.cpp"
