#pragma once

#include "services/permissions/pos_permissions.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PosRepositories;

// What a host (the cashier or the delivery tab) gives the tables overview of one section.
struct TablesOverviewInputs
{
    std::shared_ptr<const PosRepositories> repositories;
    std::function<void()> onLogout;
    QString restaurantName;
    PosPermissions permissions;
    QString section = QStringLiteral("dine_in");
    QString titleKey = QStringLiteral("tables.title");
    std::optional<qint64> openTableId;
    std::function<void()> onOpenTableConsumed;
    bool marketCounter = false;
    std::function<void()> onOpenRegisterSetup;
};

// The page the cashier and delivery tabs host as their body (the tables overview, which lives in
// another screen folder): the tab hands it each new table to open.
class PosHomeTabBody : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // New inputs from the host: only a changed, set table to open is acted on.
    virtual void setOpenTableId(std::optional<qint64> id) = 0;
};

// Builds a tab's body inside `parent`.
using PosHomeTabBodyFactory = std::function<PosHomeTabBody *(TablesOverviewInputs inputs, QWidget *parent)>;
