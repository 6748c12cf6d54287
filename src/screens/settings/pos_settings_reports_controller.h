#pragma once

#include "util/pos_change_batch.h"

#include <QObject>
#include <QString>

#include <optional>

// The live values of the settings and reports screen that its page shows. Any change announces
// itself through one signal, at most once per turn of the event loop, however many values
// changed in that turn: the page is then refreshed in place once.
class PosSettingsReportsController : public QObject
{
    Q_OBJECT

public:
    explicit PosSettingsReportsController(QObject *parent = nullptr);

    // A settings load is running (true from the start until the first load ends).
    bool loading() const { return m_loading; }
    void setLoading(bool value);
    // The shift-and-tax save, or the daily or cash-drawer print, is running.
    bool saving() const { return m_saving; }
    void setSaving(bool value);
    // The text of the last failed settings load.
    const std::optional<QString> &error() const { return m_error; }
    void setError(const std::optional<QString> &value);
    // The print configuration has been loaded.
    bool printLoaded() const { return m_printLoaded; }
    void setPrintLoaded(bool value);
    // Raised by notifyReports after a change of a plain field of the screen.
    int reportsRevision() const { return m_batch.revision(); }
    void notifyReports();
    bool rangeLoading() const { return m_rangeLoading; }
    void setRangeLoading(bool value);
    bool debtsLoading() const { return m_debtsLoading; }
    void setDebtsLoading(bool value);
    bool kitchenVoidsLoading() const { return m_kitchenVoidsLoading; }
    void setKitchenVoidsLoading(bool value);
    bool stationSalesLoading() const { return m_stationSalesLoading; }
    void setStationSalesLoading(bool value);

signals:
    // Queued: no listener runs inside a setter.
    void changed();

private:
    PosChangeBatch m_batch;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    bool m_printLoaded = false;
    bool m_rangeLoading = false;
    bool m_debtsLoading = false;
    bool m_kitchenVoidsLoading = false;
    bool m_stationSalesLoading = false;
};
