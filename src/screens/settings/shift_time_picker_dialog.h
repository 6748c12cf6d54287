#pragma once

#include "widgets/pos_form_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class PosOverlay;
class QButtonGroup;
class QComboBox;
class QLabel;

// The 12-hour picker for a shift time: hour, minute, AM or PM, with a live preview, on the kit's
// dialog frame.
class ShiftTimePickerDialog : public PosFormDialog
{
    Q_OBJECT

public:
    // Starts from the given "HH:mm" (unreadable parts count as 0).
    ShiftTimePickerDialog(const QString &current24, const QString &title, QWidget *parent = nullptr);

    // Opens the picker over the parent's window and gives the chosen "HH:mm", or none when it is
    // cancelled or dismissed (also when the parent goes away meanwhile).
    static QCoro::Task<std::optional<QString>> pick24(QWidget *parent, QString current24, QString title);

    // Frames the picker under its title and opens it over the context's window.
    PosOverlay *openOver(QWidget *context);

    int hour12() const { return m_hour12; }
    int minute() const { return m_minute; }
    bool pm() const { return m_pm; }
    // The chosen time as "HH:mm".
    QString selected24() const;

private:
    void refreshPreview();

    QString m_title;
    int m_hour12 = 12;
    int m_minute = 0;
    bool m_pm = false;
    QComboBox *m_hourBox = nullptr;
    QComboBox *m_minuteBox = nullptr;
    QButtonGroup *m_period = nullptr;
    QLabel *m_preview = nullptr;
};
