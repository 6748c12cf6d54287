#pragma once

#include "devices/pos_scale_settings.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The preferences store did not take the scale settings.
class PosScaleSaveException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The terminal's serial scale: its settings in the preferences, and one weight reading on request,
// from the port or simulated when no scale is set up. UI thread; the port is read on a worker.
class PosScaleService : public std::enable_shared_from_this<PosScaleService>
{
public:
    static inline const QString settingsKey = QStringLiteral("pos_scale_settings_v1");

    // What tests replace: the limits, the simulation's wait and random source, and the device
    // file of a port number (Windows "\\.\COMn", elsewhere /dev/ttyS(n-1)).
    struct Options
    {
        std::chrono::milliseconds readLimit{2000};
        std::chrono::milliseconds simulationDelay{250};
        // Uniform in [0, 1); null: the system generator.
        std::function<double()> random;
        // Null: the system's device of the port.
        std::function<QString(int portNumber)> devicePath;
    };

    PosScaleService();
    explicit PosScaleService(Options options);

    // The process-wide service, created on first use unless a test installed another.
    static PosScaleService &instance();
    static void setInstance(std::shared_ptr<PosScaleService> service);

    PosScaleSettings settings() const { return m_settings; }

    // The stored settings become current; missing, malformed or unreadable ones leave them as
    // they are.
    QCoro::Task<void> load();
    // The settings become current at once, then are stored; raises PosScaleSaveException when
    // the store did not take them (they stay current).
    QCoro::Task<void> save(PosScaleSettings settings);
    // "COM1" to "COM20"; the system's ports are not enumerated.
    static QStringList listCandidatePorts();
    // One reading with the stored settings, in kilograms with at most three decimals; none for
    // any failure of the port or of the reading.
    QCoro::Task<std::optional<double>> readWeightKg();

    // The weight in a block of scale text: the first STX/ETX frame with `stxEtx`, else the last
    // number token that converts.
    static std::optional<double> parseWeight(const QString &text, PosScaleProtocol protocol);
    // A number (sign, digits, optional point or comma with digits) as kilograms: up to 50 is kg,
    // above that up to 100000 is grams; rounded to three decimals; none outside (0, 100] kg.
    static std::optional<double> numberToKg(const QString &text);
    // The port number of a stored name "COM" plus 1 to 3 digits (trimmed, any case); none for
    // anything else, which never reaches the file system.
    static std::optional<int> portNumber(const QString &portName);
    // The system's device file of a port.
    static QString systemDevicePath(int portNumber);

private:
    QCoro::Task<std::optional<double>> simulatedReading();
    QCoro::Task<std::optional<double>> portReading(QString portName, PosScaleProtocol protocol);

    Options m_options;
    PosScaleSettings m_settings;
};
