#pragma once

#include "screens/settings/pos_settings_nav.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QStackedWidget;
class QWidget;

// One section of the settings and reports screen, registered under its id. A page builds its
// body once and keeps it, hands it what it shows, fetches what it needs when it is opened, and
// saves what its save bar saves. The screen only navigates, shows the save bar and stacks the bodies.
class PosSettingsPage
{
public:
    // What the save bar shows while the page is open.
    struct SaveBar
    {
        QString label;
        bool busy = false;
        bool enabled = false;
    };

    explicit PosSettingsPage(PosSettingsNav id)
        : m_id(id)
    {
    }
    virtual ~PosSettingsPage() = default;
    PosSettingsPage(const PosSettingsPage &) = delete;
    PosSettingsPage &operator=(const PosSettingsPage &) = delete;

    PosSettingsNav id() const { return m_id; }
    // The header's title and second line; none: the section's own name.
    virtual std::optional<QString> title() const { return std::nullopt; }
    virtual std::optional<QString> subtitle() const { return std::nullopt; }
    // A back button at the start of the header (the open menu section).
    virtual bool headerBack() const { return false; }
    // The main area shows the loading ring instead of the page.
    virtual bool waiting() const { return false; }
    // The body to show now, built on first use and added to the stack, then kept; a page may
    // switch between several (a ring, an error, its form).
    virtual QWidget *build(QStackedWidget *stack) = 0;
    // Hands the body what it shows. Called after a change, and on a switch only when something
    // changed since the body last took its inputs.
    virtual void show(QWidget *body) = 0;
    // Opening the page, and the refresh button on it: what it fetches.
    virtual QCoro::Task<void> load() { co_return; }
    virtual QCoro::Task<void> reload() { return load(); }
    // The user leaves the page for another.
    virtual void leave() {}
    // The save bar while the page shows; none: no save bar.
    virtual std::optional<SaveBar> saveBar() const { return std::nullopt; }
    virtual QCoro::Task<void> save() { co_return; }

    // The screen's change count the page's body last took its inputs at.
    quint64 shownRevision = 0;
    QWidget *shownBody = nullptr;

private:
    const PosSettingsNav m_id;
};

// The pages by id.
class PosSettingsPageRegistry
{
public:
    void add(std::unique_ptr<PosSettingsPage> page);
    PosSettingsPage *page(PosSettingsNav id) const;
    template<typename T>
    T *page(PosSettingsNav id) const
    {
        return static_cast<T *>(page(id));
    }

private:
    std::map<PosSettingsNav, std::unique_ptr<PosSettingsPage>> m_pages;
};
