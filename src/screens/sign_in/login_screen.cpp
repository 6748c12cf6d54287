/*
 * Signs a cashier in and, on success, replaces itself with the shell. The page is built once and
 * then reads the device's binding, which supplies the restaurant for the sign-in and reveals the
 * button for changing it. The long steps are coroutines run detached: after a wait they look at a
 * QPointer to the page before they touch a member, since the page may be gone by then. The
 * on-screen keyboard hangs on m_active and m_forced: the handlers change these two, and
 * refreshKeyboard brings the widgets into line with them.
 */
#include "screens/sign_in/login_screen.h"

#include "core/pos_detached.h"
#include "data/pos_repositories.h"
#include "domain/entities/pos_session_entity.h"
#include "l10n/pos_locale_controller.h"
#include "l10n/pos_locale_scope.h"
#include "screens/pos_page_route.h"
#include "screens/pos_screen_openers.h"
#include "screens/sign_in/change_restaurant_dialog.h"
#include "screens/sign_in/pos_device_activation_screen.h"
#include "screens/sign_in/pos_sign_in_card.h"
#include "services/permissions/pos_permissions.h"
#include "services/pos_api.h"
#include "theme/pos_color_role.h"
#include "theme/pos_metrics.h"
#include "theme/pos_physical_keyboard.h"
#include "theme/pos_theme.h"
#include "util/pos_network_errors.h"
#include "widgets/pos_busy_button.h"
#include "widgets/pos_decorated_field.h"
#include "widgets/pos_elided_label.h"
#include "widgets/pos_icons.h"
#include "widgets/pos_keyboard_host.h"
#include "widgets/pos_kit.h"
#include "widgets/pos_language_button.h"
#include "widgets/pos_on_screen_keyboard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Black at 12 % over the page behind the keyboard panel; a tap on it puts the keyboard away.
class LoginKeyboardScrim : public QWidget
{
public:
    LoginKeyboardScrim(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("keyboardScrim"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Alpha runs to 255: 0.12 × 255 = 30.6, rounded to 31.
        painter.fillRect(rect(), QColor(0, 0, 0, 31));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // An accepted press is not handed on to the page underneath.
        event->accept();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

LoginScreen::LoginScreen(PosLocaleController &localeController, QWidget *parent)
    : QWidget(parent)
    , m_controller(&localeController)
{
    setObjectName(QStringLiteral("loginScreen"));
    // The page itself takes the focus at first, so that no field (and no keyboard) opens by itself.
    setFocusPolicy(Qt::ClickFocus);
    m_card = new PosSignInCard(this);
    m_language = m_card->languageButton();
    QVBoxLayout *column = m_card->column();
    QWidget *card = m_card->card();

    m_title = PosKit::label(QStringLiteral("Velmora POS"), PosRoles::signInTitle, card);
    m_title->setObjectName(QStringLiteral("title"));
    PosKit::setAlignment(m_title, Qt::AlignCenter);
    column->addWidget(m_title);
    m_subtitle = PosKit::label(QString(), PosRoles::signInSubtitle, card);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(true);
    PosKit::setAlignment(m_subtitle, Qt::AlignCenter);
    column->addWidget(m_subtitle);
    m_restaurant = new PosElidedLabel(QString(), 2, card);
    m_restaurant->setObjectName(QStringLiteral("restaurant"));
    setPosRole(m_restaurant, PosRoles::signInRestaurant);
    m_restaurant->setHorizontalAlignment(Qt::AlignHCenter);
    m_restaurant->hide();
    column->addWidget(m_restaurant);
    column->addSpacing(PosSpace::small);

    m_loginId = PosSignInCard::lineEdit(false);
    m_loginId->setObjectName(QStringLiteral("loginIdEdit"));
    m_loginIdField = new PosDecoratedField(m_loginId, {.look = PosFieldLook::signIn}, card);
    column->addWidget(m_loginIdField);
    m_password = PosSignInCard::lineEdit(true);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordField = new PosDecoratedField(m_password, {.look = PosFieldLook::signIn}, card);
    column->addWidget(m_passwordField);

    m_error = PosSignInCard::errorLabel(card);
    column->addWidget(m_error);
    m_submit = new PosBusyButton(QString(), card);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    column->addWidget(m_submit);

    // At the page's top-left corner, whatever the reading direction; shown once a binding is read.
    m_change = PosKit::iconButton(PosIcons::swapHoriz, posRoleColor(PosColorRole::text), 22, QString(), this);
    m_change->setObjectName(QStringLiteral("changeRestaurantButton"));
    m_change->hide();

    for (QLineEdit *edit : {m_loginId, m_password}) {
        // The filter learns of focus and presses in both fields, which is what opens the keyboard.
        edit->installEventFilter(this);
    }
    connect(m_loginId, &QLineEdit::returnPressed, this, [this] { focusField(PosLoginField::password); });
    // Return in the password field and the button start the same coroutine; login() turns a second
    // start away while one is running.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { posRunDetached(login(), QStringLiteral("Login: ")); });
    connect(m_submit, &QPushButton::clicked, this, [this] { posRunDetached(login(), QStringLiteral("Login: ")); });
    connect(m_change, &QToolButton::clicked, this,
            [this] { posRunDetached(promptReactivate(), QStringLiteral("Login: ")); });

    PosPhysicalKeyboard &detector = PosPhysicalKeyboard::instance();
    detector.ensureListening();
    // The detector is shared and knows nothing of this page's lifetime: the destructor takes the
    // listener off again, or it would call into a deleted page.
    detector.addListener(this, [this] { onHardwareKeyboard(); });

    new PosLocaleScope(localeController, this, [this](const PosL10n &l10n) { retranslate(l10n); });
    // Fills the texts at once, without waiting for the scope's callback. It comes after the fields
    // and buttons are made, because retranslate writes to them.
    retranslate(localeController.l10n());
    // A new layout can also turn a wide page into a narrow one or back, so the keyboard is judged
    // again along with the title. The call by hand below covers the layout the page starts with.
    auto sizeTitle = [this](const PosLayout &layout) {
        PosKit::setRole(m_title, layout.isPhone() ? PosRoles::signInTitlePhone : PosRoles::signInTitle);
        refreshKeyboard();
    };
    connect(m_card, &PosSignInCard::layoutChanged, this, sizeTitle);
    sizeTitle(m_card->windowLayout());

    // Started last, as showBinding writes to widgets that have to exist by then.
    posRunDetached(loadBinding(), QStringLiteral("Login: "));
}

LoginScreen::~LoginScreen()
{
    PosPhysicalKeyboard::instance().removeListener(this);
}

// Runs at the start and again after a new activation. The result goes into the member only if the
// page is alive and shown once the wait is over; the signal comes after the widgets are up to
// date.
QCoro::Task<void> LoginScreen::loadBinding()
{
    QPointer<LoginScreen> self(this);
    const std::optional<PosDeviceBinding> binding = co_await PosDeviceBinding::load();
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    m_binding = binding;
    showBinding();
    emit bindingLoaded();
}

void LoginScreen::showBinding()
{
    if (m_binding) {
        const QString name = m_binding->restaurantName.trimmed();
        // A name of nothing but spaces counts as empty, and the slug stands in for it.
        m_restaurant->setText(name.isEmpty() ? m_binding->restaurantSlug : name);
    }
    PosKit::setShown(m_restaurant, m_binding.has_value());
    PosKit::setShown(m_change, m_binding.has_value());
    if (m_binding) {
        // No layout holds this button, so it is sized and placed by hand.
        m_change->adjustSize();
        m_change->move(12, 12);
        m_change->raise();
    }
}

void LoginScreen::retranslate(const PosL10n &l10n)
{
    m_subtitle->setText(l10n.t(QStringLiteral("login.subtitle")));
    m_loginIdField->setDecoration({.label = l10n.t(QStringLiteral("login.loginId")), .look = PosFieldLook::signIn});
    m_passwordField->setDecoration({.label = l10n.t(QStringLiteral("login.password")), .look = PosFieldLook::signIn});
    m_submit->setCaption(l10n.t(QStringLiteral("login.submit")));
    m_change->setToolTip(l10n.t(QStringLiteral("activation.changeRestaurant")));
    // The keyboard is made on first use; until then ensureKeyboard's own title call is the one
    // that counts.
    if (m_keyboard)
        m_keyboard->setTitle(l10n.t(QStringLiteral("login.keyboardTitle")));
}

// m_busy is the guard that login() and promptReactivate() test on entry, so that neither starts
// while a sign-in is running. The fields themselves stay enabled.
void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_change->setEnabled(!busy);
}

// Runs one sign-in: load a facade, send the login, read the permissions, open the shell. An
// exception from any of these steps lands in `failure` and is shown as one message under the
// fields, after which the page can be used again.
QCoro::Task<void> LoginScreen::login()
{
    if (m_busy)
        co_return;
    hideKeyboard();
    setBusy(true);
    PosSignInCard::setError(m_error, QString());
    QPointer<LoginScreen> self(this);
    // Texts and binding are copied before the first wait, so that typing meanwhile does not change
    // this attempt. The login ID loses outer spaces, \" ann \" becoming \"ann\", but the password
    // goes out exactly as typed.
    const QString loginId = m_loginId->text().trimmed();
    const QString password = m_password->text();
    std::optional<qint64> restaurantId;
    std::optional<QString> restaurantSlug;
    // Without a binding both values stay empty, and the login is sent with no restaurant named.
    if (m_binding) {
        restaurantId = m_binding->restaurantId;
        restaurantSlug = m_binding->restaurantSlug;
    }

    std::exception_ptr failure;
    std::shared_ptr<const PosRepositories> repositories;
    QString restaurantName;
    PosPermissions permissions;
    try {
        // Every attempt has its own facade and bundle; a failed one is dropped whole.
        const std::shared_ptr<PosApi> api = co_await PosApi::load();
        if (!self)
            co_return;
        repositories = PosRepositoriesFactory::load(api);
        const LoginUseCase useCase = repositories->useCases->commands.login;
        const PosSessionEntity session = co_await useCase.execute(loginId, password, restaurantId, restaurantSlug);
        if (!self || !PosPageRoute::isShown(this))
            co_return;
        // Settling and the taxes of an order begun here need the settings and the print
        // configuration: read while the server is surely there, so that an outage from now on
        // still takes cash. Not awaited: the shell opens as soon as it would.
        posRunDetached(repositories->cachedQueries.prefetchSettlementContext(/*force=*/true),
                       QStringLiteral("Login: settlement context: "));
        restaurantName = session.restaurantName();
        // Still inside the try: when the permissions cannot be read, the sign-in counts as failed
        // although the server accepted the login, because the shell is opened with them.
        permissions = co_await PosPermissions::load();
        if (!self)
            co_return;
    } catch (...) {
        // Only kept here; the check that the page still exists has to come before the error label
        // is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        repositories.reset();
        PosSignInCard::setError(m_error, PosNetworkErrors::refusalOrFriendlyMessage(failure));
        setBusy(false);
        co_return;
    }
    setBusy(false);
    if (!PosPageRoute::isShown(this))
        co_return;
    // With no shell to show, this page stays and is ready for another try. The replacement is the
    // last step, and nothing after it touches the page.
    if (QWidget *shell = PosScreenOpeners::shell(repositories, restaurantName, permissions))
        PosPageRoute::replace(this, shell);
}

// Asks for the activation password, then opens the activation screen over this page. It needs a
// binding, whose slug is what the password is checked against. The slug is copied first, so the
// same one serves both steps whatever happens to m_binding during the waits.
QCoro::Task<void> LoginScreen::promptReactivate()
{
    if (m_busy || !m_binding)
        co_return;
    QPointer<LoginScreen> self(this);
    hideKeyboard();
    const QString slug = m_binding->restaurantSlug;
    const bool confirmed = co_await ChangeRestaurantDialog::confirm(this, slug);
    if (!self || !confirmed || !PosPageRoute::isShown(this) || !m_controller)
        co_return;
    co_await PosPageRoute::push(this, new PosDeviceActivationScreen(*m_controller, true, slug));
    if (!self || !PosPageRoute::isShown(this))
        co_return;
    // Activation may have stored another restaurant, so the binding is read afresh.
    co_await loadBinding();
}

// --- on-screen keyboard

bool LoginScreen::isWide() const
{
    return !m_card->windowLayout().isPhoneOrTablet();
}

// Tells whether a panel is wanted, not whether there is room: refreshKeyboard also asks for a wide
// layout. A field must be active, and then either no physical keyboard is detected or m_forced
// overrules the detector.
bool LoginScreen::keyboardVisible() const
{
    return m_active != PosLoginField::none && (!PosPhysicalKeyboard::instance().detected() || m_forced);
}

bool LoginScreen::keyboardShown() const
{
    // isVisibleTo leaves the page's own state out: a panel that is switched on counts as shown
    // even while the page is hidden.
    return m_keyboard && m_keyboard->isVisibleTo(this);
}

// Anything but the password gives the login ID, `none` included, so a caller for whom `none`
// matters tests for it first.
QLineEdit *LoginScreen::editOf(PosLoginField field) const
{
    return field == PosLoginField::password ? m_password : m_loginId;
}

void LoginScreen::focusField(PosLoginField field)
{
    if (isWide()) {
        m_active = field;
        // Set before the focus moves: setFocus leads to onFieldFocus, where the detector may come
        // to assume a keyboard. A panel forced here stays up even then.
        m_forced = !PosPhysicalKeyboard::instance().detected();
    }
    editOf(field)->setFocus(Qt::OtherFocusReason);
    // A field that already has the focus gets no new FocusIn, so the refresh cannot be left to
    // onFieldFocus.
    refreshKeyboard();
}

void LoginScreen::onFieldFocus(PosLoginField field)
{
    if (!PosPageRoute::isShown(this))
        return;
    if (isWide()) {
        PosPhysicalKeyboard &detector = PosPhysicalKeyboard::instance();
        // Comes before detected() is asked, so that the answer takes the assumption into account.
        detector.assumePresentOnWideLayout(window()->width());
        m_active = field;
        if (m_card->windowLayout().useTouchTextKeyboard() && !detector.detected())
            m_forced = true;
    } else {
        // On a narrow layout no field is marked active, so the panel stays away and text comes
        // through the system's input method.
        m_active = PosLoginField::none;
    }
    refreshKeyboard();
}

void LoginScreen::onHardwareKeyboard()
{
    if (!PosPageRoute::isShown(this))
        return;
    // Dropping the override leaves the decision to the detector: the panel goes if it reports a
    // keyboard, and stays for an active field if it does not.
    m_forced = false;
    refreshKeyboard();
}

// Serves the scrim, the panel's own hide request and the start of both long steps. The fields lose
// the focus too, so that the next tap on one counts as a fresh entry.
void LoginScreen::hideKeyboard()
{
    m_active = PosLoginField::none;
    m_forced = false;
    m_loginId->clearFocus();
    m_password->clearFocus();
    refreshKeyboard();
}

// Makes scrim, panel and host together on first need, so a non-null m_keyboard means that the
// other two exist as well.
void LoginScreen::ensureKeyboard()
{
    if (m_keyboard)
        return;
    m_scrim = new LoginKeyboardScrim([this] { hideKeyboard(); }, this);
    m_keyboard = new PosOnScreenKeyboard(this);
    m_keyboard->setObjectName(QStringLiteral("loginKeyboard"));
    m_keyboard->setTitle(PosLocaleScope::of(this).t(QStringLiteral("login.keyboardTitle")));
    m_host = new PosKeyboardHost(m_keyboard, this);
    connect(m_keyboard, &PosOnScreenKeyboard::hideRequested, this, &LoginScreen::hideKeyboard);
}

// The one place where the keyboard's state reaches the widgets; it can be called at any time and
// as often as needed. The highlight follows the active field even when no panel is shown, as with
// a physical keyboard on a wide page.
void LoginScreen::refreshKeyboard()
{
    const bool wide = isWide();
    const bool visible = keyboardVisible();
    const bool shown = visible && wide;
    m_loginIdField->frame()->setHighlighted(m_active == PosLoginField::email);
    m_passwordField->frame()->setHighlighted(m_active == PosLoginField::password);
    // While the panel is in use the fields take no text from the system's input method.
    for (QLineEdit *edit : {m_loginId, m_password})
        edit->setAttribute(Qt::WA_InputMethodEnabled, !shown);
    if (shown)
        ensureKeyboard();
    // Nothing has been shown yet, so there is no panel to hide and no inset to take back.
    if (!m_keyboard)
        return;
    m_host->setTarget(m_active == PosLoginField::password ? m_password : m_loginId);
    m_keyboard->setCompact(m_card->windowLayout().isCompact());
    PosKit::setShown(m_scrim, shown);
    PosKit::setShown(m_keyboard, shown);
    if (shown) {
        placeKeyboard();
    } else {
        // Gives the card back the room it had ceded to the panel.
        m_card->setBottomInset(0);
    }
}

void LoginScreen::placeKeyboard()
{
    if (!m_keyboard)
        return;
    m_scrim->setGeometry(rect());
    const int cardWidth = m_card->card()->width();
    // The panel is as wide as the card, but from 440 to 700, and leaves 16 at each side of the
    // page: a card of 420 on a page of 1024 gives 440, while a page of 400 gives 368.
    const int widest = std::clamp(cardWidth, 440, 700);
    const int width = std::max(0, std::min(widest, this->width() - 32));
    // Keeps 12 free below the panel. On a page 300 high, a panel that asks for 320 gets 288 and
    // starts at the very top.
    const int height = std::min(m_keyboard->sizeHint().height(), this->height() - 12);
    m_keyboard->setGeometry((this->width() - width) / 2, this->height() - 12 - height, width, height);
    // The scrim goes up first and the panel after it; the other way round the scrim would cover
    // the keys, and a tap on one would close the keyboard.
    m_scrim->raise();
    m_keyboard->raise();
    // The card moves up above the panel, so that the field being typed into stays in sight.
    const int cardPadding = int(m_card->windowLayout().pagePadding().bottom());
    // The page's bottom padding is free room already and is taken off: a panel of 300 with a
    // padding of 24 needs 300 + 12 - 24 = 288.
    m_card->setBottomInset(std::max(0, height + 12 - cardPadding));
    if (QLineEdit *edit = m_active == PosLoginField::none ? nullptr : editOf(m_active))
        m_card->ensureVisible(edit);
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel lies outside any layout and has to be placed again by hand.
    if (keyboardShown())
        placeKeyboard();
}

// On the first show a field that was given the focus loses it to the page. Later shows leave the
// focus where it was.
void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QWidget *focused = focusWidget();
    if (focused == m_loginId || focused == m_password)
        setFocus(Qt::OtherFocusReason);
}

// Watches both fields, `email` standing for the login ID. A press is handled as well as FocusIn,
// because it can reach a field that has the focus already. The event goes on to the field
// afterwards, so the cursor still lands where the tap was.
bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    const PosLoginField field = watched == m_password ? PosLoginField::password
                                : watched == m_loginId ? PosLoginField::email
                                                       : PosLoginField::none;
    if (field != PosLoginField::none) {
        if (event->type() == QEvent::FocusIn)
            onFieldFocus(field);
        else if (event->type() == QEvent::MouseButtonPress)
            focusField(field);
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_login_screen.cpp"
