#include "screens/app_orders/app_order_reject_dialog.h"

#include "l10n/pos_bidi_isolate.h"
#include "l10n/pos_locale_controller.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"
#include "widgets/pos_plain_text_edit.h"
#include "widgets/pos_styled_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AppOrderRejectDialog::AppOrderRejectDialog(qint64 orderId, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("rejectDialog"));
    setPosRole(this, PosRoles::dialogFrame);
    const PosL10n &l10n = posL10n();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(22, 18, 22, 18);
    root->setSpacing(14);
    auto *title = PosKit::label(l10n.t(QStringLiteral("orders.rejectTitle"),
                                       {{QStringLiteral("id"), PosBidi::isolateLtr(QString::number(orderId))}}),
                                PosRoles::dialogTitleDesktop, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    root->addWidget(title);

    m_reason = new PosPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonEdit"));
    m_reason->setMaxLength(maxReasonLength);
    m_reason->setTabChangesFocus(true);
    // Two lines of text.
    const int line = m_reason->fontMetrics().lineSpacing();
    m_reason->setFixedHeight(2 * line + 16);
    root->addWidget(new PosDecoratedField(m_reason, {.hint = l10n.t(QStringLiteral("orders.rejectReason")),
                                                     .look = PosFieldLook::dialog},
                                          this));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    m_cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    setPosRole(m_cancel, PosRoles::textButton);
    m_cancel->setMinimumHeight(44);
    actions->addWidget(m_cancel);
    m_reject = new PosStyledButton(l10n.t(QStringLiteral("orders.reject")),
                                   PosButtonLook{.background = PosColors::dangerRed, .foreground = PosColors::white,
                                                 .border = std::nullopt, .radius = 10, .verticalPadding = 10,
                                                 .horizontalPadding = 20},
                                   this);
    m_reject->setObjectName(QStringLiteral("rejectButton"));
    m_reject->setMinimumHeight(44);
    actions->addWidget(m_reject);
    root->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->cancel();
    });
    connect(m_reject, &QPushButton::clicked, this, [this] {
        if (PosOverlay *overlay = PosOverlay::of(this))
            overlay->accept();
    });
}

QSize AppOrderRejectDialog::sizeHint() const
{
    return {420, QFrame::sizeHint().height()};
}

QCoro::Task<std::optional<QString>> AppOrderRejectDialog::ask(QWidget *opener, qint64 orderId)
{
    auto *dialog = new AppOrderRejectDialog(orderId);
    PosOverlayOptions options;
    options.dismissOnBarrierTap = true;
    options.maxSize = [](const PosLayout &) { return QSize(420, QWIDGETSIZE_MAX); };
    PosOverlay *overlay = PosOverlay::open(opener, dialog, options);
    if (!overlay) {
        delete dialog;
        co_return std::nullopt;
    }
    dialog->m_reason->setFocus();
    QPointer<AppOrderRejectDialog> guard(dialog);
    // Named first: GCC 12 destroys a temporary of an awaited call's arguments twice.
    std::function<std::optional<QString>()> read = [guard]() -> std::optional<QString> {
        if (!guard)
            return std::nullopt;
        return guard->m_reason->toPlainText();
    };
    std::optional<QString> typed = co_await PosOverlay::result<QString>(overlay, std::move(read));
    co_return typed;
}
