#include "core/json_snapshot.h"

namespace {

// Shared by every empty snapshot, so never changed in place: detach() always copies it.
const std::shared_ptr<Json> &emptyObject()
{
    static const std::shared_ptr<Json> empty = std::make_shared<Json>(Json::object());
    return empty;
}

} // namespace

JsonSnapshot::JsonSnapshot()
    : m_data(emptyObject())
{
}

JsonSnapshot::JsonSnapshot(Json map)
    : m_data(map.is_object() ? std::make_shared<Json>(std::move(map)) : emptyObject())
{
}

JsonSnapshot JsonSnapshot::fromJson(const Json &map)
{
    return JsonSnapshot(Json(map));
}

Json &JsonSnapshot::detach()
{
    if (m_data.use_count() != 1)
        m_data = std::make_shared<Json>(*m_data);
    return *m_data;
}
