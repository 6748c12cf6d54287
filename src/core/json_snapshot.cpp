#include "core/json_snapshot.h"

namespace {

const std::shared_ptr<const Json> &emptyObject()
{
    static const std::shared_ptr<const Json> empty = std::make_shared<const Json>(Json::object());
    return empty;
}

} // namespace

JsonSnapshot::JsonSnapshot()
    : m_data(emptyObject())
{
}

JsonSnapshot::JsonSnapshot(Json map)
    : m_data(map.is_object() ? std::make_shared<const Json>(std::move(map)) : emptyObject())
{
}

JsonSnapshot JsonSnapshot::fromJson(const Json &map)
{
    return JsonSnapshot(Json(map));
}
