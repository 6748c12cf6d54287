/*
 * Lets scale protocol and settings values travel through QVariant as test data.
 */
#pragma once

#include "devices/pos_scale_settings.h"
#include "support/test_metatypes.h"

Q_DECLARE_METATYPE(PosScaleProtocol)
Q_DECLARE_METATYPE(PosScaleSettings)
