/*
 * Asks for a password in a framed overlay and closes as accepted once a supplied check agrees.
 * ask() opens the prompt and waits for the overlay; meanwhile the confirm button and the Return
 * key start submit(). That runs the check, a coroutine that yields a refusal text or an empty
 * string for yes. A refusal is shown and the prompt stays open for another try.
 */
#include "widgets/pos_password_prompt.h"

#include "core/pos_detached.h"
#include "theme/pos_color_role.h"
#include "theme/pos_layouting.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_dialog_frame.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_overlay.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {

// As wide as the prompt may be.
constexpr int kPromptWidth = 420;

// Gives the bare label or, when boxed, a frame around it; the caller lays out one widget either
// way.
QWidget *messageWidget(const QString &text, bool boxed, QWidget *parent)
{
    auto *message = PosKit::label(text, PosRoles::optionSubtitle, parent);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    if (!boxed)
        return message;
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("info"));
    setPosRole(box, PosRoles::infoBox);
    using namespace PosLayouting;
    Column{Margins{PosPadding::box}, message}.attachTo(box);
    return box;
}

} // namespace

PosPasswordPrompt::PosPasswordPrompt(const PosPasswordPromptTexts &texts, Check check, QWidget *parent)
    : PosFormDialog(parent)
    , m_texts(texts)
    , m_check(std::move(check))
    , m_password(new QLineEdit(this))
{
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    // Asks the input method not to predict, capitalise or store what is typed.
    m_password->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText
                                    | Qt::ImhSensitiveData);
    auto *field = new PosDecoratedField(
        m_password, {.label = texts.fieldLabel, .hint = texts.fieldLabel, .look = PosFieldLook::signIn}, this);
    setPosRole(errorLabel(), PosRoles::formError);
    errorLabel()->setObjectName(QStringLiteral("errorText"));
    // A server's refusal can be long; all of it is shown.

    using namespace PosLayouting;
    Column{Spacing{PosSpace::medium}, messageWidget(texts.message, texts.boxedMessage, this), field, errorLabel()}
        .attachTo(this);

    // Without a cancel text the prompt gets no cancel button.
    if (!texts.cancel.isEmpty()) {
        m_cancel = addAction(texts.cancel, outlinedAction(posRoleColor(PosColorRole::text), posRoleColor(PosColorRole::line)),
                             QStringLiteral("cancelButton"));
        connect(m_cancel, &QPushButton::clicked, this, [this] { close(false); });
    }
    m_confirm = addAction(texts.confirm, filledAction(posRoleColor(PosColorRole::accent)), QStringLiteral("confirmButton"));
    // A click and Return can both arrive; submit() returns at once while a check is running, so
    // the second one starts nothing.
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { posRunDetached(submit(), QStringLiteral("PosPasswordPrompt: ")); });
    connect(m_password, &QLineEdit::returnPressed, this,
            [this] { posRunDetached(submit(), QStringLiteral("PosPasswordPrompt: ")); });
}

PosPasswordPrompt::~PosPasswordPrompt()
{
    // The secret does not outlive the prompt in the field's buffer.
    m_password->clear();
}

QToolButton *PosPasswordPrompt::closeButton() const
{
    return frame() ? frame()->closeButton() : nullptr;
}

void PosPasswordPrompt::showEvent(QShowEvent *event)
{
    PosFormDialog::showEvent(event);
    m_password->setFocus(Qt::OtherFocusReason);
}

void PosPasswordPrompt::setChecking(bool checking)
{
    // Disabling the field makes it lose focus. It must be enabled again before setFocus(), since a
    // disabled widget cannot take focus.
    setBusy(checking);
    m_password->setEnabled(!checking);
    if (!checking)
        m_password->setFocus(Qt::OtherFocusReason);
}

void PosPasswordPrompt::close(bool accepted)
{
    // While a check runs, the cancel button has no effect through here.
    if (isBusy())
        return;
    m_password->clear();
    accepted ? acceptDialog() : cancelDialog();
}

QCoro::Task<void> PosPasswordPrompt::submit()
{
    if (isBusy())
        co_return;
    const QString typed = m_password->text();
    // Blanks alone count as empty even where the password is not trimmed. Otherwise " ab " goes to
    // the check as "ab" when trimmed is set, and with its spaces when it is not.
    if (typed.trimmed().isEmpty()) {
        setError(m_texts.required);
        co_return;
    }
    const QString password = m_texts.trimmed ? typed.trimmed() : typed;
    QPointer<PosPasswordPrompt> self(this);
    // The check runs from its own copy: the prompt may go while it waits.
    const Check check = m_check;
    setChecking(true);
    setError(QString());
    const QString refusal = co_await check(password);
    // The prompt may have been deleted during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    // Has to come before close(), which returns without closing while the prompt is busy.
    setChecking(false);
    if (!refusal.isEmpty()) {
        setError(refusal);
        co_return;
    }
    close(true);
}

QCoro::Task<bool> PosPasswordPrompt::ask(QWidget *opener, PosPasswordPrompt *prompt)
{
    // The prompt is handed over to this call, so it is deleted when there is no opener to show it
    // over.
    if (!opener) {
        delete prompt;
        co_return false;
    }
    PosOverlay *overlay =
        prompt->openFramed(opener, prompt->m_texts.title, QString(), prompt->m_texts.glyph, 0, kPromptWidth, false, false);
    if (!overlay) {
        delete prompt->frame();
        co_return false;
    }
    // The reader runs only on acceptance and yields true; a cancelled or destroyed overlay gives
    // no value, which becomes false.
    const std::optional<bool> accepted = co_await PosOverlay::result<bool>(overlay, [] { return std::optional<bool>(true); });
    co_return accepted.value_or(false);
}

#include "moc_pos_password_prompt.cpp"
