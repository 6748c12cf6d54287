/*
 * Holds the screen's loading, saving and error values and reports their changes. Each setter
 * assigns through the one m_batch, whose callback emits changed(), so a value written past it
 * would not be announced.
 */
#include "screens/settings/pos_settings_reports_controller.h"

PosSettingsReportsController::PosSettingsReportsController(QObject *parent)
    : QObject(parent)
    , m_batch(this, [this] { emit changed(); })
{
}

void PosSettingsReportsController::setLoading(bool value)
{
    m_batch.assign(m_loading, value);
}

void PosSettingsReportsController::setSaving(bool value)
{
    m_batch.assign(m_saving, value);
}

void PosSettingsReportsController::setError(const std::optional<QString> &value)
{
    m_batch.assign(m_error, value);
}

void PosSettingsReportsController::setPrintLoaded(bool value)
{
    m_batch.assign(m_printLoaded, value);
}

// For state kept outside this class: there is no value to assign, so the batch is bumped directly,
// and reportsRevision() reads its count.
void PosSettingsReportsController::notifyReports()
{
    m_batch.bump();
}

void PosSettingsReportsController::setRangeLoading(bool value)
{
    m_batch.assign(m_rangeLoading, value);
}

void PosSettingsReportsController::setDebtsLoading(bool value)
{
    m_batch.assign(m_debtsLoading, value);
}

void PosSettingsReportsController::setKitchenVoidsLoading(bool value)
{
    m_batch.assign(m_kitchenVoidsLoading, value);
}

void PosSettingsReportsController::setStationSalesLoading(bool value)
{
    m_batch.assign(m_stationSalesLoading, value);
}

#include "moc_pos_settings_reports_controller.cpp"
