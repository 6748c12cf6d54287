/*
 * Takes a quantity by typing, stepping or tapping a preset, and returns it if it lies in the range
 * from m_min to m_max. The field's text is the one place where the current quantity is kept: steps
 * and presets go through setQty(), which clamps and rewrites it, while typed text stays untouched
 * until confirm() checks it. Each text change clears the error and updates the minus button.
 * show() opens the dialog and suspends; confirm() stores m_result, which the overlay's callback
 * then reads.
 */
#include "screens/table_order/line_qty_picker_dialog.h"

#include "screens/table_order/table_order_dialog_looks.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_qty_field.h"
#include "theme/pos_layout.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_qty_text.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_flow_layout.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_styled_button.h"
#include "widgets/pos_dialog_frame.h"
#include "screens/table_order/looks/table_order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kQtyPickerGlyph = QStringLiteral("format_list_numbered");
constexpr int kQtyPickerContentWidth = 380;
constexpr double kQtyPickerUpper = 99;

} // namespace

// Raising a zero or negative minimum to 0.001 keeps zero from being confirmed, as even with the
// tolerance in confirm() the lower limit is then 0.0009.
LineQtyPickerDialog::LineQtyPickerDialog(double initialQty, double minQty, QWidget *parent)
    : PosFormDialog(parent)
    , m_min(std::max(minQty, 0.001))
{
    // Assigned in the body because m_initial is declared before m_min: in the initialiser list it
    // would be computed from an m_min that is not set yet.
    m_initial = std::max(initialQty, m_min);
    // A minimum above 99 would leave no valid range; the minimum itself stays confirmable.
    m_max = std::max(kQtyPickerUpper, m_min);
    const PosL10n &l10n = posL10n();
    setObjectName(QStringLiteral("lineQtyPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::none);
    column->setSpacing(PosSpace::medium);

    m_hint = PosKit::label(hintText(), PosRoles::optionSubtitle, this);
    m_hint->setObjectName(QStringLiteral("qtyHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    auto *row = new QHBoxLayout;
    row->setSpacing(PosSpace::snug);
    m_minus = TableOrderQtyField::stepButton(QStringLiteral("remove"), this);
    m_minus->setObjectName(QStringLiteral("qtyMinus"));
    m_plus = TableOrderQtyField::stepButton(QStringLiteral("add"), this);
    m_plus->setObjectName(QStringLiteral("qtyPlus"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("qtyField"));
    TableOrderQtyField::setUp(m_field);
    // Filled before textChanged is connected, so the handler does not run for it; the
    // refreshSteps() at the end of the constructor sets the first state of the minus button.
    m_field->setText(formatQty(m_initial));
    m_field->setPlaceholderText(l10n.t(QStringLiteral("order.qtyPickHint")));
    auto decoration = TableOrderUi::dialogFieldDecoration(QString());
    // The steps keep their reading-order places; the field between them stays left to right.
    row->addWidget(m_minus);
    row->addWidget(new PosDecoratedField(m_field, decoration, this), 1);
    row->addWidget(m_plus);
    column->addLayout(row);

    errorLabel()->setObjectName(QStringLiteral("qtyError"));
    column->addWidget(errorLabel());

    // A minimum of 7 leaves no preset, and then no chip area is made.
    const QList<double> presets = presetsFor(m_min);
    if (!presets.isEmpty()) {
        auto *chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("qtyPresets"));
        auto *flow = new PosFlowLayout(chips, PosSpace::small, PosSpace::small);
        flow->setCentred(true);
        for (const double preset : presets) {
            auto *chip = new PosStyledButton(formatQty(preset),
                                             TableOrderDialogLooks::secondaryAction(), chips);
            chip->setObjectName(QStringLiteral("qtyPreset"));
            chip->setAutoDefault(false);
            chip->setMinimumSize(PosTap::large, PosTap::minimum);
            flow->addWidget(chip);
            m_chips.append(chip);
            connect(chip, &QPushButton::clicked, this, [this, preset] { setQty(preset); });
        }
        column->addWidget(chips);
    }

    m_cancel = addAction(l10n.t(QStringLiteral("common.cancel")),
                         TableOrderDialogLooks::quietAction(), QStringLiteral("cancel"));
    m_confirm = addAction(l10n.t(QStringLiteral("common.confirm")), TableOrderDialogLooks::primaryAction(),
                          QStringLiteral("confirm"), 2);

    // setText() emits textChanged as well, so an old error also goes away when a step or a preset
    // changes the text.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        setError(QString());
        refreshSteps();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(m_minus, &QPushButton::clicked, this, [this] { nudge(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { nudge(1); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    refreshSteps();
}

QCoro::Task<std::optional<double>> LineQtyPickerDialog::show(QWidget *context, double initialQty, double minQty)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new LineQtyPickerDialog(initialQty, minQty);
    PosOverlay *overlay = dialog->openFramed(context, posL10n().t(QStringLiteral("order.qtyPickTitle")), QString(),
                                             kQtyPickerGlyph, kQtyPickerContentWidth);
    dialog->frame()->setObjectName(QStringLiteral("lineQtyPickerFrame"));
    dialog->m_field->setFocus();
    // With the whole text selected, the first key typed replaces the initial quantity instead of
    // adding digits to it.
    dialog->m_field->selectAll();
    // Guards against the dialog being destroyed before the callback runs; the answer is then
    // nullopt.
    QPointer<LineQtyPickerDialog> alive = dialog;
    QCoro::Task<std::optional<double>> answer = PosOverlay::result<double>(overlay, [alive]() -> std::optional<double> {
        return alive ? alive->m_result : std::nullopt;
    });
    co_return co_await std::move(answer);
}

QString LineQtyPickerDialog::formatQty(double qty)
{
    return PosQtyText::wholeOrDecimals(qty, 3);
}

QList<double> LineQtyPickerDialog::presetsFor(double minQty)
{
    QList<double> out;
    for (const double preset : {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        // The tolerance keeps a preset that equals the minimum but for a rounding error: a minimum
        // of 1.50005 still offers 1.5.
        if (preset >= minQty - 0.0001)
            out.append(preset);
    }
    return out;
}

double LineQtyPickerDialog::currentValue() const
{
    // Because of the fallback, a step from text that is not a number starts at the opening
    // quantity: opened with 3, plus gives 4.
    return TableOrderQtyField::read(m_field->text()).value_or(m_initial);
}

QString LineQtyPickerDialog::hintText() const
{
    const PosL10n &l10n = posL10n();
    // The limit lies just above 0.25, so a minimum of 0.25 gets the general hint and one of 0.5
    // the hint that names it. confirm() uses the same limit, which keeps hint and error in step.
    if (m_min > 0.2501)
        return l10n.t(QStringLiteral("order.qtyKitchenMinHint"), {{QStringLiteral("min"), formatQty(m_min)}});
    return l10n.t(QStringLiteral("order.qtyPickHint"));
}

void LineQtyPickerDialog::setQty(double value)
{
    // std::clamp needs a lower bound not above the upper one, which the constructor ensures by
    // raising m_max to m_min. With a minimum of 1, minus at 1.5 asks for 0.5 and lands on 1.
    const double clamped = std::clamp(value, m_min, m_max);
    m_field->setText(formatQty(clamped));
    // QLineEdit emits textChanged only when the text differs, so these two calls cover a tap that
    // leaves it as it was.
    setError(QString());
    refreshSteps();
}

void LineQtyPickerDialog::nudge(double delta)
{
    setQty(currentValue() + delta);
}

void LineQtyPickerDialog::confirm()
{
    const std::optional<double> typed = TableOrderQtyField::read(m_field->text());
    // The lower bound gives way by 0.0001, so that a rounding error does not reject the minimum
    // itself; the upper bound is exact.
    if (typed && *typed >= m_min - 0.0001 && *typed <= m_max) {
        // Returned as typed: neither clamped nor rounded.
        m_result = *typed;
        // Without an overlay around the dialog nothing is closed, but m_result is set and result()
        // returns it.
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
        return;
    }
    const PosL10n &l10n = posL10n();
    // The dialog stays open, with a message chosen by the minimum: 0.5 names it, 0.25 gives the
    // plain range error, and 0.001, the lowest value m_min can take, gives the weight error.
    if (m_min > 0.2501)
        setError(l10n.t(QStringLiteral("order.qtyBelowKitchenSent"), {{QStringLiteral("min"), formatQty(m_min)}}));
    else if (m_min > 0.0011)
        setError(l10n.t(QStringLiteral("order.qtyRangeError")));
    else
        setError(l10n.t(QStringLiteral("order.qtyRangeErrorWeight")));
}

void LineQtyPickerDialog::refreshSteps()
{
    // Off at the minimum, where a step down would be clamped straight back. Plus is not switched
    // here; setQty() holds it at m_max.
    m_minus->setEnabled(currentValue() > m_min + 0.0001);
}

#include "moc_line_qty_picker_dialog.cpp"
