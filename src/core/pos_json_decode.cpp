#include "core/pos_json_decode.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PosJson {

namespace {

// Builds the document straight from nlohmann's event parser. The library's own callback parser
// rescans the whole parent on every closing bracket, and its ordered object looks every key up
// one by one; this builder does neither, so a decode costs time in proportion to the text.
class DomBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit DomBuilder(Json &root)
        : m_root(root)
    {
    }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return place(Json(value)); }
    bool string(string_t &value) { return place(Json(std::move(value))); }
    bool binary(binary_t &value) { return place(Json(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t &name)
    {
        Frame &frame = m_stack.back();
        // The ordered object is a vector of members underneath; it is filled as one.
        Json::object_t::Container &members = *frame.value->get_ptr<Json::object_t *>();
        // A repeated key keeps its first place and takes the last value, as the library's parser does.
        if (!frame.index && members.size() >= kIndexFrom) {
            frame.index = std::make_unique<Index>();
            frame.index->reserve(members.size() * 2);
            for (std::size_t i = 0; i < members.size(); ++i)
                frame.index->emplace(members[i].first, i);
        }
        if (frame.index) {
            const auto [found, added] = frame.index->try_emplace(name, members.size());
            if (!added) {
                m_slot = &members[found->second].second;
                return true;
            }
        } else {
            for (auto &member : members)
                if (member.first == name) {
                    m_slot = &member.second;
                    return true;
                }
        }
        members.emplace_back(std::move(name), Json());
        m_slot = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    bool tooDeep() const { return m_tooDeep; }

private:
    // Objects with more keys than this find repeated keys through a hash index instead of a scan.
    static constexpr std::size_t kIndexFrom = 16;

    using Index = std::unordered_map<std::string, std::size_t>;
    struct Frame
    {
        Json *value = nullptr;
        std::unique_ptr<Index> index; // made only for objects with many keys
    };

    // Where the next value goes: the root, the slot its key made, or the end of the open array.
    Json *place(Json &&value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &parent = *m_stack.back().value;
        if (parent.is_array()) {
            parent.get_ptr<Json::array_t *>()->push_back(std::move(value));
            return &parent.get_ptr<Json::array_t *>()->back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    bool open(Json &&container)
    {
        if (int(m_stack.size()) >= maxNestingDepth) {
            m_tooDeep = true;
            return false;
        }
        // The parent does not grow while this container is open, so the pointer stays valid.
        m_stack.push_back(Frame{place(std::move(container)), {}});
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Frame> m_stack;
    Json *m_slot = nullptr;
    bool m_tooDeep = false;
};

} // namespace

Json decode(std::string_view utf8)
{
    Json parsed;
    DomBuilder builder(parsed);
    const bool ok = Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    if (!ok || builder.tooDeep())
        return Json(Json::value_t::discarded);
    return parsed;
}

Json decode(QByteArrayView utf8)
{
    return decode(std::string_view(utf8.data(), size_t(utf8.size())));
}

Json decode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return decode(QByteArrayView(utf8));
}

} // namespace PosJson
