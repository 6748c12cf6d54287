#include "util/pos_shared_reads.h"

#include "moc_pos_shared_reads.cpp"
