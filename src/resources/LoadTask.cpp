#include "resources/LoadTask.h"

#include "engine/TextCompare.h"
#include "resources/LoadManager.h"

namespace HostFramework {

bool LoadTask::PathEquals(std::string_view otherPath, LoadSource otherSource) const {
    return source == otherSource && LoadManager::PathEquals(path, otherPath);
}

bool LoadTask::NamesMatch(std::string_view a, std::string_view b) {
    return a.empty() || b.empty() || Engine::EqualsIgnoreCase(a, b);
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
