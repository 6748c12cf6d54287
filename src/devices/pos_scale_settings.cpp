/*
 * Holds the scale settings as an immutable value and converts them to and from their stored JSON
 * object. On reading, each entry falls back to its own default when it is absent or null, and only
 * a bad "baud" rejects the object. Changes go through copyWith(), which builds a new value. The
 * protocol travels as text, so protocolName() and protocolNamed() must stay inverses of each
 * other.
 */
#include "devices/pos_scale_settings.h"

#include "core/pos_json_reader.h"

#include <limits>

PosScaleSettings::PosScaleSettings(QString portName, int baud, PosScaleProtocol protocol, bool simulateWithoutHardware)
    : m_portName(std::move(portName))
    , m_baud(baud)
    , m_protocol(protocol)
    , m_simulate(simulateWithoutHardware)
{
}

PosScaleSettings PosScaleSettings::copyWith(std::optional<QString> portName, std::optional<PosScaleProtocol> protocol,
                                            std::optional<bool> simulateWithoutHardware) const
{
    // A given value replaces the old one even when it is empty: an empty port name clears the
    // port, while none keeps it.
    return PosScaleSettings(portName.value_or(m_portName), m_baud, protocol.value_or(m_protocol),
                            simulateWithoutHardware.value_or(m_simulate));
}

QString PosScaleSettings::protocolName(PosScaleProtocol protocol)
{
    switch (protocol) {
    case PosScaleProtocol::asciiContinuous:
        return QStringLiteral("asciiContinuous");
    case PosScaleProtocol::stxEtx:
        return QStringLiteral("stxEtx");
    case PosScaleProtocol::simulate:
        return QStringLiteral("simulate");
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return QString();
}

std::optional<PosScaleProtocol> PosScaleSettings::protocolNamed(const QString &name)
{
    // Searches through protocolName(), so the spelling lives in one place and case matters. A new
    // protocol has to be added to this list as well as to the switch, or toJson() would write a
    // name that fromJson() reads back as asciiContinuous.
    for (PosScaleProtocol p : {PosScaleProtocol::asciiContinuous, PosScaleProtocol::stxEtx, PosScaleProtocol::simulate})
        if (protocolName(p) == name)
            return p;
    return std::nullopt;
}

PosScaleSettings PosScaleSettings::fromJson(const Json &object)
{
    // Treats a missing key, a null value and a root that is no object alike, as not given. The
    // pointer refers into `object` and is valid only as long as that is.
    const auto field = [&object](const char *key) -> const Json * {
        if (!object.is_object())
            return nullptr;
        const auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    };

    QString port;
    if (const Json *v = field("port"))
        port = PosJson::textOf(*v).value_or(QString());

    int baud = defaultBaud;
    if (const Json *v = field("baud")) {
        // Text, a boolean, a non-finite number or one beyond int: the whole object is unusable
        // (truncating such a value has no defined result).
        const std::optional<qint64> whole = v->is_number() ? PosJson::wholeNumberValue(*v) : std::nullopt;
        // Compared as 64-bit before the cast below: 3000000000 is above the int maximum of
        // 2147483647 and raises instead of being narrowed.
        if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
            throw PosScaleSettingsFormatException("pos_scale_settings_v1: \"baud\" is not a usable number");
        baud = int(*whole);
    }

    PosScaleProtocol protocol = PosScaleProtocol::asciiContinuous;
    if (const Json *v = field("protocol"))
        protocol = protocolNamed(PosJson::textOf(*v).value_or(QString())).value_or(PosScaleProtocol::asciiContinuous);

    const Json *simulate = field("simulate");
    // Only a literal false turns simulation off. With "simulate": 0 or "false" the value is not a
    // boolean, so simulation stays on, as it does without the key.
    const bool simulateOn = !(simulate && simulate->is_boolean() && !simulate->get<bool>());
    return PosScaleSettings(port, baud, protocol, simulateOn);
}

Json PosScaleSettings::toJson() const
{
    Json out = Json::object();
    out["port"] = posJsonText(m_portName);
    out["baud"] = m_baud;
    out["protocol"] = posJsonText(protocolName(m_protocol));
    out["simulate"] = m_simulate;
    return out;
}
