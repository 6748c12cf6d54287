#pragma once

#include "core/pos_device_binding.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class PosLocaleController;
class QStackedLayout;

// The normal mode's home page: reads the terminal binding once, then shows terminal activation
// while the terminal is not bound to a restaurant, else the login page. A binding saved later is
// picked up by the pages that activation and sign-out create.
class PosAuthGate : public QWidget
{
    Q_OBJECT

public:
    explicit PosAuthGate(PosLocaleController &localeController, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<PosDeviceBinding> &binding() const { return m_binding; }
    // The activation or login page, once the binding is read.
    QWidget *content() const { return m_content; }

signals:
    void loaded();

private:
    QCoro::Task<void> load();

    QPointer<PosLocaleController> m_controller;
    bool m_loading = true;
    std::optional<PosDeviceBinding> m_binding;
    QStackedLayout *m_stack;
    QWidget *m_content = nullptr;
};
