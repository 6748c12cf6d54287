#pragma once

#include "util/pos_change_batch.h"

#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

// The change-notifying state of the tables overview, created and disposed with it. Each setter
// announces a real change through changed(), delivered queued and at most once per turn of the
// event loop, so the page redraws once however many values changed.
class FloorOverviewController : public QObject
{
    Q_OBJECT

public:
    // What the error banner shows: a failure from loading, or a text from saving.
    using Error = std::variant<std::exception_ptr, QString>;

    explicit FloorOverviewController(QObject *parent = nullptr);

    // True until the first load ends; never true again.
    bool loading() const { return m_loading; }
    void setLoading(bool value);
    // A save, an invoice recall or a counter-table change runs.
    bool busy() const { return m_busy; }
    void setBusy(bool value);
    const std::optional<Error> &error() const { return m_error; }
    void setError(std::optional<Error> value);
    // The floor-plan editor is open.
    bool editing() const { return m_editing; }
    void setEditing(bool value);
    // Raised after every change of the floors, the current floor or the selection.
    int revision() const { return m_batch.revision(); }
    void bump();
    // Raises the revision for a change the page has already drawn itself (one table's live state),
    // without a redraw of the page.
    void bumpDrawn() { m_batch.bumpDrawn(); }
    // The menu refresh runs.
    bool menuRefreshing() const { return m_menuRefreshing; }
    void setMenuRefreshing(bool value);

signals:
    void changed();

private:
    PosChangeBatch m_batch;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<Error> m_error;
    bool m_editing = false;
    bool m_menuRefreshing = false;
};
