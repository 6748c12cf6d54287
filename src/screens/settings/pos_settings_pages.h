#pragma once

#include "screens/settings/pos_settings_page.h"
#include "screens/settings/pos_settings_page_context.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class PosAppOrdersHistorySection;
class PosPrintCategoryItemsSection;
class PosPrintConfigStore;
class PosSettingsReportsModel;

// The settings screen's pages other than the shift-and-tax form (pos_shift_tax_page.h).

// One of the four report pages over their shared state: the section, an error in its place when
// the settings load failed (reports), or a ring while its first answer is awaited.
class PosReportPage : public PosSettingsPage
{
public:
    // sectionRing: the ring shown in a section's place (shared, already in the stack).
    PosReportPage(PosSettingsNav id, PosSettingsPageContext context, PosSettingsReportsModel *model, QWidget *sectionRing);

    bool waiting() const override;
    QWidget *build(QStackedWidget *stack) override;
    void show(QWidget *body) override;
    QCoro::Task<void> load() override;
    QCoro::Task<void> reload() override;
    void leave() override;

private:
    const PosSettingsPageContext m_ctx;
    PosSettingsReportsModel *const m_model;
    QWidget *const m_sectionRing;
    QWidget *m_section = nullptr;
    QWidget *m_error = nullptr;
    QString m_errorText;
};

// The online orders' history: built afresh each time the user comes back to it, so that its dates,
// status and search start again.
class PosOrderHistoryPage : public PosSettingsPage
{
public:
    explicit PosOrderHistoryPage(PosSettingsPageContext context);

    QWidget *build(QStackedWidget *stack) override;
    void show(QWidget *) override {}
    QCoro::Task<void> load() override;
    void leave() override;

private:
    const PosSettingsPageContext m_ctx;
    QPointer<PosAppOrdersHistorySection> m_history;
    QStackedWidget *m_stack = nullptr;
};

// A section that loads and saves by itself (debt accounts, item-note presets, the receipt layout).
class PosSelfContainedPage : public PosSettingsPage
{
public:
    PosSelfContainedPage(PosSettingsNav id, std::function<QWidget *()> make, std::function<void(QWidget *)> show = {});

    QWidget *build(QStackedWidget *stack) override;
    void show(QWidget *body) override;

private:
    const std::function<QWidget *()> m_make;
    const std::function<void(QWidget *)> m_show;
    QWidget *m_body = nullptr;
};

// What the two print pages reach of the screen's print configuration.
struct PosPrintPageHooks
{
    PosPrintConfigStore *store = nullptr;
    std::function<QCoro::Task<void>()> ensureLoaded;
    std::function<QCoro::Task<void>()> save;
    std::function<std::optional<qint64>()> openCategoryId;
    std::function<void(std::optional<qint64>)> setOpenCategory;
    std::function<bool()> useLocalCashierPrinter;
};

// The print stations and the menu sections with, once one is opened, that section's items.
class PosPrintPage : public PosSettingsPage
{
public:
    PosPrintPage(PosSettingsNav id, PosSettingsPageContext context, PosPrintPageHooks hooks);

    std::optional<QString> title() const override;
    std::optional<QString> subtitle() const override;
    bool headerBack() const override;
    bool waiting() const override;
    QWidget *build(QStackedWidget *stack) override;
    void show(QWidget *body) override;
    QCoro::Task<void> load() override;
    std::optional<SaveBar> saveBar() const override;
    QCoro::Task<void> save() override;

private:
    bool openCategory() const;

    const PosSettingsPageContext m_ctx;
    const PosPrintPageHooks m_hooks;
    QWidget *m_body = nullptr;
    QPointer<PosPrintCategoryItemsSection> m_openCategoryBody;
};
