#include "screens/table_order/table_order_tender_parts.h"

#include "l10n/pos_locale_controller.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace TableOrderTenderParts {

SummaryBoxWidget::SummaryBoxWidget(const PosBoxLook &look, const QString &caption, const char *valueRole,
                                   QWidget *parent)
    : PosDecoratedBox(look, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_caption = PosKit::label(caption, PosRoles::tenderCaption, this);
    m_caption->setWordWrap(true);
    m_caption->installEventFilter(this);
    m_value = PosKit::label(QString(), valueRole, this);
    // The dialogs isolate the figure, so the amount reads in the page's order with its sign.
    m_value->setTextFormat(Qt::PlainText);
    PosKit::setAlignment(m_value, Qt::AlignTrailing | Qt::AlignVCenter);
}

void SummaryBoxWidget::setMargins(const QMargins &margins)
{
    if (margins == m_margins)
        return;
    m_margins = margins;
    updateGeometry();
    placeLabels();
}

int SummaryBoxWidget::captionWidthFor(int width) const
{
    const int inner = width - m_margins.left() - m_margins.right();
    // No wider than its one line: while that fits, a new value leaves the caption where it was.
    return std::clamp(inner - spacing - m_value->sizeHint().width(), 0, m_caption->sizeHint().width());
}

int SummaryBoxWidget::captionHeightFor(int captionWidth) const
{
    if (m_caption->isHidden())
        return 0;
    auto it = m_captionHeights.constFind(captionWidth);
    if (it != m_captionHeights.constEnd())
        return *it;
    const int height = m_caption->heightForWidth(captionWidth);
    return *m_captionHeights.insert(captionWidth, height < 0 ? m_caption->sizeHint().height() : height);
}

QSize SummaryBoxWidget::sizeHint() const
{
    const int width = m_margins.left() + m_caption->sizeHint().width() + spacing + m_value->sizeHint().width()
                      + m_margins.right();
    return {width, heightForWidth(width)};
}

QSize SummaryBoxWidget::minimumSizeHint() const
{
    // Narrower, the caption wraps: the height for a width says how much taller it gets.
    const int width = m_margins.left() + m_caption->minimumSizeHint().width() + spacing
                      + m_value->sizeHint().width() + m_margins.right();
    return {width, heightForWidth(sizeHint().width())};
}

int SummaryBoxWidget::heightForWidth(int width) const
{
    const int row = std::max(captionHeightFor(captionWidthFor(width)), m_value->sizeHint().height());
    return m_margins.top() + row + m_margins.bottom();
}

void SummaryBoxWidget::placeLabels()
{
    const QRect inner = rect().marginsRemoved(m_margins);
    const int valueWidth = std::min(m_value->sizeHint().width(), inner.width());
    const int captionWidth = captionWidthFor(width());
    const QRect caption(inner.left(), inner.top(), captionWidth, inner.height());
    const int valueHeight = std::min(m_value->sizeHint().height(), inner.height());
    const QRect value(inner.right() + 1 - valueWidth, inner.top() + (inner.height() - valueHeight) / 2, valueWidth,
                      valueHeight);
    m_caption->setGeometry(QStyle::visualRect(layoutDirection(), rect(), caption));
    m_value->setGeometry(QStyle::visualRect(layoutDirection(), rect(), value));
}

bool SummaryBoxWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A label's text or look changed: the dialog lays out again only for a new height.
        if (heightForWidth(width()) != height())
            updateGeometry();
        placeLabels();
        return true;
    case QEvent::LayoutDirectionChange:
    case QEvent::Show:
        placeLabels();
        break;
    default:
        break;
    }
    return PosDecoratedBox::event(event);
}

bool SummaryBoxWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_caption
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::Polish))
        m_captionHeights.clear();
    return PosDecoratedBox::eventFilter(watched, event);
}

void SummaryBoxWidget::resizeEvent(QResizeEvent *event)
{
    PosDecoratedBox::resizeEvent(event);
    placeLabels();
}

SummaryBoxWidget *summaryBox(const QString &caption, const char *valueRole, bool greenTint, QWidget *parent)
{
    PosBoxLook look;
    if (greenTint) {
        look.fill = posRoleColor(PosColorRole::success, 0.08);
        look.borderColor = posRoleColor(PosColorRole::success, 0.35);
    } else {
        look.fill = posRoleColor(PosColorRole::softGround);
        look.borderColor = posRoleColor(PosColorRole::line);
    }
    return new SummaryBoxWidget(look, caption, valueRole, parent);
}

void prepareAmountField(QLineEdit *field, bool padShown)
{
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (padShown) {
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else {
        field->setAttribute(Qt::WA_InputMethodEnabled, true);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
}

Sizing sizingFor(const PosLayout &layout)
{
    // At 900 rows the full form's tallest dialog (the two-currency one, about 780 high) still fits
    // under 88 % of the height; the common short tills are 768 and 800 high.
    constexpr double fullPadMinHeight = 900;
    Sizing out;
    out.padShown = layout.useTouchNumericKeyboard();
    out.compact = layout.isCompact();
    out.shortWindow = out.padShown && layout.height() < fullPadMinHeight;
    out.tight = out.padShown && (out.compact || out.shortWindow);
    // Stacked, the two-currency dialog's last key row fits from 768 rows (a full 1024 x 768 or
    // 1366 x 768 window), not on the terminal's 720-row window of a 1280 x 800 screen.
    constexpr double padBesideBelowHeight = 768;
    out.padBeside = out.padShown && layout.height() < padBesideBelowHeight;
    return out;
}

QVBoxLayout *bodyColumn(QWidget *dialog, const Sizing &sizing)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    if (!sizing.padBeside) {
        dialog->setLayout(column);
        return column;
    }
    auto *row = new QHBoxLayout(dialog);
    row->setContentsMargins(PosPadding::none);
    row->setSpacing(PosSpace::medium);
    // The fields take the larger share; three keys a row stay wide enough for a finger.
    row->addLayout(column, 3);
    return column;
}

void placePad(QWidget *dialog, QVBoxLayout *column, QWidget *pad, const Sizing &sizing)
{
    if (sizing.padBeside) {
        static_cast<QHBoxLayout *>(dialog->layout())->addWidget(pad, 2, Qt::AlignTop);
        return;
    }
    column->addSpacing(sizing.tight ? PosSpace::small : PosSpace::regular);
    column->addWidget(pad);
}

QLabel *noteRoom(QWidget *parent)
{
    QLabel *room = PosKit::label(QStringLiteral(" "), PosRoles::tenderNote, parent);
    room->setObjectName(QStringLiteral("tenderNoteRoom"));
    room->setContentsMargins(0, PosSpace::snug, 0, 0);
    return room;
}

int actionHeight(bool compact)
{
    return compact ? PosTap::actionTight : PosTap::action;
}

} // namespace TableOrderTenderParts
