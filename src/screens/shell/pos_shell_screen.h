#pragma once

#include "services/permissions/pos_permissions.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class PosRepositories;
class PosShellPageHeader;

// The signed-in page: the restaurant, who is signed in, sign-out. While it is shown it is the
// session's unauthorized handler: a 401 on any request of the session returns to a new login page.
// Holds the session's repositories bundle; the session ends with the page.
class PosShellScreen : public QWidget
{
    Q_OBJECT

public:
    PosShellScreen(std::shared_ptr<const PosRepositories> repositories, QString restaurantName,
                   PosPermissions permissions, QWidget *parent = nullptr);
    ~PosShellScreen() override;

    const std::shared_ptr<const PosRepositories> &repositories() const { return m_repositories; }
    const QString &restaurantName() const { return m_restaurantName; }
    const PosPermissions &permissions() const { return m_permissions; }
    PosShellPageHeader *header() const { return m_header; }

    // Tells the server, forgets the session, and returns to a new login page.
    QCoro::Task<void> signOut();

private:
    // The session-expired handler: the session is forgotten and a new login page replaces the
    // whole page stack.
    QCoro::Task<void> onSessionExpired();
    QCoro::Task<void> forgetSession();
    void showLogin();

    const std::shared_ptr<const PosRepositories> m_repositories;
    const QString m_restaurantName;
    const PosPermissions m_permissions;
    PosShellPageHeader *m_header;
    bool m_leaving = false;
};
