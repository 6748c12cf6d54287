#include "screens/tables/shift_tables_summary_dialog.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/mappers/report_mapper.h"
#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "util/pos_money_text.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_progress_ring.h"
#include "widgets/table_order_ui.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

const QColor shiftTeal{0x0D, 0x94, 0x88};
const QColor shiftBlue{0x25, 0x63, 0xEB};
const QColor shiftViolet{0x7C, 0x3A, 0xED};
const QColor shiftGreen{0x10, 0xB9, 0x81};
const QColor shiftHeaderDark{0xC4, 0x1E, 0x26};

QFont shiftFont(double pixelSize, QFont::Weight weight)
{
    QFont font(PosTypography::family());
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

// A widget whose face is painted by a function: the dialog's coloured pieces, whose colours are
// data rather than roles. Clickable when it has a click handler.
class ShiftSummaryPainted : public QAbstractButton
{
public:
    using Painter = std::function<void(QPainter &, const QRect &, const ShiftSummaryPainted &)>;

    ShiftSummaryPainted(QSize hint, Painter painter, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_hint(hint)
        , m_painter(std::move(painter))
    {
        setFocusPolicy(Qt::NoFocus);
    }
    void setHint(QSize hint)
    {
        m_hint = hint;
        updateGeometry();
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return QSize(0, m_hint.height()); }
    bool rtl() const { return layoutDirection() == Qt::RightToLeft; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter(painter, rect(), *this);
    }

private:
    QSize m_hint;
    Painter m_painter;
};

// Icon then text from the leading side, in one colour.
void shiftIconText(QPainter &p, const QRectF &box, bool rtl, const QString &glyph, const QString &text,
                   const QColor &color, const QFont &font, double iconSize)
{
    const QFontMetricsF fm(font);
    const double textW = std::min(fm.horizontalAdvance(text), box.width() - iconSize - 6);
    const double iconX = rtl ? box.right() - iconSize : box.left();
    PosIcons::paint(p, QRectF(iconX, box.center().y() - iconSize / 2, iconSize, iconSize), glyph, color, iconSize);
    const double textX = rtl ? iconX - 6 - textW : iconX + iconSize + 6;
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(textX, box.top(), textW, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text, Qt::ElideRight, textW));
}

} // namespace

ShiftTablesSummaryDialog::ShiftTablesSummaryDialog(std::shared_ptr<const PosRepositories> repositories,
                                                   QWidget *parent)
    : QFrame(parent)
    , m_repos(std::move(repositories))
{
    setObjectName(QStringLiteral("shiftTablesSummary"));
    build();
    redraw();
    QMetaObject::invokeMethod(
        this, [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); }, Qt::QueuedConnection);
}

ShiftTablesSummaryDialog::~ShiftTablesSummaryDialog() = default;

QSize ShiftTablesSummaryDialog::dialogSize(const QSize &window)
{
    const PosLayout layout(window.width(), window.height());
    QSize size;
    if (layout.isCompact())
        size = QSize(int(window.width() * 0.96), int(window.height() * 0.92));
    else if (layout.isPhone())
        size = QSize(720, 640);
    else
        size = QSize(960, 900);
    return size.boundedTo(QSize(std::max(0, window.width() - 32), std::max(0, window.height() - 32)));
}

std::pair<ShiftTablesSummaryDialog::Area, ShiftTablesSummaryDialog::SubTab>
ShiftTablesSummaryDialog::defaultTabs(const ShiftTablesSummaryView &summary)
{
    const ShiftAreaView &d = summary.dineIn;
    const ShiftAreaView &v = summary.delivery;
    const bool toDelivery = d.settled.count == 0 && (v.settled.count > 0 || (d.open.count == 0 && v.open.count > 0));
    const Area area = toDelivery ? delivery : dineIn;
    const ShiftAreaView &chosen = toDelivery ? v : d;
    return {area, chosen.settled.count > 0 ? settled : open};
}

QString ShiftTablesSummaryDialog::iqdAmount(double value, const QString &symbol)
{
    return PosMoneyText::withCurrency(IqdFinanceService::roundToQuarterDinar(value), symbol);
}

QString ShiftTablesSummaryDialog::foreignAmount(double value, const QString &symbol)
{
    return symbol + ReportMapper::formatForeign(value);
}

bool ShiftTablesSummaryDialog::showsDrawer(const ShiftFinancialView &f)
{
    return f.cashDrawerTotalIqd > 0 || f.cashIqd > 0 || f.hasDebt || f.hasCashUsd || f.hasCashEur;
}

QCoro::Task<void> ShiftTablesSummaryDialog::show(QWidget *opener, std::shared_ptr<const PosRepositories> repositories)
{
    if (!opener)
        co_return;
    auto *dialog = new ShiftTablesSummaryDialog(std::move(repositories));
    PosOverlayOptions options;
    options.barrier = PosDialogFrame::barrierColor();
    options.insets = [](const PosLayout &) { return QMargins(16, 16, 16, 16); };
    options.maxSize = [](const PosLayout &layout) {
        return dialogSize(QSize(int(layout.width()), int(layout.height())));
    };
    PosOverlay *overlay = PosOverlay::open(opener, dialog, options);
    if (!overlay) {
        delete dialog;
        co_return;
    }
    std::function<std::optional<bool>()> read = [] { return std::optional<bool>(true); };
    co_await PosOverlay::result<bool>(overlay, std::move(read));
}

void ShiftTablesSummaryDialog::close()
{
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->cancel();
}

QCoro::Task<void> ShiftTablesSummaryDialog::load()
{
    QPointer<ShiftTablesSummaryDialog> self(this);
    const std::shared_ptr<const PosRepositories> repos = m_repos;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    redraw();
    try {
        const PosReportEntity entity = co_await repos->cachedQueries.getShiftTablesSnapshot();
        if (!self || generation != m_generation)
            co_return;
        m_summary = ReportMapper::shiftTablesSummary(entity);
        m_loading = false;
        const auto [area, sub] = defaultTabs(*m_summary);
        m_area = area;
        m_subTab = sub;
        redraw();
        scrollRowsToStartLater();
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        m_error = QString::fromUtf8(e.what());
        m_loading = false;
        redraw();
    }
    emit loadFinished();
}

void ShiftTablesSummaryDialog::selectArea(Area area)
{
    m_area = area;
    redraw();
    scrollRowsToStartLater();
}

void ShiftTablesSummaryDialog::selectSubTab(SubTab tab)
{
    m_subTab = tab;
    redraw();
    scrollRowsToStartLater();
}

void ShiftTablesSummaryDialog::scrollRowsToStartLater()
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ShiftTablesSummaryDialog>(this)] {
            if (self && self->m_rowsArea->isVisible())
                self->m_rowsArea->verticalScrollBar()->setValue(0);
        },
        Qt::QueuedConnection);
}

QList<ShiftTableRowView> ShiftTablesSummaryDialog::rows() const
{
    if (!m_summary)
        return {};
    const ShiftAreaView &area = m_area == dineIn ? m_summary->dineIn : m_summary->delivery;
    const ShiftSectionView &section = m_subTab == open ? area.open : area.settled;
    return m_area == dineIn ? section.tables : section.orders;
}

QString ShiftTablesSummaryDialog::rowDetails(const ShiftTableRowView &row) const
{
    PosL10nParams params;
    if (row.orderId)
        params.append({QStringLiteral("order"), *row.orderId});
    params.append({QStringLiteral("items"), row.itemsCount});
    if (m_area == dineIn) {
        if (row.guestCount)
            params.append({QStringLiteral("guests"), *row.guestCount});
        return posL10n().t(QStringLiteral("shiftTables.rowMeta"), params);
    }
    return posL10n().t(QStringLiteral("shiftTables.deliveryRowMeta"), params);
}

void ShiftTablesSummaryDialog::build()
{
    const PosL10n &l10n = posL10n();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header on the red gradient.
    auto *header = new ShiftSummaryPainted(QSize(320, 68), [](QPainter &p, const QRect &r, const ShiftSummaryPainted &w) {
        QLinearGradient gradient(r.topLeft(), r.topRight());
        gradient.setColorAt(0, shiftHeaderDark);
        gradient.setColorAt(1, PosColors::brandRed);
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0, 0, 0, 16), 16, 16);
        p.setClipRect(r);
        p.fillPath(path, gradient);
        const bool rtl = w.rtl();
        const QRectF icon(rtl ? r.right() - 16 - 28 : r.left() + 16, r.center().y() - 14, 28, 28);
        PosIcons::paint(p, icon, PosIcons::analytics, Qt::white, 26);
        const double textLeft = rtl ? r.left() + 60 : icon.right() + 12;
        const double textRight = rtl ? icon.left() - 12 : r.right() - 60;
        const QRectF textBox(textLeft, r.top() + 10, std::max(0.0, textRight - textLeft), r.height() - 20);
        const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft);
        p.setPen(Qt::white);
        p.setFont(shiftFont(17, QFont::Black));
        p.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), textBox.height() / 2),
                   align | Qt::AlignVCenter, posL10n().t(QStringLiteral("shiftTables.summary")));
        p.setPen(QColor(255, 255, 255, 210));
        p.setFont(shiftFont(13, QFont::Normal));
        p.drawText(QRectF(textBox.left(), textBox.center().y(), textBox.width(), textBox.height() / 2),
                   align | Qt::AlignVCenter, posL10n().t(QStringLiteral("shiftTables.title")));
    });
    header->setObjectName(QStringLiteral("summaryHeader"));
    header->setEnabled(true);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->addStretch();
    QToolButton *closeIcon = PosKit::iconButton(PosIcons::close, Qt::white, 24, l10n.t(QStringLiteral("common.close")), header);
    closeIcon->setObjectName(QStringLiteral("headerClose"));
    connect(closeIcon, &QToolButton::clicked, this, &ShiftTablesSummaryDialog::close);
    headerRow->addWidget(closeIcon);
    root->addWidget(header);

    auto *body = new QWidget(this);
    m_content = new QStackedLayout(body);
    root->addWidget(body, 1);

    m_loadingView = new QWidget(body);
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new PosProgressRing(32, PosColors::brandRed, 3, m_loadingView), 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    m_content->addWidget(m_loadingView);

    m_errorView = new QWidget(body);
    auto *errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch();
    auto *errorIcon = new ShiftSummaryPainted(QSize(48, 48), [](QPainter &p, const QRect &r, const ShiftSummaryPainted &) {
        PosIcons::paint(p, QRectF(r), PosIcons::errorOutline, PosColors::dangerRed, 44);
    });
    errorColumn->addWidget(errorIcon, 0, Qt::AlignCenter);
    m_errorLabel = PosKit::label(QString(), PosRoles::fieldError, m_errorView);
    m_errorLabel->setObjectName(QStringLiteral("summaryError"));
    m_errorLabel->setWordWrap(true);
    PosKit::setAlignment(m_errorLabel, Qt::AlignCenter);
    errorColumn->addWidget(m_errorLabel);
    auto *errorRefresh = new QPushButton(PosIcons::icon(PosIcons::refresh, PosColors::brandRed),
                                         l10n.t(QStringLiteral("common.refresh")), m_errorView);
    errorRefresh->setObjectName(QStringLiteral("errorRefresh"));
    setPosRole(errorRefresh, PosRoles::outlinedButton);
    errorRefresh->setMinimumHeight(44);
    connect(errorRefresh, &QPushButton::clicked, this,
            [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); });
    errorColumn->addWidget(errorRefresh, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_content->addWidget(m_errorView);

    m_mainView = new QWidget(body);
    auto *main = new QVBoxLayout(m_mainView);
    main->setContentsMargins(12, 12, 12, 8);
    main->setSpacing(10);

    // Drawer card.
    m_drawer = new QFrame(m_mainView);
    m_drawer->setObjectName(QStringLiteral("drawerCard"));
    setPosRole(m_drawer, PosRoles::kitCard);
    m_drawerColumn = new QVBoxLayout(m_drawer);
    m_drawerColumn->setContentsMargins(14, 10, 14, 10);
    m_drawerColumn->setSpacing(6);
    m_drawerColumn->addWidget(PosKit::label(l10n.t(QStringLiteral("shiftTables.drawerSection")), PosRoles::panelTitle, m_drawer));
    auto *hint = PosKit::label(l10n.t(QStringLiteral("shiftTables.drawerHint")), PosRoles::fieldHelper, m_drawer);
    hint->setWordWrap(true);
    m_drawerColumn->addWidget(hint);
    main->addWidget(m_drawer);

    // Area tabs.
    auto *tabsRow = new QHBoxLayout;
    tabsRow->setSpacing(8);
    for (int i = 0; i < 2; ++i) {
        const bool isDelivery = i == delivery;
        auto *tab = new ShiftSummaryPainted(QSize(160, 48), [this, i, isDelivery](QPainter &p, const QRect &r,
                                                                                     const ShiftSummaryPainted &w) {
            const QColor accent = isDelivery ? shiftTeal : PosColors::brandRed;
            const bool selected = m_area == i;
            p.setPen(selected ? QPen(accent, 1.5) : QPen(PosColors::cardBorder, 1));
            p.setBrush(selected ? PosColors::withAlpha(accent, 0.12) : QColor(Qt::white));
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 12, 12);
            const QString text = posL10n().t(isDelivery ? QStringLiteral("shiftTables.deliveryTab")
                                                        : QStringLiteral("shiftTables.dineInTab"));
            const QFont font = shiftFont(15, QFont::Bold);
            const double textW = QFontMetricsF(font).horizontalAdvance(text);
            const double contentW = std::min(22 + 6 + textW, r.width() - 16.0);
            const QRectF box(r.center().x() - contentW / 2, r.top(), contentW, r.height());
            shiftIconText(p, box, w.rtl(), isDelivery ? PosIcons::deliveryDining : PosIcons::tableRestaurant, text,
                          selected ? accent : PosColors::greyText, font, 22);
        });
        tab->setObjectName(isDelivery ? QStringLiteral("deliveryTab") : QStringLiteral("dineInTab"));
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { selectArea(Area(i)); });
        m_areaTabs[i] = tab;
        tabsRow->addWidget(tab);
    }
    main->addLayout(tabsRow);

    // Sub-tab chips.
    auto *chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(8);
    for (int i = 0; i < 2; ++i) {
        const bool isSettled = i == settled;
        auto *chip = new ShiftSummaryPainted(QSize(160, 72), [this, isSettled](QPainter &p, const QRect &r,
                                                                                const ShiftSummaryPainted &w) {
            const QColor color = isSettled ? shiftGreen : PosColors::amber;
            const bool selected = (m_subTab == settled) == isSettled;
            p.setPen(selected ? QPen(color, 1.5) : QPen(PosColors::cardBorder, 1));
            p.setBrush(selected ? PosColors::withAlpha(color, 0.10) : QColor(Qt::white));
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 12, 12);
            if (!m_summary)
                return;
            const bool isDeliveryArea = m_area == delivery;
            const ShiftAreaView &area = isDeliveryArea ? m_summary->delivery : m_summary->dineIn;
            const ShiftSectionView &section = isSettled ? area.settled : area.open;
            const QString title = posL10n().t(
                isDeliveryArea ? (isSettled ? QStringLiteral("shiftTables.deliverySettledSection")
                                            : QStringLiteral("shiftTables.deliveryOpenSection"))
                               : (isSettled ? QStringLiteral("shiftTables.settledSection")
                                            : QStringLiteral("shiftTables.openSection")));
            const QString count = isDeliveryArea ? QString::number(section.count)
                                                 : QString::number(section.count) + QStringLiteral(" · ")
                                                       + QString::number(section.guestsCount);
            const Qt::Alignment align = (w.rtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            const QRectF inner = QRectF(r).adjusted(12, 6, -12, -6);
            const double third = inner.height() / 3;
            p.setPen(color.darker(115));
            p.setFont(shiftFont(13, QFont::Bold));
            p.drawText(QRectF(inner.left(), inner.top(), inner.width(), third), align,
                       QFontMetricsF(p.font()).elidedText(title, Qt::ElideRight, inner.width()));
            p.setPen(PosColors::darkText);
            p.setFont(shiftFont(13, QFont::Normal));
            p.drawText(QRectF(inner.left(), inner.top() + third, inner.width(), third), align, PosBidi::isolateLtr(count));
            p.setFont(shiftFont(14, QFont::Black));
            p.drawText(QRectF(inner.left(), inner.top() + 2 * third, inner.width(), third), align,
                       PosBidi::isolateAmount(PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(section.total)),
                                              m_summary->currencySymbol, w.layoutDirection()));
        });
        chip->setObjectName(isSettled ? QStringLiteral("settledChip") : QStringLiteral("openChip"));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectSubTab(SubTab(i)); });
        m_subChips[i] = chip;
        chipsRow->addWidget(chip);
    }
    main->addLayout(chipsRow);

    // Rows panel.
    auto *panel = new QFrame(m_mainView);
    setPosRole(panel, PosRoles::kitCard);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 8, 0, 8);
    panelColumn->setSpacing(4);
    auto *heads = new QHBoxLayout;
    heads->setContentsMargins(12, 0, 12, 0);
    m_headFirst = PosKit::label(QString(), PosRoles::tableHead, panel);
    m_headDetails = PosKit::label(QString(), PosRoles::tableHead, panel);
    auto *amountBox = new QWidget(panel);
    auto *amountColumn = new QVBoxLayout(amountBox);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(0);
    m_headAmount = PosKit::label(QString(), PosRoles::tableHead, amountBox);
    m_headRecent = PosKit::label(QString(), PosRoles::fieldHelper, amountBox);
    amountColumn->addWidget(m_headAmount);
    amountColumn->addWidget(m_headRecent);
    heads->addWidget(m_headFirst, 2);
    heads->addWidget(m_headDetails, 4);
    heads->addWidget(amountBox, 2);
    panelColumn->addLayout(heads);

    m_empty = new QWidget(panel);
    m_empty->setObjectName(QStringLiteral("rowsEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    m_emptyIcon = new ShiftSummaryPainted(QSize(44, 44), [this](QPainter &p, const QRect &r, const ShiftSummaryPainted &) {
        PosIcons::paint(p, QRectF(r), m_area == delivery ? PosIcons::deliveryDining : PosIcons::tableRestaurant,
                        PosColors::greyText, 40);
    });
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    m_emptyLabel = PosKit::label(QString(), PosRoles::emptyText, m_empty);
    PosKit::setAlignment(m_emptyLabel, Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyLabel);
    emptyColumn->addStretch();
    panelColumn->addWidget(m_empty, 1);

    m_rowsArea = new QScrollArea(panel);
    m_rowsArea->setObjectName(QStringLiteral("rowsArea"));
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(m_rowsArea);
    m_rowsHolder = new QWidget;
    m_rowsColumn = new QVBoxLayout(m_rowsHolder);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    m_rowsColumn->addStretch();
    m_rowsArea->setWidget(m_rowsHolder);
    panelColumn->addWidget(m_rowsArea, 1);
    main->addWidget(panel, 1);
    m_content->addWidget(m_mainView);

    // Footer.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 12);
    footer->setSpacing(8);
    m_footerRefresh = PosKit::iconButton(PosIcons::refresh, PosColors::darkText, 24, l10n.t(QStringLiteral("common.refresh")), this);
    m_footerRefresh->setObjectName(QStringLiteral("footerRefresh"));
    m_footerRefresh->setMinimumSize(44, 44);
    connect(m_footerRefresh, &QToolButton::clicked, this,
            [this] { posRunDetached(load(), QStringLiteral("ShiftTablesSummaryDialog: ")); });
    footer->addWidget(m_footerRefresh);
    m_closeButton = new QPushButton(l10n.t(QStringLiteral("common.close")), this);
    m_closeButton->setObjectName(QStringLiteral("footerClose"));
    setPosRole(m_closeButton, PosRoles::filledButton);
    m_closeButton->setMinimumHeight(48);
    connect(m_closeButton, &QPushButton::clicked, this, &ShiftTablesSummaryDialog::close);
    footer->addWidget(m_closeButton, 1);
    root->addLayout(footer);

}

void ShiftTablesSummaryDialog::paintEvent(QPaintEvent *)
{
    // Rounded corners over the barrier.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PosColors::pageBackground);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

void ShiftTablesSummaryDialog::redraw()
{
    m_footerRefresh->setEnabled(!m_loading);
    if (m_loading) {
        m_content->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_content->setCurrentWidget(m_errorView);
        return;
    }
    m_content->setCurrentWidget(m_mainView);
    rebuildDrawer();
    const PosL10n &l10n = posL10n();
    const bool deliveryArea = m_area == delivery;
    m_headFirst->setText(l10n.t(deliveryArea ? QStringLiteral("shiftTables.colOrder") : QStringLiteral("tables.table")));
    m_headDetails->setText(l10n.t(QStringLiteral("shiftTables.colDetails")));
    m_headAmount->setText(l10n.t(QStringLiteral("shiftTables.colAmount")));
    m_headRecent->setText(l10n.t(QStringLiteral("shiftTables.recentFirst")));
    m_headRecent->setVisible(m_subTab == settled);
    for (QAbstractButton *b : {m_areaTabs[0], m_areaTabs[1], m_subChips[0], m_subChips[1]})
        b->update();
    rebuildRows();
}

QStringList ShiftTablesSummaryDialog::drawerChipTexts() const
{
    QStringList out;
    if (!m_summary || !showsDrawer(m_summary->financial))
        return out;
    const PosL10n &l10n = posL10n();
    const ShiftFinancialView &f = m_summary->financial;
    const QString sep = QStringLiteral(": ");
    out << l10n.t(QStringLiteral("shiftTables.cashIqd")) + sep + iqdAmount(f.cashIqd, m_summary->currencySymbol);
    if (f.hasCashUsd)
        out << l10n.t(QStringLiteral("shiftTables.cashUsd")) + sep + foreignAmount(f.cashUsd, m_summary->usdSymbol);
    if (f.hasCashEur)
        out << l10n.t(QStringLiteral("shiftTables.cashEur")) + sep + foreignAmount(f.cashEur, m_summary->eurSymbol);
    if (f.hasDebt)
        out << l10n.t(QStringLiteral("shiftTables.debt")) + sep + iqdAmount(f.debtTotal, m_summary->currencySymbol);
    return out;
}

QString ShiftTablesSummaryDialog::drawerTotalText() const
{
    if (!m_summary || !showsDrawer(m_summary->financial))
        return QString();
    return posL10n().t(QStringLiteral("shiftTables.drawerTotalIqd")) + QStringLiteral(": ")
           + iqdAmount(m_summary->financial.cashDrawerTotalIqd, m_summary->currencySymbol);
}

void ShiftTablesSummaryDialog::rebuildDrawer()
{
    delete m_drawerChips;
    m_drawerChips = nullptr;
    delete m_drawerTotal;
    m_drawerTotal = nullptr;
    const bool shown = m_summary && showsDrawer(m_summary->financial);
    m_drawer->setVisible(shown);
    if (!shown)
        return;
    const ShiftFinancialView &f = m_summary->financial;
    const QString symbol = m_summary->currencySymbol;
    const Qt::LayoutDirection dir = layoutDirection();
    struct Chip
    {
        QString glyph;
        QString caption;
        QString amount;
        QColor color;
    };
    const PosL10n &l10n = posL10n();
    auto iqd = [&](double v) {
        return PosBidi::isolateAmount(PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(v)), symbol, dir);
    };
    QList<Chip> chips{{PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashIqd")), iqd(f.cashIqd), PosColors::brandRed}};
    if (f.hasCashUsd)
        chips.append({PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashUsd")),
                      PosBidi::isolateLtr(foreignAmount(f.cashUsd, m_summary->usdSymbol)), shiftBlue});
    if (f.hasCashEur)
        chips.append({PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashEur")),
                      PosBidi::isolateLtr(foreignAmount(f.cashEur, m_summary->eurSymbol)), shiftViolet});
    if (f.hasDebt)
        chips.append({PosIcons::receiptLong, l10n.t(QStringLiteral("shiftTables.debt")), iqd(f.debtTotal), PosColors::amber});
    m_drawerChips = new QWidget(m_drawer);
    m_drawerChips->setObjectName(QStringLiteral("drawerChips"));
    auto *flow = new PosFlowLayout(m_drawerChips, 8, 8);
    const QFont font = shiftFont(14, QFont::Bold);
    for (const Chip &chip : chips) {
        const QString text = chip.caption + QStringLiteral(": ") + chip.amount;
        const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 20 + 6 + 24;
        auto *widget = new ShiftSummaryPainted(QSize(w, 36), [chip, text, font](QPainter &p, const QRect &r,
                                                                               const ShiftSummaryPainted &self) {
            p.setPen(Qt::NoPen);
            p.setBrush(PosColors::withAlpha(chip.color, 0.10));
            p.drawRoundedRect(QRectF(r), 10, 10);
            shiftIconText(p, QRectF(r).adjusted(12, 0, -12, 0), self.rtl(), chip.glyph, text, chip.color, font, 20);
        });
        widget->setAccessibleName(text);
        flow->addWidget(widget);
    }
    m_drawerColumn->addWidget(m_drawerChips);
    const QString total = l10n.t(QStringLiteral("shiftTables.drawerTotalIqd")) + QStringLiteral(": ") + iqd(f.cashDrawerTotalIqd);
    m_drawerTotal = new ShiftSummaryPainted(QSize(200, 28), [total](QPainter &p, const QRect &r, const ShiftSummaryPainted &self) {
        p.setPen(shiftGreen);
        p.setFont(shiftFont(15, QFont::Black));
        p.drawText(QRectF(r), (self.rtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(total, Qt::ElideRight, r.width()));
    });
    m_drawerTotal->setObjectName(QStringLiteral("drawerTotal"));
    m_drawerTotal->setAccessibleName(total);
    m_drawerColumn->addWidget(m_drawerTotal);
}

void ShiftTablesSummaryDialog::rebuildRows()
{
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    const QList<ShiftTableRowView> list = rows();
    const bool deliveryArea = m_area == delivery;
    m_emptyLabel->setText(posL10n().t(deliveryArea ? QStringLiteral("shiftTables.deliveryEmpty")
                                                   : QStringLiteral("shiftTables.empty")));
    m_emptyIcon->update();
    m_empty->setVisible(list.isEmpty());
    m_rowsArea->setVisible(!list.isEmpty());
    const QColor areaColor = deliveryArea ? shiftTeal : PosColors::brandRed;
    const QString symbol = m_summary ? m_summary->currencySymbol : QString();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ShiftTableRowView row = list[i];
        const QString details = rowDetails(row);
        QString time;
        if (m_subTab == settled && row.confirmedAt && row.confirmedAt->isValid())
            time = PosReceiptFormat::formatDateTime12(*row.confirmedAt);
        const bool even = i % 2 == 0;
        const bool hasTags = row.isHospitality || row.isDebt;
        const int height = 44 + (time.isEmpty() ? 0 : 18) + (hasTags ? 22 : 0);
        auto *widget = new ShiftSummaryPainted(
            QSize(320, std::max(60, height)),
            [row, details, time, even, areaColor, symbol](QPainter &p, const QRect &r, const ShiftSummaryPainted &self) {
                if (even)
                    p.fillRect(r, PosColors::withAlpha(PosColors::pageBackground, 0.6));
                const bool rtl = self.rtl();
                const double unit = (r.width() - 24) / 8.0;
                auto column = [&](double start, double span) {
                    const double left = 12 + start * unit;
                    return rtl ? QRectF(r.width() - left - span * unit, r.top(), span * unit, r.height())
                               : QRectF(left, r.top(), span * unit, r.height());
                };
                const QRectF first = column(0, 2);
                const QRectF second = column(2, 4);
                const QRectF third = column(6, 2);
                // The label's badge, 56 wide at the leading side of its column.
                const QRectF badge(rtl ? first.right() - 56 : first.left(), r.center().y() - 20, 56, 40);
                p.setPen(Qt::NoPen);
                p.setBrush(areaColor);
                p.drawRoundedRect(badge, 10, 10);
                p.setPen(Qt::white);
                p.setFont(shiftFont(13, QFont::Black));
                const QFontMetricsF bfm(p.font());
                QString label = row.label;
                if (bfm.horizontalAdvance(label) > badge.width() - 8) {
                    // Two lines at most, cut with an ellipsis.
                    p.drawText(badge.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap,
                               bfm.elidedText(label, Qt::ElideRight, 2 * (badge.width() - 8)));
                } else {
                    p.drawText(badge, Qt::AlignCenter, label);
                }
                const Qt::Alignment lead = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                double y = r.top() + 10;
                p.setPen(PosColors::darkText);
                p.setFont(shiftFont(13, QFont::DemiBold));
                p.drawText(QRectF(second.left(), y, second.width(), 22), lead,
                           QFontMetricsF(p.font()).elidedText(details, Qt::ElideRight, second.width()));
                y += 22;
                if (!time.isEmpty()) {
                    p.setPen(PosColors::greyText);
                    p.setFont(shiftFont(12, QFont::Normal));
                    p.drawText(QRectF(second.left(), y, second.width(), 18), lead, PosBidi::isolateLtr(time));
                    y += 18;
                }
                double tagX = rtl ? second.right() : second.left();
                auto tag = [&](const QString &text, const QColor &color) {
                    const QFont f = shiftFont(11, QFont::Bold);
                    const double w = QFontMetricsF(f).horizontalAdvance(text) + 14;
                    const QRectF box(rtl ? tagX - w : tagX, y + 2, w, 18);
                    p.setPen(Qt::NoPen);
                    p.setBrush(PosColors::withAlpha(color, 0.12));
                    p.drawRoundedRect(box, 9, 9);
                    p.setPen(color);
                    p.setFont(f);
                    p.drawText(box, Qt::AlignCenter, text);
                    tagX = rtl ? tagX - w - 6 : tagX + w + 6;
                };
                if (row.isHospitality)
                    tag(posL10n().t(QStringLiteral("order.hospitality")), PosColors::brandRed);
                if (row.isDebt)
                    tag(posL10n().t(QStringLiteral("shiftTables.debt")), PosColors::amber);
                p.setPen(areaColor);
                p.setFont(shiftFont(14, QFont::Black));
                const QString amount = PosBidi::isolateAmount(
                    PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(row.total)), symbol, self.layoutDirection());
                p.drawText(third, lead, QFontMetricsF(p.font()).elidedText(amount, Qt::ElideRight, third.width()));
            });
        widget->setObjectName(QStringLiteral("summaryRow"));
        widget->setAccessibleName(row.label + QLatin1Char(' ') + details + QLatin1Char(' ') + iqdAmount(row.total, symbol));
        m_rowsColumn->insertWidget(m_rowsColumn->count() - 1, widget);
        m_rowWidgets.append(widget);
    }
}
