/*
 * Gives the shift summary's widgets their shared money text, font, icon-with-text drawing, and a
 * button whose face is a stored function. The dialog and the rows panel hand ShiftSummaryPainted a
 * lambda, and paintEvent runs it over the widget's whole rectangle with antialiasing on. Nothing
 * here repaints when data read by such a lambda changes, so the owner has to call update().
 */
#include "screens/tables/shift_summary_painted.h"

#include "domain/mappers/report_mapper.h"
#include "domain/services/iqd_finance_service.h"
#include "theme/pos_metrics.h"
#include "theme/pos_typography.h"
#include "util/pos_money_text.h"
#include "widgets/pos_icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QString shiftSummaryIqd(double value, const QString &symbol)
{
    return PosMoneyText::withCurrency(IqdFinanceService::roundToQuarterDinar(value), symbol);
}

QString shiftSummaryForeign(double value, const QString &symbol)
{
    return symbol + ReportMapper::formatForeign(value);
}

QFont shiftSummaryFont(double pixelSize, QFont::Weight weight)
{
    QFont font(PosTypography::family());
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

void shiftSummaryIconText(QPainter &p, const QRectF &box, bool rtl, const QString &glyph, const QString &text,
                          const QColor &color, const QFont &font, double iconSize)
{
    const QFontMetricsF fm(font);
    // The text gets its natural width or what the icon and gap leave, whichever is less. Right to
    // left, the same width places the text box to the left of the icon.
    const double textW = std::min(fm.horizontalAdvance(text), box.width() - iconSize - PosSpace::snug);
    const double iconX = rtl ? box.right() - iconSize : box.left();
    PosIcons::paint(p, QRectF(iconX, box.center().y() - iconSize / 2, iconSize, iconSize), glyph, color, iconSize);
    const double textX = rtl ? iconX - PosSpace::snug - textW : iconX + iconSize + PosSpace::snug;
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(textX, box.top(), textW, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text, Qt::ElideRight, textW));
}

ShiftSummaryPainted::ShiftSummaryPainted(QSize hint, Painter painter, QWidget *parent)
    : QAbstractButton(parent)
    , m_hint(hint)
    , m_painter(std::move(painter))
{
    setFocusPolicy(Qt::NoFocus);
}

void ShiftSummaryPainted::setHint(QSize hint)
{
    m_hint = hint;
    // Layouts cache size hints, so the new one would go unnoticed without this call.
    updateGeometry();
}

void ShiftSummaryPainted::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter(painter, rect(), *this);
}
