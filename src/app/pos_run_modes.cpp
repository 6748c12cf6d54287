/*
 * Reports agent mode when either argument list holds the exact flag; empty lists give false.
 */
#include "app/pos_run_modes.h"

bool isPosPrintAgentMode(const QStringList &arguments, const QStringList &runtimeArguments)
{
    const QString flag = QStringLiteral("--print-agent");
    return arguments.contains(flag, Qt::CaseSensitive) || runtimeArguments.contains(flag, Qt::CaseSensitive);
}
