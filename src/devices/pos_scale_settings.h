#pragma once

#include "core/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

// How the bytes of a reading are parsed; stored by name.
enum class PosScaleProtocol { asciiContinuous, stxEtx, simulate };

// A stored settings object that cannot be read as a whole ("baud" that is no usable number).
class PosScaleSettingsFormatException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The scale of this terminal: its port, protocol and whether readings are simulated. The baud
// rate is kept and stored but never applied: the port is read with the settings it has.
class PosScaleSettings
{
public:
    static constexpr int defaultBaud = 9600;

    PosScaleSettings() = default;
    PosScaleSettings(QString portName, int baud, PosScaleProtocol protocol, bool simulateWithoutHardware);

    const QString &portName() const { return m_portName; }
    int baud() const { return m_baud; }
    PosScaleProtocol protocol() const { return m_protocol; }
    bool simulateWithoutHardware() const { return m_simulate; }

    // Keeps the baud rate whatever changes.
    PosScaleSettings copyWith(std::optional<QString> portName = std::nullopt,
                              std::optional<PosScaleProtocol> protocol = std::nullopt,
                              std::optional<bool> simulateWithoutHardware = std::nullopt) const;

    // "port", "baud", "protocol", "simulate". Raises PosScaleSettingsFormatException when "baud"
    // is present and not a finite number within the integer range.
    static PosScaleSettings fromJson(const Json &object);
    Json toJson() const;

    static QString protocolName(PosScaleProtocol protocol);
    // None for a text that names no protocol.
    static std::optional<PosScaleProtocol> protocolNamed(const QString &name);

    bool operator==(const PosScaleSettings &) const = default;

private:
    QString m_portName;
    int m_baud = defaultBaud;
    PosScaleProtocol m_protocol = PosScaleProtocol::asciiContinuous;
    bool m_simulate = true;
};
