#include "screens/table_order/table_order_cart_panel.h"

#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_body.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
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
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TableOrderCartPanel::TableOrderCartPanel(const TableOrderBody *body, CartLineList::LinesSource lines,
                                         CartLineList::FactsSource facts, CartLineCardActions actions, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
{
    setObjectName(QStringLiteral("cartPanelContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);

    auto *header = m_header = new QWidget(this);
    header->setObjectName(QStringLiteral("cartHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(PosPadding::panel);
    headerRow->setSpacing(PosSpace::small);
    headerRow->addWidget(new PosIconView(QStringLiteral("receipt_long"), 20, posRoleColor(PosColorRole::text), header));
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
    m_progress->setFixedHeight(PosOrderSize::busyBar);
    column->addWidget(m_progress);

    m_list = new CartLineList(std::move(lines), std::move(facts), std::move(actions), this);
    column->addWidget(m_list, 1);

    // The lines give way to the footer: they scroll in whatever height is left, down to a strip
    // that still shows a line is there.
    QSizePolicy listPolicy = m_list->sizePolicy();
    listPolicy.setVerticalPolicy(QSizePolicy::Ignored);
    m_list->setSizePolicy(listPolicy);
    m_list->setMinimumHeight(PosTap::large);
    m_footer = new TableOrderCartFooter(this);
    // A cart docked under the menu may be lower than even the footer's least: there the footer
    // scrolls as a whole, buttons included. Elsewhere it is never lower than the footer.
    m_footerScroll = new QScrollArea(this);
    m_footerScroll->setObjectName(QStringLiteral("cartFooterScroll"));
    m_footerScroll->setFrameShape(QFrame::NoFrame);
    m_footerScroll->setWidgetResizable(true);
    m_footerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footerScroll->setWidget(m_footer);
    posEnableFingerScroll(m_footerScroll);
    column->addWidget(m_footerScroll);
    connect(m_footer, &TableOrderCartFooter::contentChanged, this, [this] { fitFooter(); });
    // Styled sizes are known only once the footer is polished: fit again whenever it or the lines
    // lay out.
    m_footer->installEventFilter(this);
    m_list->widget()->installEventFilter(this);

    PosKit::onLanguage(this, [this](const PosL10n &) { m_list->refreshAll(); });
    PosKit::setShown(m_progress, m_state.lineBusy);
    refreshHeader();
    placeFooter();
}

void TableOrderCartPanel::showState(const CartPanelState &state)
{
    m_state = state;
    refreshHeader();
    PosKit::setShown(m_progress, m_state.lineBusy);
}

void TableOrderCartPanel::linesChanged()
{
    m_list->scheduleReconcile();
}

void TableOrderCartPanel::cartChanged()
{
    m_list->reconcile();
}

void TableOrderCartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFooter();
}

bool TableOrderCartPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_footer || watched == m_list->widget()) && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { fitFooter(); });
    return QWidget::eventFilter(watched, event);
}

void TableOrderCartPanel::placeFooter()
{
    const TableOrderBody *body = m_body;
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
    m_footerShrinks = bottomLayout && !phonePrimary;
    // An 800-wide till gives the cart beside the menu about one line under the footer's natural
    // height: there the lines keep three before the footer, which then scrolls.
    m_besideLow = !bottomLayout && layout.isCompact();
    m_footerMode = mode;
    mode.tight = m_footer->mode().tight && m_besideLow;
    m_footer->setMode(mode);
    // Beside the menu a footer lower than its content says so with its bar.
    m_footerScroll->setVerticalScrollBarPolicy(bottomLayout ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitFooter();
}

void TableOrderCartPanel::fitFooter()
{
    // The footer spans the panel. The lines give way first, down to two whole lines; then the
    // footer's totals and note scroll above its buttons, which stay whole in sight; only then do
    // the lines give way further, down to their least.
    const int w = std::max(1, width());
    const int room = height() - m_header->sizeHint().height() - (m_progress->isHidden() ? 0 : m_progress->height());
    if (!m_footerShrinks && !m_footerMode.phonePrimary) {
        fitFooterBeside(room);
        return;
    }
    const int natural = m_footer->naturalHeight(w);
    const int least = std::min(natural, m_footer->leastHeight(w));
    const int lines = std::max(m_list->minimumHeight(), m_list->heightShowing(2));
    const int footer = std::clamp(room - lines, least, natural);
    m_footer->setFixedHeight(footer);
    const int shown = m_footerShrinks ? std::clamp(room - m_list->minimumHeight(), std::min(footer, int(PosTap::large)), footer)
                                      : footer;
    m_footerScroll->setFixedHeight(shown);
}

void TableOrderCartPanel::fitFooterBeside(int room)
{
    if (m_besideLow) {
        fitFooterBesideLow(room);
        return;
    }
    // Only a window lower than any till's leaves the lines less than their least: there the
    // footer scrolls.
    const int natural = m_footer->naturalHeight(std::max(1, width()));
    showFooter(std::min(natural, room - m_list->minimumHeight()));
}

void TableOrderCartPanel::fitFooterBesideLow(int room)
{
    // In order of need: the totals, two whole lines, a third, then the rest of the footer (its
    // note and buttons, which the toolbar repeats) reached by scrolling it.
    const int w = std::max(1, width());
    const int least = m_list->minimumHeight();
    // The form is chosen by the lines at their tallest (beside their bar), so that the bar coming
    // and going cannot swing it.
    const bool tight = room - std::max(least, m_list->heightShowing(3, true)) < m_footer->naturalHeightIn(false, w);
    if (tight != m_footer->mode().tight) {
        CartFooterMode mode = m_footerMode;
        mode.tight = tight;
        // Laid out anew: the footer's change brings this back with its new height.
        m_footer->setMode(mode);
        return;
    }
    const int three = std::max(least, m_list->heightShowing(3));
    int shown = room - three;
    if (shown < m_footer->totalsHeight())
        shown = std::min(m_footer->totalsHeight(), room - std::max(least, m_list->heightShowing(2)));
    showFooter(shown);
}

void TableOrderCartPanel::showFooter(int shown)
{
    const int w = std::max(1, width());
    // Scrolling, the footer's bar stands in its inset at the end edge: its content keeps its width.
    const int bar = m_footerScroll->verticalScrollBar()->sizeHint().width();
    const bool scrolls =
        m_footerScroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && shown < m_footer->naturalHeight(w);
    m_footer->setBarBeside(scrolls ? bar : 0);
    const int natural = m_footer->naturalHeight(scrolls ? std::max(1, w - bar) : w);
    m_footer->setFixedHeight(natural);
    m_footerScroll->setFixedHeight(std::clamp(shown, std::min(natural, int(PosTap::large)), natural));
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

void TableOrderCartPanel::refreshHeader()
{
    m_title->setText(m_state.title);
    const std::optional<qint64> &id = m_state.orderId;
    m_number->setText(id ? QStringLiteral("#") + QString::number(*id) : QString());
    PosKit::setShown(m_number, id.has_value());
}

#include "moc_table_order_cart_panel.cpp"
