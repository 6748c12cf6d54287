#pragma once

// The text holder lives in the kit, where the printer picker binds to it too.
#include "widgets/pos_editable_text.h"
