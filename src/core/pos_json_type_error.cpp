/*
 * Words a wrong-kind value as one sentence and keeps the key separately.
 */
#include "core/pos_json_type_error.h"

PosJsonTypeError::PosJsonTypeError(const std::string &key, const std::string &expected, const std::string &actual)
    : std::runtime_error("Type error: \"" + key + "\" should be " + expected + " but is " + actual)
    , m_key(key)
{
}
