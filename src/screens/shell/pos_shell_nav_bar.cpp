/*
 * Builds the shell's row of tab buttons, marks the chosen one and reports taps. A tab's position
 * in the list is also its button's id in the exclusive group, its index in m_buttons and the
 * number that destinationChosen carries, so these must stay in the same order. The pending count
 * reaches the screen as a badge that the online-orders button paints over itself. Labels come from
 * retranslate() and the height from the window watch, not from the code that creates the buttons.
 */
#include "screens/shell/pos_shell_nav_bar.h"

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_window_watch.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// A destination whose icon may carry a count in the accent colour at its top end corner.
class ShellNavDestination : public QToolButton
{
public:
    using QToolButton::QToolButton;

    // A plain field: whoever changes it must also call update(), or the old count stays on screen.
    QString badge;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The button paints itself first, so the badge lies over the icon.
        QToolButton::paintEvent(event);
        if (badge.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPixelSize(PosTextSize::small);
        f.setBold(true);
        painter.setFont(f);
        const double h = 18;
        // Never narrower than it is high: a digit 7 px wide gives 17, raised to 18 and so a
        // circle, while a text 20 px wide gives a pill of 30.
        const double w = std::max(h, double(QFontMetrics(f).horizontalAdvance(badge)) + 10);
        // Over the icon's top end corner: the icon sits centred in the upper part of the button.
        const double iconHalf = iconSize().width() / 2.0;
        // With a button 100 wide and an icon 24 wide the badge is centred at 62 left to right, and
        // at 38 right to left.
        const double cx = width() / 2.0 + (layoutDirection() == Qt::RightToLeft ? -iconHalf : iconHalf);
        const QRectF box(cx - w / 2.0, 2, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(posRoleColor(PosColorRole::accent));
        painter.drawRoundedRect(box, h / 2.0, h / 2.0);
        painter.setPen(posRoleColor(PosColorRole::onAccent));
        painter.drawText(box, Qt::AlignCenter, badge);
    }
};

} // namespace

PosShellNavBar::PosShellNavBar(QList<PosShellTab> tabs, QWidget *parent)
    : QWidget(parent)
    , m_tabs(std::move(tabs))
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("shellNavBar"));
    setPosRole(this, PosRoles::navigationBar);
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    // Little room above and below: the label's Arabic letters reach far below the line (the dots
    // of a final yeh), and the bar's height is fixed.
    row->setContentsMargins(PosPadding::strip);
    row->setSpacing(PosSpace::small);
    m_group->setExclusive(true);
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto *button = new ShellNavDestination(this);
        button->setObjectName(QStringLiteral("shellDestination_%1").arg(i));
        setPosRole(button, PosRoles::navigationItem);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(PosIcons::icon(PosShellTabs::glyph(m_tabs[i]), posRoleColor(PosColorRole::mutedText), posRoleColor(PosColorRole::accent)));
        button->setIconSize(QSize(PosSize::shellNavIcon, PosSize::shellNavIcon));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A tap on a tab leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        m_group->addButton(button, i);
        m_buttons.append(button);
        row->addWidget(button, 1);
    }
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
    // idClicked comes from clicks only, so setSelectedIndex() moves the mark without sending
    // destinationChosen back to its caller.
    connect(m_group, &QButtonGroup::idClicked, this, &PosShellNavBar::destinationChosen);
    m_watch = new PosWindowWatch(this, [this](const PosLayout &layout) { setFixedHeight(int(layout.shellNavBarHeight())); });
    PosKit::onLanguage(this, [this](const PosL10n &) { retranslate(); });
}

// An index out of range is ignored and the selection stays; the exclusive group unchecks the
// previous button.
void PosShellNavBar::setSelectedIndex(int index)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

int PosShellNavBar::selectedIndex() const
{
    // Gives -1 when no button is checked, as in a bar without tabs.
    return m_group->checkedId();
}

void PosShellNavBar::setPendingCount(qint64 count)
{
    // Kept even when the bar has no online-orders tab, so pendingCount() still answers.
    m_pending = count;
    const int at = int(m_tabs.indexOf(PosShellTab::appOrders));
    if (at < 0)
        return;
    // The cast holds because the constructor puts nothing but ShellNavDestination objects in
    // m_buttons.
    auto *button = static_cast<ShellNavDestination *>(m_buttons[at]);
    // Zero or a negative count gives an empty text, which hides the badge.
    const QString text = count > 0 ? QString::number(count) : QString();
    if (button->badge != text) {
        button->badge = text;
        button->update();
    }
}

QToolButton *PosShellNavBar::destination(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QString PosShellNavBar::badgeText() const
{
    const int at = int(m_tabs.indexOf(PosShellTab::appOrders));
    return at < 0 ? QString() : static_cast<ShellNavDestination *>(m_buttons[at])->badge;
}

void PosShellNavBar::retranslate()
{
    const PosL10n &l10n = posL10n();
    for (int i = 0; i < m_tabs.size(); ++i)
        m_buttons[i]->setText(l10n.t(PosShellTabs::labelKey(m_tabs[i])));
}

#include "moc_pos_shell_nav_bar.cpp"
