#pragma once

#include "screens/pos_home_tab_body.h"
#include "screens/pos_shell_tab.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QPushButton;
class QStackedLayout;

// The cashier tab: decides whether the restaurant sells at counters (market mode) and whether this
// terminal must be given a register first, then hosts the dine-in tables overview. Changing the
// register goes through the owner's password and the register setup page.
class CashierScreen : public QWidget, public PosShellTabPage
{
    Q_OBJECT

public:
    struct Options
    {
        // Builds the overview; the installed opener when none.
        PosHomeTabBodyFactory overview;
    };

    CashierScreen(PosShellTabInputs inputs, Options options, QWidget *parent = nullptr);
    explicit CashierScreen(PosShellTabInputs inputs, QWidget *parent = nullptr);
    ~CashierScreen() override;

    QWidget *widget() override { return this; }
    void setTableToOpen(std::optional<qint64> tableId) override;

    // Market mode, the binding and the registers read again; ends in the error view, the setup
    // demand or the overview.
    QCoro::Task<void> resolveMode();
    // The owner's password, then the register setup page; a save or a page left without result
    // resolves the mode again.
    QCoro::Task<void> openRegisterSetup();

    bool isLoading() const { return m_loading; }
    bool hasError() const { return bool(m_error); }
    bool isMarketMode() const { return m_marketMode; }
    bool isSetupNeeded() const { return m_setupNeeded; }
    bool registersExist() const { return m_registersExist; }
    // The owner's password or the register setup is under way.
    bool isSettingUp() const { return m_settingUp; }
    // Present only in the state that shows it.
    PosHomeTabBody *overview() const { return m_overview; }
    QWidget *setupPanel() const { return m_setupPanel; }
    QPushButton *configureButton() const { return m_configure; }
    QPushButton *setupRetryButton() const { return m_setupRetry; }
    QPushButton *errorRetryButton() const { return m_errorRetry; }

signals:
    // A resolution ended (in whatever state).
    void resolved();

private:
    void redraw();
    QWidget *buildSetupPanel();
    void retranslateSetupPanel();
    void showOverview();

    PosShellTabInputs m_inputs;
    Options m_options;
    bool m_loading = true;
    std::exception_ptr m_error;
    bool m_marketMode = false;
    bool m_setupNeeded = false;
    bool m_registersExist = false;
    int m_resolution = 0;
    bool m_settingUp = false;

    QStackedLayout *m_stack;
    QWidget *m_loadingPage;
    QPointer<QWidget> m_statePage;
    QPointer<PosHomeTabBody> m_overview;
    bool m_overviewMarket = false;
    QPointer<QWidget> m_setupPanel;
    QPushButton *m_configure = nullptr;
    QPushButton *m_setupRetry = nullptr;
    QPushButton *m_errorRetry = nullptr;
};

// The delivery tab: the delivery section's tables overview, never in market mode and without the
// register setup.
class DeliveryScreen : public QWidget, public PosShellTabPage
{
    Q_OBJECT

public:
    // `overview` builds the overview; the installed opener when none.
    DeliveryScreen(PosShellTabInputs inputs, PosHomeTabBodyFactory overview, QWidget *parent = nullptr);
    explicit DeliveryScreen(PosShellTabInputs inputs, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void setTableToOpen(std::optional<qint64> tableId) override;

    PosHomeTabBody *overview() const { return m_overview; }

private:
    QPointer<PosHomeTabBody> m_overview;
};
