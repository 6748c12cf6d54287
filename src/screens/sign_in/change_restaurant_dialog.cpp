#include "screens/sign_in/change_restaurant_dialog.h"

#include "core/pos_detached.h"
#include "l10n/pos_locale_controller.h"
#include "screens/sign_in/pos_sign_in_card.h"
#include "services/pos_api.h"
#include "theme/pos_colors.h"
#include "theme/pos_theme.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ChangeRestaurantDialog::ChangeRestaurantDialog(QString restaurantSlug, QWidget *parent)
    : QFrame(parent)
    , m_slug(std::move(restaurantSlug))
{
    setObjectName(QStringLiteral("changeRestaurantDialog"));
    setPosRole(this, PosRoles::dialogFrame);
    const PosL10n &l10n = posL10n();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(22, 18, 22, 18);
    root->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *title = PosKit::label(l10n.t(QStringLiteral("activation.unlockTitle")), PosRoles::dialogTitleDesktop, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    m_close = PosKit::iconButton(PosIcons::close, PosColors::darkText, 22, l10n.t(QStringLiteral("common.close")), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    head->addWidget(m_close, 0, Qt::AlignTop);
    root->addLayout(head);

    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("info"));
    setPosRole(info, PosRoles::infoBox);
    auto *infoRow = new QVBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    auto *message = PosKit::label(l10n.t(QStringLiteral("activation.unlockMessage")), PosRoles::optionSubtitle, info);
    message->setWordWrap(true);
    infoRow->addWidget(message);
    root->addWidget(info);

    m_password = PosSignInCard::lineEdit(true);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    auto *field = new PosDecoratedField(m_password,
                                        {.label = l10n.t(QStringLiteral("activation.password")),
                                         .hint = l10n.t(QStringLiteral("activation.password")),
                                         .look = PosFieldLook::signIn},
                                        this);
    root->addWidget(field);

    m_error = PosSignInCard::errorLabel(this);
    root->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new QPushButton(l10n.t(QStringLiteral("common.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    setPosRole(m_cancel, PosRoles::outlinedButton);
    m_cancel->setMinimumHeight(PosBusyButton::minimumTapHeight);
    m_cancel->setAutoDefault(false);
    m_continue = new PosBusyButton(l10n.t(QStringLiteral("activation.unlockConfirm")), this);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    m_continue->setMinimumWidth(120);
    actions->addWidget(m_cancel);
    actions->addWidget(m_continue);
    root->addLayout(actions);

    connect(m_close, &QToolButton::clicked, this, [this] { close(false); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(false); });
    connect(m_continue, &QPushButton::clicked, this,
            [this] { posRunDetached(submit(), QStringLiteral("ChangeRestaurantDialog: ")); });
    connect(m_password, &QLineEdit::returnPressed, this,
            [this] { posRunDetached(submit(), QStringLiteral("ChangeRestaurantDialog: ")); });
}

QSize ChangeRestaurantDialog::sizeHint() const
{
    return QSize(420, QFrame::sizeHint().height());
}

void ChangeRestaurantDialog::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_password->setFocus(Qt::OtherFocusReason);
}

void ChangeRestaurantDialog::setChecking(bool checking)
{
    m_checking = checking;
    m_password->setEnabled(!checking);
    m_close->setEnabled(!checking);
    m_cancel->setEnabled(!checking);
    m_continue->setBusy(checking);
    if (!checking)
        m_password->setFocus(Qt::OtherFocusReason);
}

void ChangeRestaurantDialog::close(bool accepted)
{
    if (m_checking)
        return;
    if (PosOverlay *overlay = PosOverlay::of(this))
        accepted ? overlay->accept() : overlay->cancel();
}

QCoro::Task<void> ChangeRestaurantDialog::submit()
{
    if (m_checking)
        co_return;
    const QString password = m_password->text().trimmed();
    if (password.isEmpty()) {
        PosSignInCard::setError(m_error, posL10n().t(QStringLiteral("activation.unlockRequired")));
        co_return;
    }
    QPointer<ChangeRestaurantDialog> self(this);
    setChecking(true);
    PosSignInCard::setError(m_error, QString());
    std::exception_ptr failure;
    try {
        // The answer only proves the password and is not kept.
        co_await PosSignInCard::activateDevice(password, m_slug);
        if (!self)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setChecking(false);
    if (failure) {
        PosSignInCard::setError(m_error, PosSignInCard::failureText(failure));
        co_return;
    }
    close(true);
}

QCoro::Task<bool> ChangeRestaurantDialog::confirm(QWidget *opener, QString restaurantSlug)
{
    auto *dialog = new ChangeRestaurantDialog(std::move(restaurantSlug));
    co_return co_await PosSignInCard::confirmInOverlay(opener, dialog);
}
