#pragma once

#include "core/json.h"
#include "core/pos_json_reader.h"

#include <memory>

// An immutable copy of one raw server JSON object. Copies of a snapshot share the same data, which
// nobody changes after it is wrapped: whoever wants to change it takes toJson() and builds anew, or,
// as the only holder, changes it in place through detach().
class JsonSnapshot
{
public:
    // The empty object.
    JsonSnapshot();
    // Wraps the given map as it is (the caller has just built or copied it); a value that is not an
    // object becomes the empty object.
    explicit JsonSnapshot(Json map);
    // Wraps a copy of the map.
    static JsonSnapshot fromJson(const Json &map);

    const Json &snapshot() const { return *m_data; }
    // A new copy that the caller may change.
    Json toJson() const { return *m_data; }

    // The data to change in place. It is copied first unless this snapshot is its only holder, so
    // that no other copy of the snapshot ever sees a change. Only the holder's own thread may call
    // it (a copy on another thread that is being let go makes it copy, which is merely slower).
    Json &detach();

    PosJsonReader reader() const { return PosJsonReader::tolerant(*m_data); }
    PosJsonReader strictReader() const { return PosJsonReader::strict(*m_data); }

    bool operator==(const JsonSnapshot &other) const
    {
        return m_data == other.m_data || *m_data == *other.m_data;
    }

private:
    std::shared_ptr<Json> m_data;
};
