/*
 * Turns the body of the version query into typed fields and stops with an exception at the first
 * thing that does not fit. Root accepts only a JSON object, Key and Text look up members and check
 * their kind, and ParseDecimal reads the numbers that arrive as text. Both entry points begin with
 * Root and ApkVersion; Parse then goes on to the host, the patch number and the archive list. It
 * fills a local object, so a caller gets a complete reply or none.
 */
#include "update/VersionReply.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "update/UpdateSettings.h"

namespace HostFramework {

namespace {

using json = nlohmann::json;

// The whole text has to be one number. from_chars takes neither white space nor a plus, so both
// are stripped by hand first: " +12\n" gives 12, while "12a" and "" give nothing.
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // A second sign is refused here because from_chars would read the "-5" left over from "+-5"
    // and return -5.
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The error code catches a value too large for T, such as 2147483648 for int32_t; the end
    // pointer catches trailing characters.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error("malformed version reply: " + what); }

// The result points into obj, so the parsed document must outlive it. The where text is a prefix
// for the message, such as "current.".
const json& Key(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Bad(where + "\"" + key + "\" missing");
    return *it;
}

const std::string& Text(const json& obj, const char* key, const std::string& where) {
    const json& v = Key(obj, key, where);
    if (!v.is_string()) Bad(where + "\"" + key + "\" is not a text");
    return v.get_ref<const std::string&>();
}

json Root(std::string_view body) {
    // The false turns off the parser's own exceptions, so bad syntax comes back as a discarded
    // value and is reported through Bad.
    json root = json::parse(body, nullptr, false);
    if (root.is_discarded()) Bad("not JSON");
    if (!root.is_object()) Bad("not a JSON object");
    return root;
}

int32_t ApkVersion(const json& root) {
    const json& apk = Key(root, "apk_version", "");
    if (apk.is_string()) {
        auto v = ParseDecimal<int32_t>(apk.get_ref<const std::string&>());
        if (!v) Bad("\"apk_version\" is not a decimal integer");
        return *v;
    }
    // The comparison is made at 64 bits because get<int32_t> would silently narrow 3000000000. A
    // number written as 12.0 is not an integer here and ends in Bad.
    if (apk.is_number_integer() && apk.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
        apk.get<int64_t>() <= std::numeric_limits<int32_t>::max())
        return apk.get<int32_t>();
    Bad("\"apk_version\" is not an integer");
}

}  // namespace

std::optional<int32_t> VersionReply::ParseInt32(std::string_view text) { return ParseDecimal<int32_t>(text); }
std::optional<int64_t> VersionReply::ParseInt64(std::string_view text) { return ParseDecimal<int64_t>(text); }

int32_t VersionReply::ParseApkVersion(std::string_view body) { return ApkVersion(Root(body)); }

VersionReply VersionReply::Parse(std::string_view body) {
    const json root = Root(body);
    VersionReply reply;
    reply.apkVersion = ApkVersion(root);

    reply.host = Text(root, "host", "");

    const json& current = Key(root, "current", "");
    if (!current.is_object()) Bad("\"current\" is not an object");
    auto resversion = ParseInt32(Text(current, "resversion", "current."));
    if (!resversion) Bad("\"current.resversion\" is not a decimal integer");
    reply.resversion = *resversion;

    const json& resources = Key(root, "resources", "");
    if (!resources.is_array()) Bad("\"resources\" is not an array");
    reply.resources.reserve(resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        const json& item = resources[i];
        const std::string where = "resources[" + std::to_string(i) + "].";
        if (!item.is_object()) Bad("resources[" + std::to_string(i) + "] is not an object");
        PatchResource r;
        r.file = Text(item, "file", where);
        // The save file is named after the last component; it must name a file.
        std::string_view last = r.file;
        // "a/b.zip" leaves "b.zip", and "a/" leaves nothing, which the next line refuses.
        if (auto slash = last.find_last_of('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
        if (last.empty() || last == "." || last == "..") Bad(where + "\"file\" names no file");
        r.md5 = Text(item, "md5", where);
        auto size = ParseInt64(Text(item, "size", where));
        if (!size) Bad(where + "\"size\" is not a decimal byte count");
        // An archive is never empty, and a size beyond the limit would pass for any body the
        // server sends and make progress nonsense.
        if (*size <= 0 || *size > UpdateSettings::ArchiveMaxBytes)
            Bad(where + "\"size\" " + std::to_string(*size) + " is not between 1 and " +
                std::to_string(UpdateSettings::ArchiveMaxBytes) + " bytes");
        r.size = *size;
        reply.resources.push_back(std::move(r));
    }
    return reply;
}

}  // namespace HostFramework
