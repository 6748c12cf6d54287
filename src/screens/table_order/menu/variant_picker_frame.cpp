#include "screens/table_order/menu/variant_picker_frame.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_text_scaler.h"
#include "theme/pos_theme.h"
#include "theme/pos_typography.h"
#include "util/pos_menu_color.h"
#include "widgets/pos_decorated_box.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/table_order_ui.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// The weight form's header band, shaded along the reading direction.
class VariantPickerBand : public QWidget
{
public:
    VariantPickerBand(bool shaded, double radius, QWidget *parent)
        : QWidget(parent)
        , m_shaded(shaded)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The frame's rounded top corners stay round under the band.
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_radius), m_radius, m_radius);
        painter.setClipPath(band);
        if (m_shaded) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            QLinearGradient shade(rtl ? QPointF(width(), 0) : QPointF(0, 0), rtl ? QPointF(0, 0) : QPointF(width(), 0));
            shade.setColorAt(0, VariantPickerParts::shadeStart);
            shade.setColorAt(1, PosColors::brandRed);
            painter.fillRect(rect(), shade);
            return;
        }
        painter.fillRect(rect(), PosColors::white);
        painter.fillRect(QRect(0, height() - 1, width(), 1), PosColors::cardBorder);
    }

private:
    bool m_shaded;
    double m_radius;
};

} // namespace

VariantPickerFrame::VariantPickerFrame(Look look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::none);
    auto *header = new QWidget(this);
    m_headerBox = new QVBoxLayout(header);
    m_headerBox->setContentsMargins(PosPadding::none);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("variantPickerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    posEnableFingerScroll(m_scroll);
    m_body = new QWidget;
    m_bodyBox = new QVBoxLayout(m_body);
    m_bodyBox->setContentsMargins(16, 14, 16, 14);
    m_bodyBox->setSpacing(PosSpace::regular);
    m_scroll->setWidget(m_body);
    // The frame's own colour shows through (the scroll area fills its widget otherwise).
    m_body->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_buttons = new QWidget(this);
    m_buttonRow = new QHBoxLayout(m_buttons);
    m_buttonRow->setContentsMargins(16, 8, 16, 14);
    m_buttonRow->setSpacing(PosSpace::regular);
    column->addWidget(m_buttons);
}

int VariantPickerFrame::heightForWidth(int width) const
{
    const QWidget *header = m_headerBox->parentWidget();
    const int headerHeight = header->hasHeightForWidth() ? header->heightForWidth(width) : header->sizeHint().height();
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : m_body->sizeHint().height();
    return headerHeight + bodyHeight + m_buttons->sizeHint().height() + 2;
}

QSize VariantPickerFrame::sizeHint() const
{
    return {m_look.maxWidth, heightForWidth(m_look.maxWidth)};
}

void VariantPickerFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius, m_look.radius);
    painter.fillPath(frame, m_look.background);
    painter.setClipPath(frame);
    painter.setPen(QPen(PosColors::cardBorder, 1));
    painter.drawPath(frame);
}

namespace VariantPickerParts {

QFont font(const QWidget *widget, double size, int weight)
{
    return PosTypography::arabic({.fontSize = size, .fontWeight = weight}).toFont(widget->font(), PosTextScaler::current());
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel *label(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font(label, size, weight));
    setTextColor(label, color);
    return label;
}



QToolButton *header(QVBoxLayout *box, bool shaded, const QString &glyph, const QString &title,
                                 const QString &itemName)
{
    QWidget *host = box->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(PosSpace::medium);
    auto *tile = new PosDecoratedBox(
        PosBoxLook{.fill = shaded ? PosColors::withAlpha(PosColors::white, 0.18) : iconTile,
                   .radius = 12, .borderWidth = 0, .borderColor = Qt::transparent},
        host);
    tile->setFixedSize(42, 42);
    auto *tileBox = new QVBoxLayout(tile);
    tileBox->setContentsMargins(PosPadding::none);
    tileBox->addWidget(new PosIconView(glyph, 22, shaded ? PosColors::white : PosColors::darkText, tile), 0,
                       Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(PosSpace::hairline);
    QLabel *titleLabel = label(title, 12, 700,
                                            shaded ? PosColors::withAlpha(PosColors::white, 0.9) : PosColors::greyText,
                                            host);
    titleLabel->setObjectName(QStringLiteral("variantPickerTitle"));
    texts->addWidget(titleLabel);
    auto *name = new PosElidedLabel(itemName, 2, host);
    name->setObjectName(QStringLiteral("variantPickerItemName"));
    name->setFont(font(name, shaded ? 17 : 16, 900));
    setTextColor(name, shaded ? PosColors::white : PosColors::darkText);
    texts->addWidget(name);
    row->addLayout(texts, 1);
    QToolButton *close = PosKit::iconButton(PosIcons::close, shaded ? PosColors::white : PosColors::greyText, 22,
                                            posL10n().t(QStringLiteral("common.close")), host);
    close->setObjectName(QStringLiteral("variantPickerClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setMinimumSize(PosTap::minimum, PosTap::minimum);
    row->addWidget(close, 0, Qt::AlignTop);
    box->addLayout(row);
    return close;
}

PosStyledButton *button(const QString &text, const PosButtonLook &look, int height, QWidget *parent)
{
    auto *button = new PosStyledButton(text, look, parent);
    button->setFixedHeight(height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *band(bool shaded, double radius, QWidget *parent)
{
    return new VariantPickerBand(shaded, radius, parent);
}

} // namespace VariantPickerParts
