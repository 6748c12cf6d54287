/*
 * Draws two kinds of tappable choice for dialogs: a wide row with icon, texts and chevron, and an
 * upright tinted tile. Both are plain abstract buttons whose content is made of child widgets in a
 * layout, while paintEvent() paints just the frame behind them through the shared optionFrame().
 * The pressed look comes from isDown() at paint time, so the classes store no pressed state of
 * their own.
 */
#include "screens/table_order/table_order_dialog_option.h"

#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// An upright tile: its icon and label stand in the middle.
constexpr QMargins kOptionTilePadding{8, 16, 8, 16};

void optionFrame(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1-wide pen is centred on its path, so the path is inset by half a pixel to keep the stroke
    // inside the widget. With a width of 100 the path runs from 0.5 to 99.5 and the line covers 0
    // to 100.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::control, PosRadius::control);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

} // namespace

TableOrderDialogOption::TableOrderDialogOption(const QString &title, const QString &subtitle,
                                               const QString &iconGlyph, QWidget *parent)
    : QAbstractButton(parent)
{
    // The button's own text is not painted; the title label below shows it.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a tap does not pull the focus away from where it is.
    setFocusPolicy(Qt::TabFocus);
    // Not Fixed: a layout caps a Fixed item at its size hint, which knows nothing of wrapped lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapped titles need more height in a narrow dialog, so the height has to be worked out from
    // the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(PosPadding::panel);
    row->setSpacing(PosSpace::medium);
    auto *icon = new PosIconView(iconGlyph, 22, posRoleColor(PosColorRole::accent), this);
    icon->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    auto *titleLabel = new PosElidedLabel(title, 2, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    setPosRole(titleLabel, PosRoles::optionTitle);
    texts->addWidget(titleLabel);
    // An empty subtitle adds no label, so the title takes no extra spacing and stands centred
    // beside the icon.
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new PosElidedLabel(subtitle, 2, this);
        subtitleLabel->setObjectName(QStringLiteral("subtitle"));
        setPosRole(subtitleLabel, PosRoles::optionSubtitle);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    m_chevron = new PosIconView(PosIcons::chevronLeft, 20, posRoleColor(PosColorRole::mutedText), this);
    m_chevron->setObjectName(QStringLiteral("chevron"));
    // Replaces the glyph given above at once, so the chevron fits the direction the widget has
    // now; changeEvent() repeats this when the direction changes.
    pointChevronForward();
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // The children cover much of the button, and presses on them have to reach it for clicked()
    // and isDown() to work.
    PosKit::passTapsThrough(this);
}

void TableOrderDialogOption::pointChevronForward()
{
    m_chevron->setGlyph(layoutDirection() == Qt::RightToLeft ? PosIcons::chevronLeft : PosIcons::chevronRight);
}

void TableOrderDialogOption::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        pointChevronForward();
    QAbstractButton::changeEvent(event);
}

void TableOrderDialogOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    optionFrame(painter, rect(), posRoleColor(isDown() ? PosColorRole::softGround : PosColorRole::surface),
                posRoleColor(PosColorRole::line));
}

TableOrderDialogActionButton::TableOrderDialogActionButton(const QString &label, const QString &iconGlyph,
                                                           const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kOptionTilePadding);
    column->setSpacing(PosSpace::small);
    auto *icon = new PosIconView(iconGlyph, 28, color, this);
    icon->setObjectName(QStringLiteral("icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *caption = new PosElidedLabel(label, 2, this);
    caption->setObjectName(QStringLiteral("label"));
    setPosRole(caption, PosRoles::actionTile);
    caption->setHorizontalAlignment(Qt::AlignHCenter);
    // The tint starts from the palette the caption has after its role is set and replaces just the
    // text colour. Setting the role later could undo it.
    QPalette tinted = caption->palette();
    tinted.setColor(QPalette::WindowText, color);
    caption->setPalette(tinted);
    column->addWidget(caption);
    PosKit::passTapsThrough(this);
}

void TableOrderDialogActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // One colour serves the whole tile: a faint fill at 0.06 that deepens to 0.14 while pressed,
    // inside a border at 0.35.
    QColor fill = PosColors::withAlpha(m_color, isDown() ? 0.14 : 0.06);
    optionFrame(painter, rect(), fill, PosColors::withAlpha(m_color, 0.35));
}

#include "moc_table_order_dialog_option.cpp"
