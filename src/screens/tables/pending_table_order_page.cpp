/*
 * Provides simple versions of two things the tables overview opens: a page for a table's order and
 * a dialog that returns an invoice number. TablesOverviewOpeners::placeholders packs both into
 * callbacks that take the opening widget. The page reports itself to the activity tracker for its
 * whole lifetime. In the dialog, the button and the Enter key both run confirm, which accepts only
 * when number() yields a value, and show hands that value to the awaiting caller.
 */
#include "screens/tables/pending_table_order_page.h"

#include "background/pos_activity_tracker.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// As wide as the field was at least.
constexpr int kRecallContentWidth = 280;

} // namespace

PendingTableOrderPage::PendingTableOrderPage(TableOrderScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    // Paired with the close call in the destructor, so the tracker is told however the page goes
    // away; keep the two calls matched.
    PosActivityTracker::instance().openTableOrderScreen();
    setObjectName(QStringLiteral("pendingTableOrderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PosPadding::page);
    auto *back = new QPushButton(posL10n().t(QStringLiteral("common.back")), this);
    back->setObjectName(QStringLiteral("back"));
    setPosRole(back, PosRoles::outlinedButton);
    back->setMinimumHeight(PosTap::minimum);
    connect(back, &QPushButton::clicked, this, [this] { PosPageStack::popPage(this, true); });
    column->addWidget(back, 0, Qt::AlignLeading);
    // Reads m_args because args was already moved from in the initialiser list. The label is
    // isolated so that its own text direction does not reorder the words around it.
    auto *title = PosKit::label(posL10n().t(QStringLiteral("tables.table")) + QLatin1Char(' ')
                                    + PosBidi::isolate(m_args.tableLabel),
                                PosRoles::pageTitle, this);
    title->setObjectName(QStringLiteral("tableTitle"));
    column->addWidget(title);
    column->addStretch();
}

PendingTableOrderPage::~PendingTableOrderPage()
{
    PosActivityTracker::instance().closeTableOrderScreen();
}

PendingRecallInvoiceDialog::PendingRecallInvoiceDialog(QWidget *parent)
    : PosFormDialog(parent)
{
    const PosL10n &l10n = posL10n();
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("invoiceNumber"));
    m_field->setPlaceholderText(l10n.t(QStringLiteral("tables.invoiceNumber")));
    m_field->setMinimumHeight(PosTap::minimum);
    // Digits read left to right in every language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    errorLabel()->setObjectName(QStringLiteral("error"));
    using namespace PosLayouting;
    Column{Spacing{PosSpace::medium}, m_field, errorLabel()}.attachTo(this);
    PosStyledButton *cancel =
        addAction(l10n.t(QStringLiteral("common.cancel")),
                  outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)),
                  QStringLiteral("cancel"));
    PosStyledButton *ok = addAction(l10n.t(QStringLiteral("tables.recall")),
                                    filledAction(posRoleColor(PosColorRole::accent)),
                                    QStringLiteral("confirm"));
    connect(cancel, &QPushButton::clicked, this, [this] { cancelDialog(); });
    connect(ok, &QPushButton::clicked, this, &PendingRecallInvoiceDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &PendingRecallInvoiceDialog::confirm);
}

std::optional<qint64> PendingRecallInvoiceDialog::number() const
{
    bool ok = false;
    // The parse fails on empty text, on anything but a whole number and on values too large for
    // qint64. " 12 " gives 12 and "007" gives 7, while "12.5", "0" and "-5" give none.
    const qint64 value = m_field->text().trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

void PendingRecallInvoiceDialog::confirm()
{
    // Returning before acceptDialog keeps the dialog open with the typed text in place.
    if (!number()) {
        setError(posL10n().t(QStringLiteral("tables.enterValidInvoice")));
        return;
    }
    acceptDialog();
}

// Opens the dialog over the opener and suspends until the overlay has a result. The caller gets no
// number when there is no opener or the overlay cannot be opened.
QCoro::Task<std::optional<qint64>> PendingRecallInvoiceDialog::show(QWidget *opener)
{
    if (!opener)
        co_return std::nullopt;
    auto *dialog = new PendingRecallInvoiceDialog;
    PosOverlay *overlay = dialog->openFramed(opener, posL10n().t(QStringLiteral("tables.recallInvoice")), QString(),
                                             QString(), kRecallContentWidth);
    if (!overlay) {
        delete dialog->frame();
        co_return std::nullopt;
    }
    dialog->m_field->setFocus();
    // confirm passes no value along; the number is read from the field through this function. It
    // holds a plain pointer, so it may run only while the dialog exists.
    std::function<std::optional<qint64>()> read = [dialog] { return dialog->number(); };
    co_return co_await PosOverlay::result<qint64>(overlay, std::move(read));
}

TablesOverviewOpeners TablesOverviewOpeners::placeholders()
{
    TablesOverviewOpeners openers;
    // This lambda is a coroutine, and captures would live in the lambda object, not in the
    // coroutine's frame, so they could be gone after a suspension. It therefore captures nothing
    // and takes args by value.
    openers.tableOrder = [](QWidget *from, TableOrderScreenArgs args) -> QCoro::Task<void> {
        auto *page = new PendingTableOrderPage(std::move(args));
        co_await PosPageRoute::push(from, page);
    };
    openers.recallInvoice = [](QWidget *from) { return PendingRecallInvoiceDialog::show(from); };
    return openers;
}

#include "moc_pending_table_order_page.cpp"
