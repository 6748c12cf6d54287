/*
 * Builds the signed-in user from JSON and writes it back under the same keys. Reading a whole
 * answer finds the nested actor object and hands it to the actor reader, which fills in defaults
 * for what is missing.
 */
#include "models/pos_actor.h"

#include "core/pos_json_reader.h"

PosActor::PosActor(QString role, QString name, QStringList permissions)
    : m_role(std::move(role))
    , m_name(std::move(name))
    , m_permissions(std::move(permissions))
{
}

PosActor PosActor::fromJson(const Json &actor)
{
    const auto read = PosJsonReader::tolerant(actor);
    QStringList permissions;
    // Anything but a list leaves the permissions empty; from a list, order and duplicates are
    // kept.
    if (const Json *list = read.array("permissions")) {
        for (const Json &element : *list) {
            // A null element names no permission.
            if (auto text = PosJson::textOf(element))
                permissions.append(*text);
        }
    }
    return PosActor(read.text("role", QStringLiteral("employee")), read.text("name", QString()).trimmed(),
                    permissions);
}

std::optional<PosActor> PosActor::fromAnswer(const Json &answer)
{
    if (const Json *actor = PosJsonReader::tolerant(answer).object("actor"))
        return fromJson(*actor);
    return std::nullopt;
}

Json PosActor::toJson() const
{
    // Starts as an array so that an empty permission list is written as [] and not as null.
    Json permissions = Json::array();
    for (const QString &p : m_permissions)
        permissions.push_back(p.toStdString());
    return Json{{"role", m_role.toStdString()}, {"name", m_name.toStdString()}, {"permissions", permissions}};
}
