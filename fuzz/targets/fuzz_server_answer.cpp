// libFuzzer target; see fuzz/entry/pos_fuzz_entry.h for what the entry reads.
#include "fuzz/targets/fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PosFuzzEntry::serverAnswer(posFuzzBytes(data, size));
    return 0;
}
