#pragma once

#include "devices/pos_scale_settings.h"

#include <QStringList>
#include <QWidget>

class PosProgressRing;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The scale's settings inside the weight dialog: simulated readings on or off, and while off the
// port and the protocol; save and cancel. It edits nothing itself: every change is handed to the
// dialog, which keeps the working copy and sets it back here.
class ScaleSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ScaleSettingsPanel(const QStringList &ports, QWidget *parent = nullptr);

    // Until the stored settings are loaded only a progress ring is shown.
    void setState(bool loaded, const PosScaleSettings &settings);

    QCheckBox *simulateSwitch() const { return m_simulate; }
    QComboBox *portList() const { return m_ports; }
    QComboBox *protocolList() const { return m_protocols; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void changed(const PosScaleSettings &settings);
    void saveRequested();
    void cancelRequested();

private:
    bool m_loaded = false;
    PosScaleSettings m_settings;
    PosProgressRing *m_ring;
    QWidget *m_form;
    QCheckBox *m_simulate;
    QLabel *m_simulateHint;
    QWidget *m_hardware;
    QComboBox *m_ports;
    QComboBox *m_protocols;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
