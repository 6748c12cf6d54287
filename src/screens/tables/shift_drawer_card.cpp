/*
 * Shows what the shift's cash drawer should hold: one chip per currency, one for debt, and the
 * total in dinars below. The constructor builds the fixed title and hint; showState then throws
 * away the chips and the total and builds them anew from the given state, or hides the card when
 * shows finds nothing to tell. Chips and total are painted by functions stored in
 * ShiftSummaryPainted widgets, which run after showState has returned and so carry their own
 * copies of what they draw.
 */
#include "screens/tables/shift_drawer_card.h"

#include "domain/services/iqd_finance_service.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/tables/shift_summary_painted.h"
#include "theme/pos_color_role.h"
#include "theme/pos_colors.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_money_text.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

ShiftDrawerCard::ShiftDrawerCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("drawerCard"));
    setPosRole(this, PosRoles::kitCard);
    const PosL10n &l10n = posL10n();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(PosPadding::boxWide);
    m_column->setSpacing(PosSpace::snug);
    m_column->addWidget(PosKit::label(l10n.t(QStringLiteral("shiftTables.drawerSection")), PosRoles::panelTitle, this));
    auto *hint = PosKit::label(l10n.t(QStringLiteral("shiftTables.drawerHint")), PosRoles::fieldHelper, this);
    hint->setWordWrap(true);
    m_column->addWidget(hint);
}

// Any one of these is enough: with no cash at all but hasDebt set, the card still appears. Foreign
// cash and debt are judged by their flags, not by their amounts.
bool ShiftDrawerCard::shows(const ShiftFinancialView &f)
{
    return f.cashDrawerTotalIqd > 0 || f.cashIqd > 0 || f.hasDebt || f.hasCashUsd || f.hasCashEur;
}

void ShiftDrawerCard::showState(const std::optional<State> &state)
{
    // Both pointers are cleared right after the delete, because the early return below may leave
    // the card without new widgets and the next call deletes them again. Deleting a widget also
    // takes it out of m_column.
    delete m_chips;
    m_chips = nullptr;
    delete m_total;
    m_total = nullptr;
    // The test for a state comes first, since shows needs its financial part.
    const bool shown = state && shows(state->financial);
    setVisible(shown);
    if (!shown)
        return;
    const ShiftFinancialView &f = state->financial;
    const QString symbol = state->currencySymbol;
    const Qt::LayoutDirection dir = layoutDirection();
    struct Chip
    {
        QString glyph;
        QString caption;
        QString amount;
        QColor color;
    };
    const PosL10n &l10n = posL10n();
    // Cash, debt and the drawer total all go through this, so they share the same rounding to a
    // quarter dinar, done before the digits are grouped. It captures by reference and is used only
    // within this call.
    auto iqd = [&](double v) {
        return PosBidi::isolateAmount(PosMoneyText::grouped(IqdFinanceService::roundToQuarterDinar(v)), symbol, dir);
    };
    // The dinar chip is there whenever the card is shown, even at zero; the other chips depend on
    // their flags.
    QList<Chip> chips{{PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashIqd")), iqd(f.cashIqd), posRoleColor(PosColorRole::accent)}};
    if (f.hasCashUsd)
        chips.append({PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashUsd")),
                      PosBidi::isolateLtr(shiftSummaryForeign(f.cashUsd, state->usdSymbol)), ShiftSummaryColors::blue});
    if (f.hasCashEur)
        chips.append({PosIcons::wallet, l10n.t(QStringLiteral("shiftTables.cashEur")),
                      PosBidi::isolateLtr(shiftSummaryForeign(f.cashEur, state->eurSymbol)), ShiftSummaryColors::violet});
    if (f.hasDebt)
        chips.append({PosIcons::receiptLong, l10n.t(QStringLiteral("shiftTables.debt")), iqd(f.debtTotal), posRoleColor(PosColorRole::warning)});
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("drawerChips"));
    auto *flow = new PosFlowLayout(m_chips, PosSpace::small, PosSpace::small);
    const QFont font = shiftSummaryFont(PosTextSize::regular, QFont::Bold);
    for (const Chip &chip : chips) {
        const QString text = chip.caption + QStringLiteral(": ") + chip.amount;
        // The text width is rounded up so that a fraction of a pixel does not cut it: 100.2
        // becomes 101. Icon, gap and both insets are added to match the space the paint function
        // below uses, and the same font serves for measuring and drawing.
        const int w = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + PosShiftSummarySize::chipIcon
                      + PosSpace::snug + 2 * PosShiftSummarySize::chipInset;
        // Captured by value: painting happens later, when the loop's chip and text no longer
        // exist.
        auto paint = [chip, text, font](QPainter &p, const QRect &r, const ShiftSummaryPainted &self) {
            p.setPen(Qt::NoPen);
            p.setBrush(PosColors::withAlpha(chip.color, 0.10));
            p.drawRoundedRect(QRectF(r), PosRadius::tile, PosRadius::tile);
            const QRectF inner = QRectF(r).adjusted(PosShiftSummarySize::chipInset, 0, -PosShiftSummarySize::chipInset, 0);
            shiftSummaryIconText(p, inner, self.rtl(), chip.glyph, text, chip.color, font, PosShiftSummarySize::chipIcon);
        };
        auto *widget = new ShiftSummaryPainted(QSize(w, PosShiftSummarySize::chip), paint);
        widget->setAccessibleName(text);
        flow->addWidget(widget);
    }
    // Added after the title and hint and before the total, so each rebuild keeps the same order
    // from top to bottom.
    m_column->addWidget(m_chips);
    const QString total = l10n.t(QStringLiteral("shiftTables.drawerTotalIqd")) + QStringLiteral(": ") + iqd(f.cashDrawerTotalIqd);
    m_total = new ShiftSummaryPainted(QSize(PosSize::drawerTotalWidth, PosSize::drawerTotal), [total](QPainter &p, const QRect &r, const ShiftSummaryPainted &) {
        p.setPen(ShiftSummaryColors::green);
        p.setFont(shiftSummaryFont(PosTextSize::emphasis, QFont::Black));
        // A total too wide for the space ends in an ellipsis on screen, while the accessible name
        // set below keeps the full text.
        p.drawText(QRectF(r), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(total, Qt::ElideRight, r.width()));
    });
    m_total->setObjectName(QStringLiteral("drawerTotal"));
    m_total->setAccessibleName(total);
    m_column->addWidget(m_total);
}

#include "moc_shift_drawer_card.cpp"
