#include "lua/ScriptFiles.h"

#include <algorithm>
#include <filesystem>

#include "engine/util/WholeFile.h"

namespace Lua {

namespace {
std::vector<std::string>& Patterns() {
    static std::vector<std::string> patterns;
    return patterns;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string Substitute(std::string_view pattern, std::string_view name) {
    std::string out;
    out.reserve(pattern.size() + name.size());
    // Every "?" is replaced: "scripts/?.lua" with "ui/menu" gives "scripts/ui/menu.lua".
    for (char c : pattern) {
        if (c == '?')
            out += name;
        else
            out += c;
    }
    return out;
}
}  // namespace

namespace SearchPaths {
bool AddPattern(std::string pattern) {
    auto& list = Patterns();
    if (std::find(list.begin(), list.end(), pattern) != list.end()) return false;
    list.push_back(std::move(pattern));
    return true;
}

std::string ToPattern(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    // An empty path stays empty and gives "?.lua", while "a\b" gives "a/b/?.lua".
    if (!p.empty() && p.back() != '/') p += '/';
    return p + "?.lua";
}

bool AddPath(std::string_view path) { return AddPattern(ToPattern(path)); }
const std::vector<std::string>& List() { return Patterns(); }
void Clear() { Patterns().clear(); }
}  // namespace SearchPaths

std::vector<std::string> ScriptFiles::Candidates(std::string_view name) {
    std::string_view n = name;
    // The ending is dropped because the patterns bring their own; "menu.lua" would otherwise
    // become "menu.lua.lua".
    if (EndsWith(n, ".lua")) n.remove_suffix(4);
    std::vector<std::string> out;
    for (auto& p : Patterns()) out.push_back(Substitute(p, n));
    return out;
}

std::optional<std::string> ScriptFiles::FindFile(std::string_view name) {
    if (name.empty()) return std::string();
    // An absolute name skips the patterns and is not checked for existence, which is why ReadFile
    // tests Exists again.
    if (!name.empty() && name.front() == '/') {
        std::string abs(name);
        if (!EndsWith(abs, ".lua")) abs += ".lua";
        return abs;
    }
    std::string_view n = name;
    if (EndsWith(n, ".lua")) n.remove_suffix(4);
    for (auto& p : Patterns()) {
        std::string candidate = Substitute(p, n);
        if (Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> ScriptFiles::ReadFile(std::string_view name) {
    auto path = FindFile(name);
    if (!path || path->empty()) return std::nullopt;
    if (!Exists(*path)) return std::nullopt;
    return Load(*path);
}

bool DiskScriptFiles::Exists(const std::string& path) {
    // The error_code overload reports a failed query as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> DiskScriptFiles::Load(const std::string& path) { return Engine::ReadWholeFile<std::string>(path); }

}  // namespace Lua
