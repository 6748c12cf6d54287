#include "util/pos_signal_waiter.h"

#include "moc_pos_signal_waiter.cpp"
