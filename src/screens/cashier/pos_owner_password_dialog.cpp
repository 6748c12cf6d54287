#include "screens/cashier/pos_owner_password_dialog.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/sign_in/pos_sign_in_card.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icon_view.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

PosOwnerPasswordDialog::PosOwnerPasswordDialog(std::shared_ptr<PosApi> api, QWidget *parent)
    : QFrame(parent)
    , m_api(std::move(api))
{
    setObjectName(QStringLiteral("ownerPasswordDialog"));
    setPosRole(this, PosRoles::dialogFrame);
    const PosL10n &l10n = posL10n();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(22, 18, 22, 18);
    root->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *badge = new PosIconView(PosIcons::lock, 22, PosColors::brandRed, this);
    badge->setObjectName(QStringLiteral("lockBadge"));
    QColor tint = PosColors::brandRed;
    tint.setAlphaF(0.12);
    badge->setBadge(40, tint, 10);
    head->addWidget(badge, 0, Qt::AlignVCenter);
    auto *title = PosKit::label(l10n.t(QStringLiteral("register.ownerPasswordTitle")), PosRoles::dialogTitleDesktop, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    m_close = PosKit::iconButton(PosIcons::close, PosColors::darkText, 22, l10n.t(QStringLiteral("common.close")), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    head->addWidget(m_close, 0, Qt::AlignTop);
    root->addLayout(head);

    auto *message = PosKit::label(l10n.t(QStringLiteral("register.ownerPasswordMessage")), PosRoles::optionSubtitle, this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    root->addWidget(message);

    m_password = PosSignInCard::lineEdit(true);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    auto *field = new PosDecoratedField(m_password,
                                        {.label = l10n.t(QStringLiteral("register.ownerPassword")),
                                         .hint = l10n.t(QStringLiteral("register.ownerPassword")),
                                         .look = PosFieldLook::signIn},
                                        this);
    root->addWidget(field);

    m_error = PosSignInCard::errorLabel(this);
    root->addWidget(m_error);

    m_confirm = new PosBusyButton(l10n.t(QStringLiteral("register.ownerPasswordConfirm")), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    root->addWidget(m_confirm);

    connect(m_close, &QToolButton::clicked, this, [this] { close(false); });
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { posRunDetached(submit(), QStringLiteral("PosOwnerPasswordDialog: ")); });
    connect(m_password, &QLineEdit::returnPressed, this,
            [this] { posRunDetached(submit(), QStringLiteral("PosOwnerPasswordDialog: ")); });
}

PosOwnerPasswordDialog::~PosOwnerPasswordDialog()
{
    // The secret does not outlive the dialog in the field's buffer.
    m_password->clear();
}

QSize PosOwnerPasswordDialog::sizeHint() const
{
    return QSize(420, QFrame::sizeHint().height());
}

void PosOwnerPasswordDialog::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_password->setFocus(Qt::OtherFocusReason);
}

void PosOwnerPasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_password->setEnabled(!busy);
    m_close->setEnabled(!busy);
    m_confirm->setBusy(busy);
    if (!busy)
        m_password->setFocus(Qt::OtherFocusReason);
}

void PosOwnerPasswordDialog::close(bool accepted)
{
    if (m_busy)
        return;
    m_password->clear();
    if (PosOverlay *overlay = PosOverlay::of(this))
        accepted ? overlay->accept() : overlay->cancel();
}

QCoro::Task<void> PosOwnerPasswordDialog::submit()
{
    if (m_busy)
        co_return;
    // Sent exactly as typed: blanks around it may belong to the password.
    const QString password = m_password->text();
    if (password.trimmed().isEmpty()) {
        PosSignInCard::setError(m_error, posL10n().t(QStringLiteral("register.ownerPasswordRequired")));
        co_return;
    }
    QPointer<PosOwnerPasswordDialog> self(this);
    const std::shared_ptr<PosApi> api = m_api;
    setBusy(true);
    PosSignInCard::setError(m_error, QString());
    std::exception_ptr failure;
    try {
        co_await api->verifyOwnerPassword(password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure) {
        PosSignInCard::setError(m_error, PosSignInCard::failureText(failure));
        co_return;
    }
    close(true);
}

QCoro::Task<bool> PosOwnerPasswordDialog::confirm(QWidget *opener, std::shared_ptr<PosApi> api)
{
    auto *dialog = new PosOwnerPasswordDialog(std::move(api));
    co_return co_await PosSignInCard::confirmInOverlay(opener, dialog);
}
