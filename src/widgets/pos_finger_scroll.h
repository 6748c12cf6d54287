#pragma once

class QAbstractScrollArea;

// Lets a finger drag the area's content, with the kinetic flick touch users expect; the left mouse
// button drags the same way. A tap still reaches the control under it: while there is something to
// scroll, the press waits a moment and is delivered unless the finger moved on. Right to left, a
// sideways drag moves the content with the finger as well. Text areas keep their drag for
// selecting text and are not given it.
void posEnableFingerScroll(QAbstractScrollArea *area);

// A finger drag scrolls the area now (it has something to scroll).
bool posFingerScrollActive(const QAbstractScrollArea *area);
