#include "util/pos_signal_waiter.h"
