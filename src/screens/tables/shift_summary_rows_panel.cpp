/*
 * Draws one list of the shift summary from a State handed in by the dialog. The constructor builds
 * the heads, an empty view and a scroll area once; showState copies the state, sets the heads and
 * calls rebuildRows, which throws the old row widgets away and makes new ones. A row's face is
 * painted by a lambda that owns copies of its data, while the empty view's icon reads m_state when
 * it paints. The panel neither sorts nor filters: rows appear in the order given.
 */
#include "screens/tables/shift_summary_rows_panel.h"

#include "domain/services/iqd_finance_service.h"
#include "domain/services/shift_time_format.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "printing/toolkit/pos_receipt_format.h"
#include "screens/tables/shift_summary_painted.h"
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "widgets/pos_finger_scroll.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace PosLayouting;

ShiftSummaryRowsPanel::ShiftSummaryRowsPanel(QWidget *parent)
    : QFrame(parent)
{
    setPosRole(this, PosRoles::kitCard);
    m_headFirst = PosKit::label(QString(), PosRoles::tableHead, this);
    m_headDetails = PosKit::label(QString(), PosRoles::tableHead, this);
    auto *amountBox = new QWidget(this);
    m_headAmount = PosKit::label(QString(), PosRoles::tableHead, amountBox);
    m_headRecent = PosKit::label(QString(), PosRoles::fieldHelper, amountBox);
    Column{Spacing{PosSpace::none}, m_headAmount, m_headRecent}.attachTo(amountBox);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("rowsEmpty"));
    // The lambda looks at m_state on each paint, so one icon widget serves both areas; rebuildRows
    // has to call update() on it when the area may have changed.
    m_emptyIcon = new ShiftSummaryPainted(QSize(PosSize::summaryEmptyIcon, PosSize::summaryEmptyIcon), [this](QPainter &p, const QRect &r, const ShiftSummaryPainted &) {
        PosIcons::paint(p, QRectF(r), m_state.deliveryArea ? PosIcons::deliveryDining : PosIcons::tableRestaurant,
                        posRoleColor(PosColorRole::mutedText), PosShiftSummarySize::emptyGlyph);
    });
    m_emptyLabel = PosKit::label(QString(), PosRoles::emptyText, m_empty);
    PosKit::setAlignment(m_emptyLabel, Qt::AlignCenter);
    // The style's margins around the icon and its line.
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyLabel);
    emptyColumn->addStretch();

    m_rowsArea = new QScrollArea(this);
    m_rowsArea->setObjectName(QStringLiteral("rowsArea"));
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    posEnableFingerScroll(m_rowsArea);
    auto *holder = new QWidget;
    // The trailing stretch keeps a short list packed at the top. It also stays the last item of
    // the column, which is what the insert position in rebuildRows relies on.
    m_rowsColumn = Column{Spacing{PosSpace::none}, Stretch{}}.attachTo(holder);
    m_rowsArea->setWidget(holder);

    // The heads' shares of 2, 4 and 2 and the medium side margins repeat the eighths that the row
    // painter works out for itself, so a change here must be made there too, or heads and rows
    // drift apart. The empty view and the rows area take the remaining height in turn, as
    // rebuildRows shows one and hides the other.
    Column{Margins{{0, PosSpace::small, 0, PosSpace::small}}, Spacing{PosSpace::tight},
           Row{Margins{{PosSpace::medium, 0, PosSpace::medium, 0}}, Item{m_headFirst, 2}, Item{m_headDetails, 4},
               Item{amountBox, 2}},
           Item{m_empty, 1}, Item{m_rowsArea, 1}}
        .attachTo(this);
}

void ShiftSummaryRowsPanel::showState(const State &state)
{
    m_state = state;
    const PosL10n &l10n = posL10n();
    m_headFirst->setText(l10n.t(state.deliveryArea ? QStringLiteral("shiftTables.colOrder") : QStringLiteral("tables.table")));
    m_headDetails->setText(l10n.t(QStringLiteral("shiftTables.colDetails")));
    m_headAmount->setText(l10n.t(QStringLiteral("shiftTables.colAmount")));
    m_headRecent->setText(l10n.t(QStringLiteral("shiftTables.recentFirst")));
    // The "recent first" note goes with the settled tab alone. It is just a caption: the order
    // comes from the caller's list.
    m_headRecent->setVisible(state.settledTab);
    rebuildRows();
}

void ShiftSummaryRowsPanel::scrollToStartLater()
{
    // Queued, because rows made by rebuildRows are not laid out until control is back in the event
    // loop. The guarded pointer covers a panel deleted in the meantime, and a hidden rows area, as
    // with an empty list, is left alone.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ShiftSummaryRowsPanel>(this)] {
            if (self && self->m_rowsArea->isVisible())
                self->m_rowsArea->verticalScrollBar()->setValue(0);
        },
        Qt::QueuedConnection);
}

QString ShiftSummaryRowsPanel::rowDetails(const ShiftTableRowView &row) const
{
    PosL10nParams params;
    // The order number is optional and is left out of the parameters when the row has none, rather
    // than passed as a zero. The item count is passed in both areas.
    if (row.orderId)
        params.append({QStringLiteral("order"), *row.orderId});
    params.append({QStringLiteral("items"), row.itemsCount});
    // Guests belong to the dine-in wording; a delivery row gets its own text key and no guest
    // parameter, even if the row carries a guest count.
    if (!m_state.deliveryArea) {
        if (row.guestCount)
            params.append({QStringLiteral("guests"), *row.guestCount});
        return posL10n().t(QStringLiteral("shiftTables.rowMeta"), params);
    }
    return posL10n().t(QStringLiteral("shiftTables.deliveryRowMeta"), params);
}

void ShiftSummaryRowsPanel::rebuildRows()
{
    // Deleting a row widget also takes it out of the column, so just the stretch remains there.
    // The deletion is immediate: pointers obtained earlier through rowWidgets() dangle from here
    // on, and the list is cleared at once so that it never holds them.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    const QList<ShiftTableRowView> &list = m_state.rows;
    const bool deliveryArea = m_state.deliveryArea;
    m_emptyLabel->setText(posL10n().t(deliveryArea ? QStringLiteral("shiftTables.deliveryEmpty")
                                                   : QStringLiteral("shiftTables.empty")));
    m_emptyIcon->update();
    m_empty->setVisible(list.isEmpty());
    m_rowsArea->setVisible(!list.isEmpty());
    const QColor areaColor = deliveryArea ? ShiftSummaryColors::teal : posRoleColor(PosColorRole::accent);
    const QString symbol = m_state.currencySymbol;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ShiftTableRowView row = list[i];
        const QString details = rowDetails(row);
        QString time;
        // An open row shows no time even if it has a confirmation time, and a missing or invalid
        // one leaves the text empty. That empty text then drops the time line from the height, the
        // painting and the accessible name.
        if (m_state.settledTab && row.confirmedAt && row.confirmedAt->isValid()) {
            // The page's own morning and evening words, as the reports page writes them.
            const QDateTime local = row.confirmedAt->toLocalTime();
            time = PosReceiptFormat::dateTimeParts12(local).first + QLatin1Char(' ')
                   + ShiftTimeFormat::to12Arabic(local.time().toString(QStringLiteral("HH:mm")), posL10n());
        }
        const bool even = i % 2 == 0;
        const bool hasTags = row.isHospitality || row.isDebt;
        // The height adds the same optional lines that the painter steps through below: one for
        // the time, one for the tags. A row with both gets rowBase + timeLine + tagLine, and
        // summaryRow is the floor. Both tags share one line, so having two adds no more than
        // having one.
        const int height = PosShiftSummarySize::rowBase + (time.isEmpty() ? 0 : PosShiftSummarySize::timeLine)
                           + (hasTags ? PosShiftSummarySize::tagLine : 0);
        // Everything specific to the row is captured by value, because the widget paints long
        // after this loop's variables are gone. Role colours and tag words are looked up while
        // painting instead, except areaColor, which is fixed here.
        auto *widget = new ShiftSummaryPainted(
            QSize(PosSize::boardStripWidth, std::max(PosSize::summaryRow, height)),
            [row, details, time, even, areaColor, symbol](QPainter &p, const QRect &r, const ShiftSummaryPainted &self) {
                if (even)
                    p.fillRect(r, posRoleColor(PosColorRole::pageGround, 0.6));
                const bool rtl = self.rtl();
                // The width inside the side margins is split into eighths. With 800 inside, a unit
                // is 100: column(0, 2) is 200 wide and starts at the margin left to right, or 600
                // past it right to left, while column(6, 2) does the reverse. The middle column(2,
                // 4) lands in the same place either way.
                const double unit = (r.width() - 2 * PosSpace::medium) / 8.0;
                auto column = [&](double start, double span) {
                    const double left = PosSpace::medium + start * unit;
                    return rtl ? QRectF(r.width() - left - span * unit, r.top(), span * unit, r.height())
                               : QRectF(left, r.top(), span * unit, r.height());
                };
                const QRectF first = column(0, 2);
                const QRectF second = column(2, 4);
                const QRectF third = column(6, 2);
                // The label's badge at the leading side of its column.
                const QRectF badge(rtl ? first.right() - PosShiftSummarySize::badgeWidth : first.left(),
                                   r.center().y() - PosShiftSummarySize::badgeHeight / 2, PosShiftSummarySize::badgeWidth,
                                   PosShiftSummarySize::badgeHeight);
                p.setPen(Qt::NoPen);
                p.setBrush(areaColor);
                p.drawRoundedRect(badge, PosRadius::tile, PosRadius::tile);
                p.setPen(Qt::white);
                p.setFont(shiftSummaryFont(PosTextSize::body, QFont::Black));
                const QFontMetricsF bfm(p.font());
                QString label = row.label;
                // The text is measured against the badge less its side insets. If 40 is free, a
                // label 60 wide is handed whole to the wrapping branch, and one 100 wide is first
                // cut to 80, the room of two lines.
                if (bfm.horizontalAdvance(label) > badge.width() - 2 * PosSpace::tight) {
                    // Two lines at most, cut with an ellipsis.
                    p.drawText(badge.adjusted(PosSpace::tight, PosSpace::hairline, -PosSpace::tight, -PosSpace::hairline),
                               Qt::AlignCenter | Qt::TextWordWrap,
                               bfm.elidedText(label, Qt::ElideRight, 2 * (badge.width() - 2 * PosSpace::tight)));
                } else {
                    p.drawText(badge, Qt::AlignCenter, label);
                }
                // The painter mirrors the alignment on a right-to-left page: "left" is the reading start.
                const Qt::Alignment lead = Qt::AlignLeft | Qt::AlignVCenter;
                // y is the running top of the next line in the middle column. It moves on after
                // the details and, if present, the time, so the tags close up when there is no
                // time.
                double y = r.top() + PosShiftSummarySize::rowTop;
                p.setPen(posRoleColor(PosColorRole::text));
                p.setFont(shiftSummaryFont(PosTextSize::body, QFont::DemiBold));
                p.drawText(QRectF(second.left(), y, second.width(), PosShiftSummarySize::detailsLine), lead,
                           QFontMetricsF(p.font()).elidedText(details, Qt::ElideRight, second.width()));
                y += PosShiftSummarySize::detailsLine;
                if (!time.isEmpty()) {
                    p.setPen(posRoleColor(PosColorRole::mutedText));
                    p.setFont(shiftSummaryFont(PosTextSize::caption, QFont::Normal));
                    p.drawText(QRectF(second.left(), y, second.width(), PosShiftSummarySize::timeLine), lead,
                               PosBidi::isolateLtr(time));
                    y += PosShiftSummarySize::timeLine;
                }
                double tagX = rtl ? second.right() : second.left();
                // tagX is the edge where the next tag begins, and the call moves it on. From 300,
                // a tag 50 wide fills 300 to 350 left to right, or 250 to 300 right to left, and
                // the next one starts a snug gap beyond. Hospitality is drawn first, so debt takes
                // its place when it stands alone.
                auto tag = [&](const QString &text, const QColor &color) {
                    const QFont f = shiftSummaryFont(PosTextSize::small, QFont::Bold);
                    const double w = QFontMetricsF(f).horizontalAdvance(text) + 2 * PosShiftSummarySize::tagInset;
                    const QRectF box(rtl ? tagX - w : tagX, y + PosSpace::hairline, w, PosShiftSummarySize::tag);
                    p.setPen(Qt::NoPen);
                    p.setBrush(PosColors::withAlpha(color, 0.12));
                    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
                    p.setPen(color);
                    p.setFont(f);
                    p.drawText(box, Qt::AlignCenter, text);
                    tagX = rtl ? tagX - w - PosSpace::snug : tagX + w + PosSpace::snug;
                };
                if (row.isHospitality)
                    tag(posL10n().t(QStringLiteral("order.hospitality")), posRoleColor(PosColorRole::accent));
                if (row.isDebt)
                    tag(posL10n().t(QStringLiteral("shiftTables.debt")), posRoleColor(PosColorRole::warning));
                p.setPen(areaColor);
                p.setFont(shiftSummaryFont(PosTextSize::regular, QFont::Black));
                const QString amount = PosBidi::isolateAmount(
                    PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(row.total)), symbol, self.layoutDirection());
                p.drawText(third, lead, QFontMetricsF(p.font()).elidedText(amount, Qt::ElideRight, third.width()));
            });
        widget->setObjectName(QStringLiteral("summaryRow"));
        // The face is painted, so the button has no text of its own for assistive tools; this name
        // supplies the label, details, time and amount. The tags are not part of it.
        widget->setAccessibleName(row.label + QLatin1Char(' ') + details + QLatin1Char(' ')
                                  + (time.isEmpty() ? QString() : time + QLatin1Char(' ')) + shiftSummaryIqd(row.total, symbol));
        // Inserting before the last item keeps the stretch at the end and the rows in list order.
        m_rowsColumn->insertWidget(m_rowsColumn->count() - 1, widget);
        m_rowWidgets.append(widget);
    }
}

#include "moc_shift_summary_rows_panel.cpp"
