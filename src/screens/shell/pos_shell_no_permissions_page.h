#pragma once

#include <QString>
#include <QWidget>

// What the shell shows a user with no tab and no right to reports or settings: the restaurant's
// name in the top bar and a line saying there is nothing this user may open.
class PosShellNoPermissionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit PosShellNoPermissionsPage(const QString &restaurantName, QWidget *parent = nullptr);
};
