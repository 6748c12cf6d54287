#include "l10n/pos_strings_data.h"

namespace {

// The rows, one per line: key, Arabic, Kurdish, English, Persian, Turkish. Kept in four files by
// namespace so that each stays readable.
const PosStringRow kRows[] = {
#include "l10n/strings/group_a.inc"
#include "l10n/strings/group_b.inc"
#include "l10n/strings/group_c.inc"
#include "l10n/strings/group_d.inc"
};

} // namespace

PosStringTable posStringRows()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}
