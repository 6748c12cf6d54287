#pragma once

#include <QStringList>

// True when one element of the program's arguments, or of the runtime's own arguments (the
// command line as given, before the toolkit took its options out of it), is exactly
// "--print-agent". Whole elements, case-sensitive.
bool isPosPrintAgentMode(const QStringList &arguments, const QStringList &runtimeArguments = {});
