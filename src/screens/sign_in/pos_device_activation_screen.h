#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PosBusyButton;
class PosDecoratedField;
class PosL10n;
class PosLanguageButton;
class PosLocaleController;
class PosSignInCard;
class PosElidedLabel;
class QLabel;
class QLineEdit;
class QToolButton;

// The restaurant and terminal binding that every later login is sent for: the restaurant code and
// the administrator's activation password, asked once (or again, from the login page). On success
// the binding is stored and a new login page takes this page's place.
class PosDeviceActivationScreen : public QWidget
{
    Q_OBJECT

public:
    // The restaurant read from an activation answer.
    struct Activated
    {
        qint64 restaurantId = 0;
        QString restaurantSlug;
        QString restaurantName;
    };

    PosDeviceActivationScreen(PosLocaleController &localeController, bool reactivation,
                              std::optional<QString> initialSlug, QWidget *parent = nullptr);

    // The answer's "restaurant" object (anything else counts as empty): the id as an integer or as
    // integer text, else 0; the slug trimmed, the typed one when missing; the name, empty when
    // missing. Raises PosApiException "Invalid activation response" for an id below 1.
    static Activated readActivation(const Json &answer, const QString &typedSlug);

    // Runs the activation unless one runs already (the button and Enter in the password field).
    QCoro::Task<void> activate();
    // The back arrow of a reactivation.
    void goBack();

    bool isReactivation() const { return m_reactivation; }
    bool isBusy() const { return m_busy; }
    QLineEdit *slugEdit() const { return m_slug; }
    QLineEdit *passwordEdit() const { return m_password; }
    PosBusyButton *activateButton() const { return m_button; }
    PosElidedLabel *errorText() const { return m_error; }
    QToolButton *backButton() const { return m_back; }
    PosLanguageButton *languageButton() const { return m_language; }

private:
    void retranslate(const PosL10n &l10n);
    void setBusy(bool busy);

    QPointer<PosLocaleController> m_controller;
    const bool m_reactivation;
    bool m_busy = false;
    PosSignInCard *m_card;
    QToolButton *m_back = nullptr;
    PosLanguageButton *m_language;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLineEdit *m_slug;
    QLineEdit *m_password;
    PosDecoratedField *m_slugField;
    PosDecoratedField *m_passwordField;
    PosElidedLabel *m_error;
    PosBusyButton *m_button;
};
