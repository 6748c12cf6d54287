#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// The signed-in user as the login and bootstrap answers describe it.
class PosActor
{
public:
    PosActor() = default;
    PosActor(QString role, QString name, QStringList permissions);

    // role: "role" as text, "employee" when missing or null; name: "name" as text, trimmed;
    // permissions: "permissions" when a list, each element as text.
    static PosActor fromJson(const Json &actor);
    // The actor of a login or bootstrap answer: from its "actor" when that is an object.
    static std::optional<PosActor> fromAnswer(const Json &answer);

    const QString &role() const { return m_role; }
    const QString &name() const { return m_name; }
    const QStringList &permissions() const { return m_permissions; }

    Json toJson() const;

    bool operator==(const PosActor &) const = default;

private:
    QString m_role = QStringLiteral("employee");
    QString m_name;
    QStringList m_permissions;
};
