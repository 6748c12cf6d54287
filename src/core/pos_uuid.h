#pragma once

#include <QString>

// A new random version-4 identifier, lower-case, 36 characters, from the system's secure generator.
QString generatePosUuid();
