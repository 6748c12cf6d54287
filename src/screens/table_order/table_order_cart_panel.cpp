#include "screens/table_order/table_order_cart_panel.h"

#include "application/table_order_flow_bundle.h"
#include "application/table_order_session.h"
#include "domain/models/pos_order_state_model.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_body.h"
#include "screens/table_order/table_order_screen.h"
#include "screens/table_order/table_order_screen_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_layout.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TableOrderCartPanel::TableOrderCartPanel(TableOrderScreen *screen, CartLineCardActions actions, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("cartPanelContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("cartHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(new PosIconView(QStringLiteral("receipt_long"), 20, PosColors::darkText, header));
    m_title = new PosElidedLabel(QString(), 1, header);
    m_title->setObjectName(QStringLiteral("cartTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    headerRow->addWidget(m_title, 1);
    m_number = PosKit::label(QString(), PosRoles::optionSubtitle, header);
    m_number->setObjectName(QStringLiteral("cartOrderNumber"));
    headerRow->addWidget(m_number);
    column->addWidget(header);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("cartLineBusy"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    column->addWidget(m_progress);

    m_list = new CartLineList([this] {
        const auto &state = m_screen->orderState().state();
        return state ? state->lines() : QList<PosOrderLineView>();
    },
                              [this](qint64 id) { return factsFor(id); }, std::move(actions), this);
    column->addWidget(m_list, 1);

    m_footer = new TableOrderCartFooter(screen, this);
    m_footerScroll = new QScrollArea(this);
    m_footerScroll->setObjectName(QStringLiteral("cartFooterScroll"));
    m_footerScroll->setFrameShape(QFrame::NoFrame);
    m_footerScroll->setWidgetResizable(true);
    m_footerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footerScroll->setWidget(m_footer);
    posEnableFingerScroll(m_footerScroll);
    column->addWidget(m_footerScroll);
    connect(m_footer, &TableOrderCartFooter::contentChanged, this, [this] { fitFooter(); });
    // Styled sizes are known only once the footer is polished: fit again whenever it lays out.
    m_footer->installEventFilter(this);

    connect(&screen->orderState(), &PosOrderStateModel::versionChanged, this, [this] {
        refreshHeader();
        m_list->scheduleReconcile();
    });
    connect(screen->controller(), &TableOrderScreenController::cartLineChanged, this, [this] {
        PosKit::setShown(m_progress, m_screen->controller()->lineBusy());
        m_list->reconcile();
    });
    PosKit::onLanguage(this, [this](const PosL10n &) {
        refreshHeader();
        m_list->refreshAll();
    });
    PosKit::setShown(m_progress, screen->controller()->lineBusy());
    refreshHeader();
    placeFooter();
}

void TableOrderCartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFooter();
}

bool TableOrderCartPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_footer && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { fitFooter(); });
    return QWidget::eventFilter(watched, event);
}

void TableOrderCartPanel::placeFooter()
{
    const TableOrderBody *body = m_screen->body();
    const TableOrderBody::Placement placement = body ? body->placement() : TableOrderBody::Placement::sideBySide;
    const QSize area = body && body->width() > 0 ? body->size() : size();
    const PosLayout layout = PosLayout::fromConstraints(area.width(), area.height());
    const bool bottomLayout = placement != TableOrderBody::Placement::sideBySide;
    const bool phonePrimary = placement == TableOrderBody::Placement::phone;
    CartFooterMode mode;
    mode.phonePrimary = phonePrimary;
    mode.phoneMode = layout.isPhone() && (bottomLayout || phonePrimary);
    mode.narrow = (layout.compactCartFooter() || width() < 360) && !mode.phoneMode;
    mode.verticalMargin = mode.phoneMode ? 8 : 12;
    // Four buttons one per line take about 200 of a side cart that a 600-high window leaves 540
    // high, and the lines would get one card's room.
    mode.withoutButtons = !bottomLayout && mode.narrow && area.height() < kStackedButtonsMinHeight;
    // Docked under the menu, the footer gives way and scrolls; elsewhere it keeps its height.
    m_footerShrinks = bottomLayout && !phonePrimary;
    m_footer->setMode(mode);
    fitFooter();
}

void TableOrderCartPanel::fitFooter()
{
    // The footer spans the panel (the scroll area has no frame and shows no bar at its height).
    const int w = std::max(1, width());
    const int natural = m_footer->hasHeightForWidth() ? m_footer->heightForWidth(w) : m_footer->sizeHint().height();
    const int wanted = std::max(natural, m_footer->minimumSizeHint().height());
    m_footerScroll->setMaximumHeight(wanted);
    m_footerScroll->setMinimumHeight(m_footerShrinks ? std::min(wanted, 48) : wanted);
}

QString TableOrderCartPanel::titleText() const
{
    return m_title->text();
}

QString TableOrderCartPanel::orderNumberText() const
{
    return m_number->isHidden() ? QString() : m_number->text();
}

bool TableOrderCartPanel::progressShown() const
{
    return !m_progress->isHidden();
}

CartLineCardFacts TableOrderCartPanel::factsFor(qint64 lineId) const
{
    CartLineCardFacts f;
    f.requiresKitchen = m_screen->requiresKitchen();
    f.perms = m_screen->perms();
    f.partialPrintMode = m_screen->partialPrintMode();
    f.selected = m_screen->flow()->session()->printLineIds.contains(lineId);
    f.lineBusy = m_screen->controller()->lineBusy();
    f.currencyUnit = m_screen->currencyUnit();
    return f;
}

void TableOrderCartPanel::refreshHeader()
{
    const PosL10n &l10n = posL10n();
    m_title->setText(m_screen->useMarketLabels()
                         ? l10n.t(QStringLiteral("order.marketOrderTitle"))
                         : l10n.t(QStringLiteral("order.table"), {{QStringLiteral("table"), m_screen->tableDisplayText()}}));
    const std::optional<qint64> id = m_screen->orderId();
    m_number->setText(id ? QStringLiteral("#") + QString::number(*id) : QString());
    PosKit::setShown(m_number, id.has_value());
}
