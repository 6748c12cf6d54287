/*
 * Produces one weight in kilograms per request, from a serial port or from a random simulation.
 * readWeightKg loads the stored settings, then picks the source; port text goes through
 * parseWeight, which finds the number, and numberToKg, which settles the unit. A port failure or
 * text without a usable weight ends as none, not as an exception. The settings are the state that
 * load, save and the readings share. The service has to be owned by a shared_ptr, because a
 * reading holds on to it while it waits.
 */
#include "devices/pos_scale_service.h"

#include "core/pos_json_decode.h"
#include "core/pos_json_reader.h"
#include "platform/pos_preferences.h"
#include "platform/pos_serial_reader.h"

#include <QCoroTimer>
#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace {

std::shared_ptr<PosScaleService> &posScaleServiceSlot()
{
    // One slot for both instance() and setInstance(), built on first call and so independent of
    // the order in which global objects are initialised.
    static std::shared_ptr<PosScaleService> service;
    return service;
}

const QString kScaleLogPrefix = QStringLiteral("PosScaleService: ");

} // namespace

PosScaleService::PosScaleService()
    : PosScaleService(Options{})
{
}

PosScaleService::PosScaleService(Options options)
    : m_options(std::move(options))
{
}

PosScaleService &PosScaleService::instance()
{
    std::shared_ptr<PosScaleService> &slot = posScaleServiceSlot();
    // Made with make_shared because shared_from_this throws on an object that no shared_ptr owns.
    // The returned reference lasts only until setInstance replaces the service.
    if (!slot)
        slot = std::make_shared<PosScaleService>();
    return *slot;
}

void PosScaleService::setInstance(std::shared_ptr<PosScaleService> service)
{
    posScaleServiceSlot() = std::move(service);
}

QCoro::Task<void> PosScaleService::load()
{
    const std::optional<QString> stored = PosPreferences::instance().getString(settingsKey);
    if (!stored || stored->isEmpty())
        co_return;
    const Json decoded = PosJson::decode(*stored);
    if (!decoded.is_object())
        co_return;
    try {
        // The member is assigned only once fromJson has returned, so a format error leaves the
        // former settings whole.
        m_settings = PosScaleSettings::fromJson(decoded);
    } catch (const PosScaleSettingsFormatException &e) {
        qDebug().noquote() << kScaleLogPrefix + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> PosScaleService::save(PosScaleSettings settings)
{
    m_settings = settings;
    const QString text = QString::fromStdString(settings.toJson().dump());
    const QSettings::Status status = PosPreferences::instance().setString(settingsKey, text);
    if (status != QSettings::NoError)
        throw PosScaleSaveException("The scale settings could not be stored");
    co_return;
}

QStringList PosScaleService::listCandidatePorts()
{
    QStringList ports;
    for (int n = 1; n <= 20; ++n)
        ports << QStringLiteral("COM%1").arg(n);
    return ports;
}

QCoro::Task<std::optional<double>> PosScaleService::readWeightKg()
{
    // Keeps the service alive across the awaits, even if setInstance drops it from the slot
    // meanwhile.
    const auto self = shared_from_this();
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
    // A copy, so that port and protocol stay a matching pair if save() changes the settings during
    // the reading.
    const PosScaleSettings s = m_settings;
    // A blank port name counts as no scale and is simulated; a name that is filled in but is no
    // COM port goes to portReading and yields none.
    QCoro::Task<std::optional<double>> reading =
        s.simulateWithoutHardware() || s.protocol() == PosScaleProtocol::simulate || s.portName().trimmed().isEmpty()
        ? simulatedReading()
        : portReading(s.portName(), s.protocol());
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<double>> PosScaleService::simulatedReading()
{
    const auto self = shared_from_this();
    const double r = m_options.random ? m_options.random() : QRandomGenerator::global()->generateDouble();
    QCoro::Task<void> pause = QCoro::sleepFor(m_options.simulationDelay);
    co_await std::move(pause);
    // Spreads the random value over 0.2 to 2.5 kg in whole grams: 0 gives 0.2 and 0.5 gives 1.35.
    co_return std::round((r * 2.3 + 0.2) * 1000.0) / 1000.0;
}

QCoro::Task<std::optional<double>> PosScaleService::portReading(QString portName, PosScaleProtocol protocol)
{
    const auto self = shared_from_this();
    const std::optional<int> port = portNumber(portName);
    if (!port) {
        qWarning().noquote() << kScaleLogPrefix + QStringLiteral("the stored port is no COM port; no scale is read");
        co_return std::nullopt;
    }
    // Only the parsed number goes into the path, never the stored text. "COM3" becomes /dev/ttyS2
    // outside Windows, where the count starts at 0.
    const QString device = m_options.devicePath ? m_options.devicePath(*port) : systemDevicePath(*port);
    try {
        QCoro::Task<QByteArray> read = PosSerialReader::readFirstBlock(device, m_options.readLimit);
        const QByteArray block = co_await std::move(read);
        // Latin-1 maps each byte to one character, so the frame marks 02 and 03 reach the parser
        // unchanged and no byte can fail to decode.
        co_return parseWeight(QString::fromLatin1(block), protocol);
    } catch (const std::exception &e) {
        qDebug().noquote() << kScaleLogPrefix + QString::fromLocal8Bit(e.what());
    }
    co_return std::nullopt;
}

std::optional<int> PosScaleService::portNumber(const QString &portName)
{
    // Anchored at both ends, and three digits cannot overflow the conversion to int.
    static const QRegularExpression comPort(QStringLiteral("^COM([0-9]{1,3})$"));
    const QRegularExpressionMatch m = comPort.match(portName.trimmed().toUpper());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

QString PosScaleService::systemDevicePath(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\COM%1").arg(portNumber);
#else
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
#endif
}

std::optional<double> PosScaleService::parseWeight(const QString &text, PosScaleProtocol protocol)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (protocol == PosScaleProtocol::stxEtx) {
        static const QRegularExpression frame(QStringLiteral("\\x{02}([^\\x{03}]+)\\x{03}"));
        const QRegularExpressionMatch m = frame.match(text);
        // A complete frame decides the result, even when that is none: its content must be a bare
        // number, so "1.250" reads and "1.250 kg" does not. Without a complete frame the text is
        // handled like that of the other protocols.
        if (m.hasMatch())
            return numberToKg(m.captured(1));
    }
    // Only the latest reading counts (a continuous stream sends one per line), and only when the
    // whole of it reads as a weight: figures, separators, the stable/gross/net marks and a unit.
    // A minus sign, an unstable or overload mark, an error word or noise is no weight, whatever
    // figures it holds.
    static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n]+"));
    const QStringList records = text.split(lineEnds, Qt::SkipEmptyParts);
    QString latest;
    // Walks back from the end past blank records: "0.500", "1.250" and a line of spaces give
    // "1.250".
    for (auto it = records.crbegin(); it != records.crend() && latest.isEmpty(); ++it)
        latest = it->trimmed();
    // "ST,GS,+ 1.250kg" passes; "US,GS,1.250kg" fails on its U. Marks without figures also pass,
    // but then yield no token below.
    static const QRegularExpression weightRecord(
        QStringLiteral("^(?:[0-9.,+ \\x{02}\\x{03}]|ST|GS|NT|KG|G)+$"), QRegularExpression::CaseInsensitiveOption);
    if (latest.isEmpty() || !weightRecord.match(latest).hasMatch())
        return std::nullopt;
    // The form with decimals has to come first, or "1.250" would split into 1 and 250.
    static const QRegularExpression token(QStringLiteral("([0-9]+[.,][0-9]+|[0-9]+)"));
    QStringList tokens;
    for (QRegularExpressionMatchIterator it = token.globalMatch(latest); it.hasNext();)
        tokens << it.next().captured(1);
    // A token that does not convert gives way to the one before it: "1.250 0" yields 1.25, since 0
    // is no weight.
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it)
        if (const std::optional<double> kg = numberToKg(*it))
            return kg;
    return std::nullopt;
}

std::optional<double> PosScaleService::numberToKg(const QString &text)
{
    // The scale's grammar only: no exponent, no "inf" or "nan", no bare point.
    static const QRegularExpression plain(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    // A comma is a decimal mark, never a thousands separator: "1,250" is 1.25 kg. Two separators,
    // as in "1,250,000", fail the pattern.
    const QString number = text.trimmed().replace(u',', u'.');
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    // None also for a run of digits beyond any double.
    const std::optional<double> v = PosJson::parseDecimal(number);
    if (!v)
        return std::nullopt;
    double kg = 0;
    // The size alone decides the unit: 50 stays 50 kg, 51 becomes 0.051 kg and 1250 becomes 1.25
    // kg. Zero, negative values and anything above 100000 give none.
    if (*v > 50 && *v <= 100000)
        kg = *v / 1000.0;
    else if (*v > 0 && *v <= 50)
        kg = *v;
    else
        return std::nullopt;
    // Rounds to whole grams, which turns 0.0004 into 0; the test for nothing therefore has to
    // follow the rounding.
    kg = std::round(kg * 1000.0) / 1000.0;
    // A reading that rounds to nothing is no weight.
    if (kg <= 0)
        return std::nullopt;
    return kg;
}
