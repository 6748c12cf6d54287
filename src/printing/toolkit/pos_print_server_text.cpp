#include "printing/toolkit/pos_print_server_text.h"

#include <algorithm>
#include <optional>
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

bool serverTextIsOverride(char16_t c)
{
    return c >= 0x202A && c <= 0x202E;
}

bool serverTextIsIsolateOpener(char16_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

constexpr char16_t kServerTextRli = 0x2067;
constexpr char16_t kServerTextFsi = 0x2068;
constexpr char16_t kServerTextPdi = 0x2069;

bool serverTextIsParagraphEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029;
}

// What the paper keeps of a text's direction controls: closed isolate pairs only. An isolate ends
// with its paragraph, so an opener still open at a line's end has no partner.
QString serverTextKept(const QString &text)
{
    std::vector<bool> drop(std::size_t(text.size()), false);
    std::vector<qsizetype> open;
    std::vector<qsizetype> firstStrong;
    const auto dropOpen = [&] {
        for (const qsizetype at : open)
            drop[std::size_t(at)] = true;
        open.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (serverTextIsOverride(c)) {
            drop[std::size_t(i)] = true;
        } else if (serverTextIsIsolateOpener(c)) {
            open.push_back(i);
        } else if (c == kServerTextPdi && open.empty()) {
            drop[std::size_t(i)] = true;
        } else if (c == kServerTextPdi) {
            // A closed right-to-left isolate takes its direction from its first letter instead:
            // the same for the words it was typed for, but a phone number alone in it would print
            // its groups from right to left.
            if (text.at(open.back()).unicode() == kServerTextRli)
                firstStrong.push_back(open.back());
            open.pop_back();
        } else if (serverTextIsParagraphEnd(c)) {
            dropOpen();
        }
    }
    dropOpen();
    QString out = text;
    for (const qsizetype at : firstStrong)
        out[at] = QChar(kServerTextFsi);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (!drop[std::size_t(i)])
            out[kept++] = out.at(i);
    out.truncate(kept);
    return out;
}

// The UTF-8 text as the paper keeps it, or none when it keeps it whole.
std::optional<std::string> serverTextScrubbed(const std::string &text)
{
    if (serverTextControlAt(text, 0) == std::string_view::npos)
        return std::nullopt;
    const QString given = QString::fromStdString(text);
    const QString kept = serverTextKept(given);
    if (kept == given)
        return std::nullopt;
    return kept.toStdString();
}

bool serverTextHoldsControl(const Json &value)
{
    // Depth-first without recursion: the decoder bounds nesting, this walk need not rely on it.
    std::vector<const Json *> pending{&value};
    while (!pending.empty()) {
        const Json *v = pending.back();
        pending.pop_back();
        if (v->is_string()) {
            if (serverTextScrubbed(v->get_ref<const std::string &>()))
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
            if (std::optional<std::string> kept = serverTextScrubbed(text))
                text = std::move(*kept);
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
    return serverTextKept(text);
}

const Json &PosPrintServerText::plain(const Json &value, std::optional<Json> &held)
{
    if (!serverTextHoldsControl(value))
        return value;
    held = value;
    serverTextScrub(*held);
    return *held;
}
