#pragma once

#include "l10n/pos_l10n.h"
#include "l10n/pos_locale.h"

#include <QCoroTask>
#include <QObject>

// The chosen interface language, its storage under "pos_ui_locale" and its change notification.
class PosLocaleController : public QObject
{
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("pos_ui_locale");

    // The process-wide controller; loads the saved language on the first call.
    static QCoro::Task<PosLocaleController *> load();
    // Fails with "PosLocaleController not initialized" before load().
    static PosLocaleController &instance();
    static bool isLoaded();
    // Forgets the process-wide controller (tests only).
    static void resetForTesting();

    PosLocale locale() const { return m_locale; }
    const PosL10n &l10n() const { return m_l10n; }
    Qt::LayoutDirection textDirection() const;

    QCoro::Task<void> setLocale(PosLocale locale);

signals:
    void localeChanged(PosLocale locale);

private:
    explicit PosLocaleController(PosLocale locale);

    PosLocale m_locale;
    PosL10n m_l10n;
};

// The translator of the process-wide language; Arabic before the controller is loaded.
const PosL10n &posL10n();
