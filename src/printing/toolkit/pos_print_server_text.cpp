#include "printing/toolkit/pos_print_server_text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// U+202A–U+202E are E2 80 AA–AE in UTF-8, U+2066–U+2069 are E2 81 A6–A9.
std::size_t serverTextControlAt(std::string_view text, std::size_t from)
{
    for (std::size_t i = text.find('\xE2', from); i != std::string_view::npos; i = text.find('\xE2', i + 1)) {
        if (i + 2 >= text.size())
            break;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        const auto third = static_cast<unsigned char>(text[i + 2]);
        if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9))
            return i;
    }
    return std::string_view::npos;
}

std::string serverTextWithout(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = serverTextControlAt(text, 0); at != std::string_view::npos; at = serverTextControlAt(text, from)) {
        out.append(text.substr(from, at - from));
        from = at + 3;
    }
    out.append(text.substr(from));
    return out;
}

bool serverTextHoldsControl(const Json &value)
{
    // Depth-first without recursion: the decoder bounds nesting, this walk need not rely on it.
    std::vector<const Json *> pending{&value};
    while (!pending.empty()) {
        const Json *v = pending.back();
        pending.pop_back();
        if (v->is_string()) {
            if (serverTextControlAt(v->get_ref<const std::string &>(), 0) != std::string_view::npos)
                return true;
        } else if (v->is_structured()) {
            for (const Json &child : *v)
                pending.push_back(&child);
        }
    }
    return false;
}

void serverTextScrub(Json &value)
{
    std::vector<Json *> pending{&value};
    while (!pending.empty()) {
        Json *v = pending.back();
        pending.pop_back();
        if (v->is_string()) {
            std::string &text = v->get_ref<std::string &>();
            if (serverTextControlAt(text, 0) != std::string_view::npos)
                text = serverTextWithout(text);
        } else if (v->is_structured()) {
            for (Json &child : *v)
                pending.push_back(&child);
        }
    }
}

} // namespace

bool PosPrintServerText::isDirectionControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString PosPrintServerText::plain(const QString &text)
{
    const auto control = [](QChar c) { return isDirectionControl(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), control))
        return text;
    QString out = text;
    out.removeIf(control);
    return out;
}

const Json &PosPrintServerText::plain(const Json &value, std::optional<Json> &held)
{
    if (!serverTextHoldsControl(value))
        return value;
    held = value;
    serverTextScrub(*held);
    return *held;
}
