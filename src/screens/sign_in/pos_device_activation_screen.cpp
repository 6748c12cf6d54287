/*
 * Turns a restaurant code and a password into a stored terminal binding. activate() sends both
 * through PosSignInCard::activateDevice(), readActivation() checks the answer, and
 * PosDeviceBinding::save() stores it before the login page takes over. m_busy spans that whole run
 * and shuts out a second run and the way back. The coroutine can outlive the page, so it watches
 * the page through a QPointer after each wait. The constructor builds the widgets with empty
 * texts, and retranslate() fills them.
 */
#include "screens/sign_in/pos_device_activation_screen.h"

#include "core/pos_api_exception.h"
#include "core/pos_detached.h"
#include "core/pos_device_binding.h"
#include "core/pos_json_reader.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "screens/pos_page_route.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pos_sign_in_card.h"
#include "services/pos_api.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

PosDeviceActivationScreen::PosDeviceActivationScreen(PosLocaleController &localeController, bool reactivation,
                                                     std::optional<QString> initialSlug, QWidget *parent)
    : QWidget(parent)
    , m_controller(&localeController)
    , m_reactivation(reactivation)
{
    setObjectName(QStringLiteral("activationScreen"));
    m_card = new PosSignInCard(this);
    m_language = m_card->languageButton();
    QVBoxLayout *column = m_card->column();
    QWidget *card = m_card->card();
    // The arrow exists just for a reactivation; otherwise m_back stays null, which is why
    // retranslate() and setBusy() test it. Index 0 puts it before the row's stretch, at the end
    // opposite the language button.
    if (m_reactivation) {
        m_back = PosKit::iconButton(PosIcons::arrowBack, posRoleColor(PosColorRole::text), 22, QString(), card);
        m_back->setObjectName(QStringLiteral("backButton"));
        connect(m_back, &QToolButton::clicked, this, &PosDeviceActivationScreen::goBack);
        m_card->topRow()->insertWidget(0, m_back);
    }

    m_title = PosKit::label(QString(), PosRoles::signInTitle, card);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    PosKit::setAlignment(m_title, Qt::AlignCenter);
    column->addWidget(m_title);
    m_subtitle = PosKit::label(QString(), PosRoles::signInSubtitle, card);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(true);
    PosKit::setAlignment(m_subtitle, Qt::AlignCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(PosSpace::small);

    m_slug = PosSignInCard::lineEdit(false);
    m_slug->setObjectName(QStringLiteral("slugEdit"));
    // A restaurant code is Latin: it reads left to right in every interface language.
    m_slug->setLayoutDirection(Qt::LeftToRight);
    m_slugField = new PosDecoratedField(m_slug, {.look = PosFieldLook::signIn}, card);
    column->addWidget(m_slugField);

    m_password = PosSignInCard::lineEdit(true);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordField = new PosDecoratedField(m_password, {.look = PosFieldLook::signIn}, card);
    column->addWidget(m_passwordField);

    m_error = PosSignInCard::errorLabel(card);
    m_error->setHorizontalAlignment(Qt::AlignHCenter);
    column->addWidget(m_error);

    m_button = new PosBusyButton(QString(), card);
    m_button->setObjectName(QStringLiteral("activateButton"));
    column->addWidget(m_button);

    // A blank code counts as none and leaves the hint visible; " cafe " is filled in as "cafe".
    if (initialSlug && !initialSlug->trimmed().isEmpty())
        m_slug->setText(initialSlug->trimmed());

    // Enter in the code field only moves on to the password; Enter there and the button both start
    // activate(), where m_busy lets one run through.
    connect(m_slug, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { posRunDetached(activate(), QStringLiteral("Activation: ")); });
    connect(m_button, &QPushButton::clicked, this, [this] { posRunDetached(activate(), QStringLiteral("Activation: ")); });

    // retranslate() writes to the labels, both fields and the button without testing them, so it
    // may first run here, after all of them are built.
    new PosLocaleScope(localeController, this, [this](const PosL10n &l10n) { retranslate(l10n); });
    retranslate(localeController.l10n());
    connect(m_card, &PosSignInCard::layoutChanged, this, [this](const PosLayout &layout) {
        PosKit::setRole(m_title, layout.isPhone() ? PosRoles::signInTitlePhone : PosRoles::signInTitle);
    });
    // The card's constructor emits its first layoutChanged before the connection above can exist,
    // so the title's role is set once by hand from the layout the card already has.
    PosKit::setRole(m_title, m_card->windowLayout().isPhone() ? PosRoles::signInTitlePhone : PosRoles::signInTitle);
    // Focus given to the page lands in the code field.
    setFocusProxy(m_slug);
}

void PosDeviceActivationScreen::retranslate(const PosL10n &l10n)
{
    if (m_back) {
        m_back->setToolTip(l10n.t(QStringLiteral("activation.back")));
        // The arrow points toward the start of the reading direction.
        const bool rtl = m_controller && m_controller->textDirection() == Qt::RightToLeft;
        m_back->setIcon(PosIcons::icon(rtl ? PosIcons::arrowForward : PosIcons::arrowBack, posRoleColor(PosColorRole::text)));
    }
    m_title->setText(l10n.t(QStringLiteral("activation.title")));
    m_subtitle->setText(l10n.t(QStringLiteral("activation.subtitle")));
    // The look is repeated because this builds a fresh decoration, in which a member left out
    // falls back to its default.
    m_slugField->setDecoration({.label = l10n.t(QStringLiteral("activation.restaurantSlug")),
                                .hint = l10n.t(QStringLiteral("activation.restaurantSlugHint")),
                                .look = PosFieldLook::signIn});
    m_passwordField->setDecoration({.label = l10n.t(QStringLiteral("activation.password")), .look = PosFieldLook::signIn});
    m_button->setCaption(l10n.t(QStringLiteral("activation.button")));
}

// The two fields stay editable during a run; that is harmless to it, because activate() copies
// their texts before its first wait.
void PosDeviceActivationScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setBusy(busy);
    if (m_back)
        m_back->setEnabled(!busy);
}

PosDeviceActivationScreen::Activated PosDeviceActivationScreen::readActivation(const Json &answer,
                                                                               const QString &typedSlug)
{
    // An empty object stands in for a missing or malformed "restaurant", so the lookups below need
    // no null test and simply find nothing. It is static because the pointer refers to it.
    static const Json noRestaurant = Json::object();
    const Json *restaurant = &noRestaurant;
    if (answer.is_object()) {
        const auto it = answer.find("restaurant");
        if (it != answer.end() && it->is_object())
            restaurant = &*it;
    }
    Activated out;
    out.restaurantSlug = typedSlug.trimmed();
    if (const auto id = restaurant->find("id"); id != restaurant->end()) {
        // An unsigned id above INT64_MAX would change its value in the cast to qint64, so it does
        // not take this branch. It goes through the text route instead, as the string "42" does,
        // which gives 42. A floating-point 42.0 takes neither branch, keeps the id at 0 and is
        // refused below.
        if (id->is_number_integer() && !(id->is_number_unsigned() && id->get<quint64>() > quint64(INT64_MAX)))
            out.restaurantId = id->get<qint64>();
        else if (!id->is_number_float())
            out.restaurantId = PosJson::parseInteger(PosJson::textOf(*id).value_or(QString())).value_or(0);
    }
    // The typed code set above stays in place unless the answer's slug can be read as text.
    if (const auto slug = restaurant->find("slug"); slug != restaurant->end()) {
        if (const std::optional<QString> text = PosJson::textOf(*slug))
            out.restaurantSlug = text->trimmed();
    }
    if (const auto name = restaurant->find("name"); name != restaurant->end())
        out.restaurantName = PosJson::textOf(*name).value_or(QString()).trimmed();
    // The throw ends in the handler of activate(), before the save, so an unusable answer is shown
    // like a refusal and leaves the stored binding as it was.
    if (out.restaurantId < 1) {
        Json body = Json::object();
        body["message"] = "Invalid activation response";
        throw PosApiException(200, std::move(body));
    }
    return out;
}

// The steps are the input check, the request, the reading of the answer, the save and the page
// change. A failure in any of the middle three ends on the error line, with the page ready for
// another try.
QCoro::Task<void> PosDeviceActivationScreen::activate()
{
    if (m_busy)
        co_return;
    QPointer<PosDeviceActivationScreen> self(this);
    // The code is trimmed but the password is not, since spaces can belong to a password: " cafe "
    // is sent as "cafe", while " pw " is sent unchanged.
    const QString slug = m_slug->text().trimmed();
    const QString password = m_password->text();
    // Missing input is answered on the spot, before the busy state is set, so no request goes out
    // and nothing has to be undone.
    if (slug.isEmpty() || password.isEmpty()) {
        PosSignInCard::setError(m_error, PosLocaleScope::of(this).t(QStringLiteral("activation.required")));
        co_return;
    }
    // Set before the first wait: a click or Enter that arrives while the request runs then finds
    // m_busy set and returns at the top.
    setBusy(true);
    PosSignInCard::setError(m_error, QString());

    // The exception is carried out of the handler so that the single self test after it covers
    // success and failure alike; the handler itself must not touch the page, which may be gone by
    // then.
    std::exception_ptr failure;
    try {
        const Json answer = co_await PosSignInCard::activateDevice(password, slug);
        if (!self)
            co_return;
        const Activated activated = readActivation(answer, slug);
        // The save has to finish before the login page is created, because that page reads the
        // stored binding when it opens.
        co_await PosDeviceBinding::save(activated.restaurantId, activated.restaurantName, activated.restaurantSlug);
        if (!self)
            co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        PosSignInCard::setError(m_error, PosNetworkErrors::refusalOrFriendlyMessage(failure));
        setBusy(false);
        co_return;
    }
    // Released before the replacement, so that a page which is not replaced, because it is no
    // longer shown or the controller is gone, does not stay locked. The binding is stored in
    // either case.
    setBusy(false);
    if (PosPageRoute::isShown(this) && m_controller)
        PosPageRoute::replace(this, new LoginScreen(*m_controller));
}

// Tests m_busy itself, besides the disabled arrow, because it is public and can be called without
// the button.
void PosDeviceActivationScreen::goBack()
{
    if (m_busy)
        return;
    QWidget *page = PosPageRoute::pageOf(this);
    PosPageStack *stack = page ? PosPageStack::of(page) : nullptr;
    // Popping is right only when this page is on top and another lies below it: with two pages the
    // earlier one reappears. With one page, or without a stack, a new login page replaces this
    // one.
    if (stack && stack->count() > 1 && stack->current() == page) {
        stack->pop();
        return;
    }
    if (m_controller)
        PosPageRoute::replace(this, new LoginScreen(*m_controller));
}

#include "moc_pos_device_activation_screen.cpp"
