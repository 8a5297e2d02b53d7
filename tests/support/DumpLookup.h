#pragma once
// Lookups in a UI dump ({"objects": [{"path", "components": [{"type", ...}]}]}), for the parsed
// file and for the engine's own dump alike. A miss gives null, so a check on it fails by itself.
#include <string_view>

namespace TestSupport {

// The first entry of the array `list` of `j` whose text `key` passes `match`; null when none does.
template <class Json, class Match>
Json FirstEntryWith(const Json& j, const char* list, const char* key, Match match) {
    const auto entries = j.find(list);
    if (entries == j.end()) return Json();
    for (const auto& e : *entries) {
        const auto text = e.find(key);
        if (text != e.end() && text->is_string() && match(std::string_view(text->template get_ref<const typename Json::string_t&>())))
            return e;
    }
    return Json();
}

// The first object whose path is `pathSuffix` or ends in "/" + `pathSuffix`.
template <class Json>
Json DumpObject(const Json& dump, std::string_view pathSuffix) {
    return FirstEntryWith(dump, "objects", "path", [pathSuffix](std::string_view p) {
        return p == pathSuffix || (p.ends_with(pathSuffix) && p[p.size() - pathSuffix.size() - 1] == '/');
    });
}

// The first component of `type` on an object from DumpObject; null for a null object.
template <class Json>
Json DumpComponent(const Json& object, std::string_view type) {
    return FirstEntryWith(object, "components", "type", [type](std::string_view t) { return t == type; });
}

}  // namespace TestSupport
