#pragma once

#include <QString>

class QWidget;

// The table-order screen's one-line message, shown in the window of `host`.
void tableOrderSnack(QWidget *host, const QString &text);
