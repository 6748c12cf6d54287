/*
 * Paints a rounded box and centres a page widget in it by hand, without a layout. Resizes place
 * the page again and report a changed usable width.
 */
#include "screens/settings/pos_receipt_preview_box.h"

#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>

PosReceiptPreviewBox::PosReceiptPreviewBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("previewBox"));
    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("previewPage"));
    setPosRole(m_page, PosRoles::surface);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(PosSize::receiptPreview);
}

void PosReceiptPreviewBox::setBoxHeight(int height)
{
    if (height == this->height() && minimumHeight() == height)
        return;
    setFixedHeight(height);
    // Placed here as well, since Qt holds back the resize event of a hidden widget.
    placePage();
}

void PosReceiptPreviewBox::setPageWidth(int width)
{
    if (width == m_pageWidth)
        return;
    m_pageWidth = width;
    placePage();
}

int PosReceiptPreviewBox::availableWidth() const
{
    const int inner = width() - 2 * inset;
    // Before the box is shown, width() may still be Qt's default size.
    if (isVisible() && width() > 0 && inner > 0)
        return inner;
    const QWidget *top = window();
    return top ? top->width() : 0;
}

void PosReceiptPreviewBox::placePage()
{
    // A height of 400 gives 380; 130 gives 110, raised to 120.
    const int pageHeight = std::max(minimumHeight() - 2 * inset, 120);
    m_page->setGeometry((width() - m_pageWidth) / 2, inset, m_pageWidth, pageHeight);
}

void PosReceiptPreviewBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placePage();
    const int available = availableWidth();
    // The start value of -1 makes the first resize report. While the box is shown, a change of
    // height alone does not.
    if (available != m_lastAvailable) {
        m_lastAvailable = available;
        emit availableWidthChanged();
    }
}

void PosReceiptPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel inward, the 1-pixel line falls whole inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PosRadius::card, PosRadius::card);
    painter.fillPath(box, posRoleColor(PosColorRole::chipGround));
    painter.setPen(QPen(posRoleColor(PosColorRole::line), 1));
    painter.drawPath(box);
}

#include "moc_pos_receipt_preview_box.cpp"
