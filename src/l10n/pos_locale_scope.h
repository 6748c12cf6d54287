#pragma once

#include "l10n/pos_l10n.h"

#include <QObject>
#include <QPointer>

#include <functional>

class PosLocaleController;

// Puts a page under a locale controller: the scope is a child of the page's root object, pages
// below find it through `of` / `controllerOf`, and the page's retranslate callback runs whenever
// the controller announces a new language. Dies with its owner.
class PosLocaleScope : public QObject
{
    Q_OBJECT

public:
    using Retranslate = std::function<void(const PosL10n &)>;

    // Under the process-wide controller (PosLocaleController::instance()).
    explicit PosLocaleScope(QObject *owner, Retranslate retranslate = {});
    PosLocaleScope(PosLocaleController &controller, QObject *owner, Retranslate retranslate = {});

    PosLocaleController &controller() const;
    const PosL10n &l10n() const;

    // The scope on `page` or its nearest ancestor; none when there is no scope above the page.
    static PosLocaleScope *find(const QObject *page);
    // The translator and the controller of the nearest scope; a page without a scope above it is
    // a programming error and throws std::logic_error.
    static const PosL10n &of(const QObject *page);
    static PosLocaleController &controllerOf(const QObject *page);

private:
    void onLocaleChanged();

    QPointer<PosLocaleController> m_controller;
    Retranslate m_retranslate;
};
