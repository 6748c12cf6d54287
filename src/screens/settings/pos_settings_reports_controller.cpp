#include "screens/settings/pos_settings_reports_controller.h"

#include <QMetaObject>

PosSettingsReportsController::PosSettingsReportsController(QObject *parent)
    : QObject(parent)
{
}

template<typename T>
void PosSettingsReportsController::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    touch();
}

void PosSettingsReportsController::touch()
{
    if (m_announcing)
        return;
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void PosSettingsReportsController::setLoading(bool value)
{
    assign(m_loading, value);
}

void PosSettingsReportsController::setSaving(bool value)
{
    assign(m_saving, value);
}

void PosSettingsReportsController::setError(const std::optional<QString> &value)
{
    assign(m_error, value);
}

void PosSettingsReportsController::setPrintLoaded(bool value)
{
    assign(m_printLoaded, value);
}

void PosSettingsReportsController::notifyReports()
{
    ++m_reportsRevision;
    touch();
}

void PosSettingsReportsController::setRangeLoading(bool value)
{
    assign(m_rangeLoading, value);
}

void PosSettingsReportsController::setDebtsLoading(bool value)
{
    assign(m_debtsLoading, value);
}

void PosSettingsReportsController::setKitchenVoidsLoading(bool value)
{
    assign(m_kitchenVoidsLoading, value);
}

void PosSettingsReportsController::setStationSalesLoading(bool value)
{
    assign(m_stationSalesLoading, value);
}
