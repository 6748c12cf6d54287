/*
 * Three setters follow one pattern: an unchanged value returns silently, a new one is stored
 * before bump(), so a changed() receiver already reads it.
 */
#include "screens/app_orders/pos_home_screen_controller.h"

PosHomeScreenController::PosHomeScreenController(QObject *parent)
    : QObject(parent)
{
}

void PosHomeScreenController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    bump();
}

void PosHomeScreenController::setError(std::exception_ptr error)
{
    // Equal means the same exception object or both null, not the same message.
    if (m_error == error)
        return;
    m_error = std::move(error);
    bump();
}

void PosHomeScreenController::setSegment(int segment)
{
    if (m_segment == segment)
        return;
    m_segment = segment;
    bump();
}

void PosHomeScreenController::bump()
{
    ++m_revision;
    emit changed();
}

#include "moc_pos_home_screen_controller.cpp"
