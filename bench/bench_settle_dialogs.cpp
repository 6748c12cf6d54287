// The settlement's payment dialogs: the cash tender and the dual-currency dialog opened and painted
// against a bare QWidget with the same children (the same kinds of Qt widgets, texts, roles, hence
// fonts and style-sheet rules, in the same layouts, at the same place) over a dimming widget; a
// pad key until the change box has repainted against a bare QLineEdit wired to the same change
// figure and short note (the figure's text and role, the note shown or hidden). Budget for each:
// at most 1.5 times the bare figure and under one 16.7 ms frame.
#include "bench_support.h"
#include "bench_ui_support.h"
#include "l10n/pos_locale_controller.h"
#include "screens/table_order/table_order_cash_tender_dialog.h"
#include "screens/table_order/table_order_dual_currency_payment_dialog.h"
#include "theme/pos_theme.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_numeric_on_screen_keyboard.h"
#include "widgets/pos_overlay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString settleBenchMoney(double amount)
{
    return QLocale::c().toString(amount, 'f', 0);
}

TableOrderCashTenderDialog::Inputs settleBenchTender()
{
    return {55000, QStringLiteral("IQD"), QStringLiteral("Dinar"), &settleBenchMoney, false};
}

TableOrderDualCurrencyPaymentDialog::Inputs settleBenchDual()
{
    return {100000, QStringLiteral("IQD"), QStringLiteral("US dollar"), QStringLiteral("$"), 1310, &settleBenchMoney};
}

std::unique_ptr<QWidget> settleBenchWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1366, 768);
    window->show();
    benchUiFlush();
    return window;
}

// The dialog as it stands once opened, for its bare twin: its frame and where the frame sat.
struct SettleBenchShape
{
    std::shared_ptr<QWidget> frame;
    QRect geometry;
};

template<typename Dialog, typename Inputs>
SettleBenchShape settleBenchShape(Inputs inputs)
{
    auto window = settleBenchWindow();
    auto open = Dialog::show(window.get(), std::move(inputs));
    benchUiFlush();
    auto *dialog = window->findChild<Dialog *>();
    QWidget *frame = dialog->parentWidget();
    while (frame && !qobject_cast<PosOverlay *>(frame->parentWidget()))
        frame = frame->parentWidget();
    SettleBenchShape shape;
    shape.geometry = frame->geometry();
    // Kept past the overlay's close: taken out of it, hidden, and deleted with the shape.
    frame->hide();
    frame->setParent(nullptr);
    shape.frame.reset(frame);
    PosOverlay::closeAll(window.get());
    benchUiFlush();
    QCoro::waitFor(std::move(open));
    return shape;
}

// A bare Qt widget of the class the source derives from, with its texts, icons, role (so the same
// style-sheet rules and fonts), direction, size limits and visibility.
QWidget *settleBenchBareWidget(const QWidget *source, QWidget *parent)
{
    QWidget *bare = nullptr;
    if (auto *elided = qobject_cast<const PosElidedLabel *>(source)) {
        auto *copy = new QLabel(elided->text(), parent);
        copy->setWordWrap(true);
        bare = copy;
    } else if (auto *label = qobject_cast<const QLabel *>(source)) {
        auto *copy = new QLabel(parent);
        copy->setTextFormat(label->textFormat());
        copy->setText(label->text());
        copy->setWordWrap(label->wordWrap());
        copy->setAlignment(label->alignment());
        bare = copy;
    } else if (auto *line = qobject_cast<const QLineEdit *>(source)) {
        auto *copy = new QLineEdit(line->text(), parent);
        copy->setFrame(line->hasFrame());
        copy->setReadOnly(line->isReadOnly());
        copy->setAlignment(line->alignment());
        bare = copy;
    } else if (auto *push = qobject_cast<const QPushButton *>(source)) {
        auto *copy = new QPushButton(push->icon(), push->text(), parent);
        copy->setIconSize(push->iconSize());
        copy->setAutoDefault(false);
        bare = copy;
    } else if (auto *tool = qobject_cast<const QToolButton *>(source)) {
        auto *copy = new QToolButton(parent);
        copy->setIcon(tool->icon());
        copy->setIconSize(tool->iconSize());
        copy->setAutoRaise(tool->autoRaise());
        bare = copy;
    } else if (auto *scroll = qobject_cast<const QScrollArea *>(source)) {
        auto *copy = new QScrollArea(parent);
        copy->setFrameShape(scroll->frameShape());
        copy->setWidgetResizable(scroll->widgetResizable());
        copy->setHorizontalScrollBarPolicy(scroll->horizontalScrollBarPolicy());
        bare = copy;
    } else if (auto *frame = qobject_cast<const QFrame *>(source)) {
        auto *copy = new QFrame(parent);
        copy->setFrameShape(frame->frameShape());
        bare = copy;
    } else {
        bare = new QWidget(parent);
    }
    const QVariant role = source->property(PosRoles::property);
    if (role.isValid())
        bare->setProperty(PosRoles::property, role);
    if (source->testAttribute(Qt::WA_SetLayoutDirection))
        bare->setLayoutDirection(source->layoutDirection());
    bare->setSizePolicy(source->sizePolicy());
    bare->setMinimumSize(source->minimumSize());
    bare->setMaximumSize(source->maximumSize());
    bare->setContentsMargins(source->contentsMargins());
    if (source->isHidden())
        bare->hide();
    return bare;
}

QLayout *settleBenchBareLayout(const QLayout *source, const QHash<const QWidget *, QWidget *> &copies);

void settleBenchBareItem(QLayoutItem *item, const QHash<const QWidget *, QWidget *> &copies,
                         const std::function<void(QWidget *)> &addWidget,
                         const std::function<void(QLayout *)> &addLayout,
                         const std::function<void(QSpacerItem *)> &addSpacer)
{
    if (QWidget *w = item->widget()) {
        if (QWidget *copy = copies.value(w))
            addWidget(copy);
    } else if (QLayout *l = item->layout()) {
        addLayout(settleBenchBareLayout(l, copies));
    } else if (QSpacerItem *spacer = item->spacerItem()) {
        addSpacer(new QSpacerItem(spacer->sizeHint().width(), spacer->sizeHint().height(),
                                  spacer->sizePolicy().horizontalPolicy(), spacer->sizePolicy().verticalPolicy()));
    }
}

// The same boxes, grids, stretches, margins and gaps as the source layout, over the copies.
QLayout *settleBenchBareLayout(const QLayout *source, const QHash<const QWidget *, QWidget *> &copies)
{
    QLayout *out = nullptr;
    if (auto *grid = qobject_cast<const QGridLayout *>(source)) {
        auto *copy = new QGridLayout;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            QLayoutItem *item = grid->itemAt(i);
            settleBenchBareItem(
                item, copies, [&](QWidget *w) { copy->addWidget(w, row, column, rows, columns, item->alignment()); },
                [&](QLayout *l) { copy->addLayout(l, row, column, rows, columns, item->alignment()); },
                [&](QSpacerItem *s) { copy->addItem(s, row, column, rows, columns, item->alignment()); });
        }
        for (int c = 0; c < grid->columnCount(); ++c)
            copy->setColumnStretch(c, grid->columnStretch(c));
        for (int r = 0; r < grid->rowCount(); ++r)
            copy->setRowStretch(r, grid->rowStretch(r));
        copy->setHorizontalSpacing(grid->horizontalSpacing());
        copy->setVerticalSpacing(grid->verticalSpacing());
        out = copy;
    } else if (auto *box = qobject_cast<const QBoxLayout *>(source)) {
        auto *copy = new QBoxLayout(box->direction());
        for (int i = 0; i < box->count(); ++i) {
            QLayoutItem *item = box->itemAt(i);
            const int stretch = box->stretch(i);
            settleBenchBareItem(
                item, copies, [&](QWidget *w) { copy->addWidget(w, stretch, item->alignment()); },
                [&](QLayout *l) { copy->addLayout(l, stretch); }, [&](QSpacerItem *s) { copy->addSpacerItem(s); });
        }
        copy->setSpacing(box->spacing());
        out = copy;
    } else {
        auto *copy = new QVBoxLayout;
        for (int i = 0; i < source->count(); ++i)
            settleBenchBareItem(
                source->itemAt(i), copies, [&](QWidget *w) { copy->addWidget(w); },
                [&](QLayout *l) { copy->addLayout(l); }, [&](QSpacerItem *s) { copy->addSpacerItem(s); });
        out = copy;
    }
    out->setContentsMargins(source->contentsMargins());
    return out;
}

// Qt's own parts of a scroll area (viewport, scroll bars and their holders) come with the bare one.
bool settleBenchQtInternal(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    if (auto *scroll = qobject_cast<const QAbstractScrollArea *>(parent))
        return w == scroll->viewport() || qobject_cast<const QScrollBar *>(w);
    return qobject_cast<const QScrollBar *>(w) != nullptr;
}

// A bare copy of a widget tree: each widget, then its layout over the copies of its children.
QWidget *settleBenchBareTree(const QWidget *source, QWidget *parent)
{
    QWidget *bare = settleBenchBareWidget(source, parent);
    auto *scrollCopy = qobject_cast<QScrollArea *>(bare);
    QHash<const QWidget *, QWidget *> copies;
    for (QObject *child : source->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || settleBenchQtInternal(w))
            continue;
        copies.insert(w, settleBenchBareTree(w, bare));
    }
    if (auto *scroll = qobject_cast<const QScrollArea *>(source); scroll && scrollCopy && scroll->widget()) {
        scrollCopy->setWidget(settleBenchBareTree(scroll->widget(), nullptr));
        scrollCopy->widget()->setAutoFillBackground(false);
    }
    if (const QLayout *layout = source->layout()) {
        bare->setLayout(settleBenchBareLayout(layout, copies));
    } else if (!copies.isEmpty() && !scrollCopy) {
        // Children our code places by hand sit in a plain row here.
        auto *row = new QHBoxLayout(bare);
        row->setContentsMargins(12, 10, 12, 10);
        for (QObject *child : source->children()) {
            if (QWidget *copy = copies.value(qobject_cast<QWidget *>(child)))
                row->addWidget(copy);
        }
    }
    return bare;
}

template<typename Dialog, typename Inputs>
void settleBenchOpen(benchmark::State &state, Inputs inputs)
{
    auto window = settleBenchWindow();
    for (auto _ : state) {
        std::optional<QCoro::Task<std::optional<typename Dialog::Answer>>> open;
        open.emplace(Dialog::show(window.get(), inputs));
        benchUiFlush();
        state.PauseTiming();
        PosOverlay::closeAll(window.get());
        benchUiFlush();
        QCoro::waitFor(std::move(*open));
        state.ResumeTiming();
    }
}

// The dialog's frame rebuilt from plain Qt widgets at the frame's place, over a plain widget that
// dims the whole window as the overlay does: Qt's own cost of the same widgets, layouts, texts and
// style sheet, without our painting, sizing or logic.
void settleBenchBare(benchmark::State &state, const SettleBenchShape &shape)
{
    auto window = settleBenchWindow();
    for (auto _ : state) {
        auto *scrim = new BenchScrim(window.get());
        scrim->setGeometry(window->rect());
        QWidget *panel = settleBenchBareTree(shape.frame.get(), scrim);
        panel->setGeometry(shape.geometry);
        scrim->show();
        benchUiFlush();
        state.PauseTiming();
        delete scrim;
        benchUiFlush();
        state.ResumeTiming();
    }
}

void BM_CashTenderOpen(benchmark::State &state)
{
    settleBenchOpen<TableOrderCashTenderDialog>(state, settleBenchTender());
}

void BM_BareTenderTwin(benchmark::State &state)
{
    settleBenchBare(state, settleBenchShape<TableOrderCashTenderDialog>(settleBenchTender()));
}

void BM_DualCurrencyOpen(benchmark::State &state)
{
    settleBenchOpen<TableOrderDualCurrencyPaymentDialog>(state, settleBenchDual());
}

void BM_BareDualTwin(benchmark::State &state)
{
    settleBenchBare(state, settleBenchShape<TableOrderDualCurrencyPaymentDialog>(settleBenchDual()));
}

// A digit typed on the pad, then erased, each until the change box has repainted.
void BM_TenderPadKey(benchmark::State &state)
{
    auto window = settleBenchWindow();
    auto open = TableOrderCashTenderDialog::show(window.get(), settleBenchTender());
    benchUiFlush();
    auto *dialog = window->findChild<TableOrderCashTenderDialog *>();
    PosNumericOnScreenKeyboard *pad = dialog->pad();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            emit pad->backspacePressed();
        else
            emit pad->keyPressed(QStringLiteral("5"));
        typed = !typed;
        benchUiFlush();
    }
    PosOverlay::closeAll(window.get());
    benchUiFlush();
    QCoro::waitFor(std::move(open));
}

// What a pad key changes in the product, in plain Qt: the field's text, the change figure's text
// and role (restyled by the style sheet), and the short note shown or hidden under it.
void BM_BareFieldToLabel(benchmark::State &state)
{
    auto window = settleBenchWindow();
    auto *panel = new QWidget(window.get());
    panel->setGeometry(500, 200, 360, 420);
    auto *column = new QVBoxLayout(panel);
    auto *field = new QLineEdit(settleBenchMoney(55000), panel);
    auto *change = new QLabel(QStringLiteral("—"), panel);
    auto *note = new QLabel(posL10n().t(QStringLiteral("order.amountReceivedLow")), panel);
    change->setProperty(PosRoles::property, QString::fromLatin1(PosRoles::tenderValueMuted));
    note->setProperty(PosRoles::property, QString::fromLatin1(PosRoles::tenderNoteDanger));
    note->setWordWrap(true);
    note->hide();
    column->addWidget(field);
    column->addStretch(1);
    column->addWidget(change);
    column->addWidget(note);
    const auto restyle = [](QWidget *w, const char *role) {
        if (w->property(PosRoles::property).toString() == QLatin1String(role))
            return;
        w->setProperty(PosRoles::property, QString::fromLatin1(role));
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->updateGeometry();
        w->update();
    };
    QObject::connect(field, &QLineEdit::textChanged, change, [change, note, restyle](const QString &text) {
        const bool typed = !text.isEmpty();
        const bool shortOf = typed && text.toDouble() < 55000;
        change->setText(typed ? settleBenchMoney(std::max(text.toDouble() - 55000, 0.0)) + QStringLiteral(" IQD")
                              : QStringLiteral("—"));
        restyle(change, !typed ? PosRoles::tenderValueMuted : shortOf ? PosRoles::tenderValueShort : PosRoles::tenderValueOk);
        note->setVisible(shortOf);
    });
    panel->show();
    // As in the dialog: the amount due stands selected, so the first key replaces it.
    field->setFocus();
    field->selectAll();
    benchUiFlush();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            field->backspace();
        else
            field->insert(QStringLiteral("5"));
        typed = !typed;
        benchUiFlush();
    }
}

BENCHMARK(BM_CashTenderOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareTenderTwin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DualCurrencyOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareDualTwin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TenderPadKey)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareFieldToLabel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    BenchUiApp app(argc, argv);
    return runBenchmarksWithRatios(argc, argv,
                                   {{"BM_CashTenderOpen", "BM_BareTenderTwin"},
                                    {"BM_DualCurrencyOpen", "BM_BareDualTwin"},
                                    {"BM_TenderPadKey", "BM_BareFieldToLabel"}});
}
