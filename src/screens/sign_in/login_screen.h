#pragma once

#include "core/pos_device_binding.h"
#include "theme/pos_layout.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class PosBusyButton;
class PosDecoratedField;
class PosKeyboardHost;
class PosL10n;
class PosLanguageButton;
class PosLocaleController;
class PosOnScreenKeyboard;
class PosSignInCard;
class PosElidedLabel;
class QLabel;
class QLineEdit;
class QToolButton;

// The field that on-screen keys go to.
enum class PosLoginField { none, email, password };

// Signs an owner or a staff member in for the bound restaurant: every attempt loads a new server
// facade and a new repositories bundle, sends the credentials, and on success replaces its page by
// the signed-in shell. Offers a guarded way back to activation (change restaurant), and on touch
// desktops without a hardware keyboard brings the Latin/Arabic on-screen keyboard for its fields.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoginScreen(PosLocaleController &localeController, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // One attempt unless one runs already (the button and Enter in the password field).
    QCoro::Task<void> login();
    // The change-restaurant steps: the password check, then activation; the binding read again after.
    QCoro::Task<void> promptReactivate();

    bool isBusy() const { return m_busy; }
    const std::optional<PosDeviceBinding> &binding() const { return m_binding; }
    PosLoginField activeField() const { return m_active; }
    bool keyboardForced() const { return m_forced; }
    // The active field is set and no hardware keyboard is known, or the keyboard was asked for.
    bool keyboardVisible() const;
    // The panel is on screen: the keyboard is visible on a window that is neither phone- nor tablet-sized.
    bool keyboardShown() const;

    QLineEdit *loginIdEdit() const { return m_loginId; }
    QLineEdit *passwordEdit() const { return m_password; }
    PosDecoratedField *loginIdField() const { return m_loginIdField; }
    PosDecoratedField *passwordField() const { return m_passwordField; }
    PosBusyButton *submitButton() const { return m_submit; }
    PosElidedLabel *errorText() const { return m_error; }
    PosElidedLabel *restaurantText() const { return m_restaurant; }
    QLabel *titleText() const { return m_title; }
    QToolButton *changeRestaurantButton() const { return m_change; }
    PosLanguageButton *languageButton() const { return m_language; }
    // None until the keyboard was first shown.
    PosOnScreenKeyboard *keyboard() const { return m_keyboard; }
    PosKeyboardHost *keyboardHost() const { return m_host; }
    QWidget *scrim() const { return m_scrim; }

signals:
    // The binding was read (when the page opened, and again after a change of restaurant).
    void bindingLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> loadBinding();
    void showBinding();
    void retranslate(const PosL10n &l10n);
    void setBusy(bool busy);
    bool isWide() const;
    void focusField(PosLoginField field);
    void onFieldFocus(PosLoginField field);
    void onHardwareKeyboard();
    void hideKeyboard();
    void refreshKeyboard();
    void ensureKeyboard();
    void placeKeyboard();
    QLineEdit *editOf(PosLoginField field) const;

    QPointer<PosLocaleController> m_controller;
    std::optional<PosDeviceBinding> m_binding;
    bool m_busy = false;
    bool m_shownOnce = false;
    PosLoginField m_active = PosLoginField::none;
    bool m_forced = false;

    PosSignInCard *m_card;
    PosLanguageButton *m_language;
    QLabel *m_title;
    QLabel *m_subtitle;
    PosElidedLabel *m_restaurant;
    QLineEdit *m_loginId;
    QLineEdit *m_password;
    PosDecoratedField *m_loginIdField;
    PosDecoratedField *m_passwordField;
    PosElidedLabel *m_error;
    PosBusyButton *m_submit;
    QToolButton *m_change;
    QWidget *m_scrim = nullptr;
    PosOnScreenKeyboard *m_keyboard = nullptr;
    PosKeyboardHost *m_host = nullptr;
};
