// Gives the shared precompiled-header targets a unit to compile.
