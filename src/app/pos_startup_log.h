#pragma once

#include <QLoggingCategory>

// Start-up milestones ("first page shown"), off by default; QT_LOGGING_RULES="velmora.startup=true"
// turns it on for the benchmark and the process tests.
Q_DECLARE_LOGGING_CATEGORY(lcPosStartup)
