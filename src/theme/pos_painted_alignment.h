#pragma once

#include <qnamespace.h>

// The one way to place painted text by the page's direction. `logical` names the sides in reading
// order (Qt::AlignLeading, Qt::AlignTrailing, or centred); the answer names the side the text lands
// on and carries Qt::AlignAbsolute, so that a QTextOption or painter that also carries the direction
// does not mirror it a second time.
Qt::Alignment posPaintedAlignment(Qt::Alignment logical, Qt::LayoutDirection direction);
