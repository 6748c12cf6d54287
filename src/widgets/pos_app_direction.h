#pragma once

class PosLocaleController;

// A top-level window or popup takes only the application's direction, so the application's layout
// direction follows the interface language: set once now and again on each change. The one
// listener of the program; later calls for the same controller do nothing.
void posFollowLocaleDirection(PosLocaleController &controller);
