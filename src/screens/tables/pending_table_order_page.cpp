#include "screens/tables/pending_table_order_page.h"

#include "background/pos_activity_tracker.h"
#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "screens/pos_page_route.h"
#include "theme/pos_theme.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PendingTableOrderPage::PendingTableOrderPage(TableOrderScreenArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    PosActivityTracker::instance().openTableOrderScreen();
    setObjectName(QStringLiteral("pendingTableOrderPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto *back = new QPushButton(posL10n().t(QStringLiteral("common.back")), this);
    back->setObjectName(QStringLiteral("back"));
    setPosRole(back, PosRoles::outlinedButton);
    back->setMinimumHeight(44);
    connect(back, &QPushButton::clicked, this, [this] { PosPageStack::popPage(this, true); });
    column->addWidget(back, 0, Qt::AlignLeading);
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
    : QFrame(parent)
{
    const PosL10n &l10n = posL10n();
    setPosRole(this, PosRoles::dialogFrame);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(22, 18, 22, 16);
    root->setSpacing(12);
    root->addWidget(PosKit::label(l10n.t(QStringLiteral("tables.recallInvoice")), PosRoles::dialogTitleDesktop, this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("invoiceNumber"));
    m_field->setPlaceholderText(l10n.t(QStringLiteral("tables.invoiceNumber")));
    m_field->setMinimumHeight(44);
    m_field->setMinimumWidth(280);
    // Digits read left to right in every language.
    m_field->setLayoutDirection(Qt::LeftToRight);
    root->addWidget(m_field);
    m_error = PosKit::label(QString(), PosRoles::fieldError, this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    root->addWidget(m_error);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), this);
    setPosRole(cancel, PosRoles::textButton);
    auto *ok = new QPushButton(l10n.t(QStringLiteral("tables.recall")), this);
    ok->setObjectName(QStringLiteral("confirm"));
    setPosRole(ok, PosRoles::filledButton);
    for (QPushButton *b : {cancel, ok})
        b->setMinimumHeight(44);
    row->addWidget(cancel);
    row->addWidget(ok);
    root->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    connect(ok, &QPushButton::clicked, this, &PendingRecallInvoiceDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &PendingRecallInvoiceDialog::confirm);
}

std::optional<qint64> PendingRecallInvoiceDialog::number() const
{
    bool ok = false;
    const qint64 value = m_field->text().trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

void PendingRecallInvoiceDialog::confirm()
{
    if (!number()) {
        m_error->setText(posL10n().t(QStringLiteral("tables.enterValidInvoice")));
        m_error->show();
        return;
    }
    if (PosOverlay *overlay = PosOverlay::of(this))
        overlay->accept();
}

QCoro::Task<std::optional<qint64>> PendingRecallInvoiceDialog::show(QWidget *opener)
{
    auto *dialog = new PendingRecallInvoiceDialog;
    PosOverlay *overlay = PosOverlay::open(opener, dialog);
    if (!overlay) {
        delete dialog;
        co_return std::nullopt;
    }
    dialog->m_field->setFocus();
    std::function<std::optional<qint64>()> read = [dialog] { return dialog->number(); };
    co_return co_await PosOverlay::result<qint64>(overlay, std::move(read));
}

TablesOverviewOpeners TablesOverviewOpeners::placeholders()
{
    TablesOverviewOpeners openers;
    openers.tableOrder = [](QWidget *from, TableOrderScreenArgs args) -> QCoro::Task<void> {
        auto *page = new PendingTableOrderPage(std::move(args));
        co_await PosPageRoute::push(from, page);
    };
    openers.recallInvoice = [](QWidget *from) { return PendingRecallInvoiceDialog::show(from); };
    return openers;
}
