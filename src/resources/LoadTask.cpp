#include "resources/LoadTask.h"

#include "resources/LoadManager.h"

namespace HostFramework {

bool LoadTask::PathEquals(std::string_view otherPath, LoadSource otherSource) const {
    return source == otherSource && LoadManager::PathEquals(path, otherPath);
}

bool LoadTask::NamesMatch(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {
Lua::Registration reg([] {
    Lua::Class<LoadTask>("HostFramework.LoadTask")
        .Property("path", [](LoadTask& t) { return t.path; })
        .Property("source", [](LoadTask& t) { return t.source; })
        .Property("resource", [](LoadTask& t) { return t.resource; })
        .Property("resourceType",
                  [](LoadTask& t) { return t.resourceType ? std::optional<std::string>(t.resourceType->name()) : std::nullopt; })
        .Property("progress", [](LoadTask& t) { return t.progress(); })
        .Property("error", [](LoadTask& t) { return t.error(); })
        .Property("isDone", [](LoadTask& t) { return t.isDone(); })
        .Method("Update", [](LoadTask& t) { t.Update(); })
        .Method("SetAllowSceneActivation", [](LoadTask& t) { t.SetAllowSceneActivation(); })
        .Method("Destroy", [](LoadTask& t) { t.Destroy(); })
        .Method("PathEquals", [](LoadTask& t, const std::string& path, LoadSource source) { return t.PathEquals(path, source); });
});
}  // namespace
}  // namespace HostFramework
