#include "resources/BundleManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "resources/AssetManager.h"
#include "resources/LoadManager.h"

namespace HostFramework {

namespace {

// The bundles whose dependencies are being loaded right now. The manifest comes from outside: a
// bundle that reaches itself through its dependencies would otherwise recurse without end.
struct Loading {
    // Points at the caller's string, which outlives the entry because StackEntry lives inside the
    // call that received the path.
    const std::string* path;
    LoadSource source;
};
std::vector<Loading>& Stack() {
    static std::vector<Loading> stack;
    return stack;
}

// A load recurses once per level of dependencies it opens. Real manifests nest a few levels; a
// longer chain would exhaust the native stack.
constexpr size_t kMaxDependencyDepth = 256;

// Reports a cycle, or a chain nested too deep, and tells the caller to skip the dependency that
// closes or lengthens it.
bool Refused(const std::string& path, LoadSource source) {
    auto& stack = Stack();
    if (stack.size() >= kMaxDependencyDepth) {
        Engine::Log::Error("bundle dependencies nested deeper than " + std::to_string(kMaxDependencyDepth) +
                           " levels: " + *stack.front().path + " -> ... -> " + *stack.back().path + " -> " + path);
        return true;
    }
    auto it = std::find_if(stack.begin(), stack.end(), [&](const Loading& l) {
        return l.source == source && LoadManager::PathEquals(*l.path, path);
    });
    if (it == stack.end()) return false;
    std::string chain;
    for (; it != stack.end(); ++it) chain += *it->path + " -> ";
    Engine::Log::Error("bundle dependency cycle: " + chain + path);
    return true;
}

// Pops in its destructor, so the stack stays balanced on every way out of the scope, an exception
// included.
struct StackEntry {
    StackEntry(const std::string& path, LoadSource source) { Stack().push_back({&path, source}); }
    ~StackEntry() { Stack().pop_back(); }
};

// The cached and the in-flight tasks by source and path (as paths compare), so that finding one
// does not walk its list. Each list holds a path once per source.
struct TaskKey {
    LoadSource source;
    std::string path;  // in the form equal paths share
    bool operator==(const TaskKey&) const = default;
};
struct TaskKeyHash {
    size_t operator()(const TaskKey& k) const {
        return std::hash<std::string>{}(k.path) ^ (size_t(k.source) * size_t(0x9e3779b97f4a7c15ull));
    }
};
using TaskIndex = std::unordered_map<TaskKey, std::shared_ptr<BundleTask>, TaskKeyHash>;
TaskIndex& CacheIndex() {
    static TaskIndex index;
    return index;
}
TaskIndex& FlightIndex() {
    static TaskIndex index;
    return index;
}

TaskKey KeyOf(std::string_view path, LoadSource source) {
    TaskKey key{source, {}};
    key.path.reserve(path.size());
    for (char c : path) key.path.push_back(LoadManager::PathKeyChar(c));
    return key;
}

void Add(std::vector<std::shared_ptr<BundleTask>>& list, TaskIndex& index, std::shared_ptr<BundleTask> task) {
    // The key is built before the task is moved into the list. emplace keeps an existing entry, so
    // the caller must have made sure that the key is free.
    index.emplace(KeyOf(task->path, task->source), task);
    list.push_back(std::move(task));
}

void Unindex(TaskIndex& index, const BundleTask* task) {
    auto it = index.find(KeyOf(task->path, task->source));
    // Erases only if the entry is this very task, so another task under the same key keeps its
    // place.
    if (it != index.end() && it->second.get() == task) index.erase(it);
}

void Remove(std::vector<std::shared_ptr<BundleTask>>& list, TaskIndex& index, const BundleTask* task) {
    Unindex(index, task);
    // From the back: a release usually takes the bundles loaded last first.
    auto it = std::find_if(list.rbegin(), list.rend(), [task](auto& t) { return t.get() == task; });
    if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

void BundleManager::Init(const std::string& manifestName) {
    // Until a manifest is held, GetDirectDependencies gives null and bundles load without
    // dependencies.
    Engine::Ref<Engine::Object> m =
        AssetManager::Load(manifestName, std::string(Engine::AssetBundleManifest::kEntryName),
                           &Engine::AssetBundleManifest::StaticAssetType(), LoadSource::Auto);
    manifest = m.As<Engine::AssetBundleManifest>();
}

std::shared_ptr<BundleTask> BundleManager::FindCache(const std::string& path, LoadSource source) {
    auto it = CacheIndex().find(KeyOf(path, source));
    return it == CacheIndex().end() ? nullptr : it->second;
}

std::shared_ptr<BundleTask> BundleManager::FindLoadTask(const std::string& path, LoadSource source) {
    auto it = FlightIndex().find(KeyOf(path, source));
    return it == FlightIndex().end() ? nullptr : it->second;
}

// The source plays no part: the manifest lists the same dependencies for all of them.
const std::vector<std::string>* BundleManager::GetDirectDependencies(const std::string& path, LoadSource) {
    auto* m = manifest.get();
    return m ? &m->GetDirectDependencies(path) : nullptr;
}

std::vector<std::shared_ptr<LoadTaskR>> BundleManager::LoadDependencies(const std::string& path, LoadSource source,
                                                                        Loader load) {
    std::vector<std::shared_ptr<LoadTaskR>> deps;
    auto* names = GetDirectDependencies(path, source);
    if (!names) return deps;
    StackEntry guard(path, source);
    deps.reserve(names->size());
    for (const std::string& name : *names)
        if (auto h = load(name, source)) deps.push_back(std::move(h));
    return deps;
}

// One more reference to a bundle already cached or loading, and a handle on it.
std::shared_ptr<LoadTaskR> BundleManager::AddReference(const std::shared_ptr<BundleTask>& task) {
    ++task->referenceCount;
    return std::make_shared<LoadTaskR>(task);
}

std::shared_ptr<LoadTaskR> BundleManager::LoadTask(const std::string& path, LoadSource source) {
    return LoadTaskImpl(path, source);
}

std::shared_ptr<LoadTaskR> BundleManager::LoadTaskImpl(const std::string& path, LoadSource source) {
    if (auto cached = FindCache(path, source)) return AddReference(cached);
    // A bundle still loading across frames is finished now. Its dependencies were taken by the
    // load that started it; they are not taken a second time for this reference.
    if (auto inFlight = FindLoadTask(path, source)) {
        CompleteInFlight(inFlight);
        return AddReference(inFlight);
    }
    if (Refused(path, source)) return nullptr;

    auto deps = LoadDependencies(path, source, &LoadTaskImpl);
    auto task = std::make_shared<BundleTask>();
    task->referenceCount = 1;
    task->path = path;
    task->source = source;
    task->SetBundle(LoadManager::LoadAssetBundle(path, source));
    task->dependencies = std::move(deps);
    // A bundle that failed to open is cached all the same, with no bundle.
    Add(m_Cache, CacheIndex(), task);
    return std::make_shared<LoadTaskR>(task);
}

void BundleManager::CompleteInFlight(const std::shared_ptr<BundleTask>& task) {
    // Dependencies still in flight finish first, each before its parent. A worklist: loads made one
    // level at a time can chain bundles deeper than the native stack goes.
    struct Step {
        std::shared_ptr<BundleTask> task;
        size_t next;  // the next dependency to look at
    };
    std::vector<Step> stack{{task, 0}};
    std::unordered_set<const BundleTask*> finished;  // leave the flight list together, in one pass
    while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < top.task->dependencies.size()) {
            auto dep = std::dynamic_pointer_cast<BundleTask>(top.task->dependencies[top.next++]->task());
            if (dep && FindLoadTask(dep->path, dep->source) == dep) stack.push_back({std::move(dep), 0});
            continue;
        }
        auto done = std::move(top.task);
        stack.pop_back();
        if (FindLoadTask(done->path, done->source) != done) continue;  // finished through another parent
        done->FinishNow();
        Unindex(FlightIndex(), done.get());
        finished.insert(done.get());
        Add(m_Cache, CacheIndex(), done);
    }
    std::erase_if(m_Taskes, [&](const auto& t) { return finished.count(t.get()) != 0; });
}

std::shared_ptr<LoadTaskR> BundleManager::LoadAsync(const std::string& path, LoadSource source) {
    return LoadAsyncImpl(path, source);
}

std::shared_ptr<LoadTaskR> BundleManager::LoadAsyncImpl(const std::string& path, LoadSource source) {
    if (auto cached = FindCache(path, source)) return AddReference(cached);
    if (auto inFlight = FindLoadTask(path, source)) return AddReference(inFlight);
    if (Refused(path, source)) return nullptr;

    // Dependencies start first, so they stand before their parent in the flight list.
    auto deps = LoadDependencies(path, source, &LoadAsyncImpl);
    auto task = std::make_shared<BundleTask>();
    task->request = LoadManager::LoadAssetBundleAsync(path, source);
    task->referenceCount = 1;
    task->path = path;
    task->source = source;
    task->dependencies = std::move(deps);
    Add(m_Taskes, FlightIndex(), task);
    return std::make_shared<LoadTaskR>(task);
}

void BundleManager::UpdateTaskes() {
    const size_t n = m_Taskes.size();
    // Dependencies stand before their parents, so one that finishes here can let its parent finish
    // in the same pass.
    for (size_t i = 0; i < n; ++i) m_Taskes[i]->Update();
    // Finished loads move to the cache in flight order; the rest keep their order.
    size_t keep = 0;
    for (size_t i = 0; i < m_Taskes.size(); ++i) {
        auto& t = m_Taskes[i];
        if (t->isDone()) {
            // Only the index entry goes here; Remove would erase from the list that this loop is
            // walking.
            Unindex(FlightIndex(), t.get());
            if (t->error().empty()) Add(m_Cache, CacheIndex(), std::move(t));
        } else {
            // Closes the gaps in place. With A done, B running, C done and D running, B moves to
            // slot 0 and D to slot 1, keep ends at 2, and the resize cuts the rest.
            if (keep != i) m_Taskes[keep] = std::move(t);
            ++keep;
        }
    }
    m_Taskes.resize(keep);
}

void BundleManager::UnloadAssetBundles(const std::string& path, LoadSource source) {
    // Depth first, each bundle's dependencies in order, as a recursion would go; a worklist for the
    // same reason as finishing loads in flight.
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        auto task = FindCache(name, source);
        if (!task) continue;
        if (--task->referenceCount != 0) continue;
        // Release exactly the dependencies this bundle took.
        const size_t first = pending.size();
        for (auto& d : task->dependencies)
            if (d->task()) pending.push_back(d->task()->path);
        std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        task->ReleaseBundleAssets();
        Remove(m_Cache, CacheIndex(), task.get());
    }
}

void BundleManager::UnloadAllAssetBundles(bool unloadAsset) {
    // The lists and indexes are emptied before any task is torn down, so a lookup made meanwhile
    // finds none of these tasks. Dependencies need no release of their own, being in the same
    // lists.
    auto cache = std::move(m_Cache);
    m_Cache.clear();
    CacheIndex().clear();
    for (auto& t : cache) {
        if (unloadAsset)
            t->ReleaseBundleAssets();
        else
            t->Destroy();
    }
    auto taskes = std::move(m_Taskes);
    m_Taskes.clear();
    FlightIndex().clear();
    for (auto& t : taskes) t->Destroy();
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {
// Scripts may leave out the source, which then means Auto, and unloadAsset, which then means that
// loaded objects stay alive.
Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.BundleManager")
        .Static("Init", [](const std::string& manifestName) { BundleManager::Init(manifestName); })
        .Static("Update", [] { BundleManager::Update(); })
        .Static("LoadTask", [](const std::string& path, std::optional<LoadSource> source) {
            return BundleManager::LoadTask(path, source.value_or(LoadSource::Auto));
        })
        .Static("LoadAsync", [](const std::string& path, std::optional<LoadSource> source) {
            return BundleManager::LoadAsync(path, source.value_or(LoadSource::Auto));
        })
        .Static("FindCache", [](const std::string& path, std::optional<LoadSource> source) {
            return BundleManager::FindCache(path, source.value_or(LoadSource::Auto));
        })
        .Static("FindLoadTask", [](const std::string& path, std::optional<LoadSource> source) {
            return BundleManager::FindLoadTask(path, source.value_or(LoadSource::Auto));
        })
        .Static("UnloadAssetBundles", [](const std::string& path, std::optional<LoadSource> source) {
            BundleManager::UnloadAssetBundles(path, source.value_or(LoadSource::Auto));
        })
        .Static("UnloadAllAssetBundles",
                [](std::optional<bool> unloadAsset) { BundleManager::UnloadAllAssetBundles(unloadAsset.value_or(false)); })
        .StaticProperty("manifest", [] { return BundleManager::manifest; })
        .StaticProperty("cacheCount", [] { return BundleManager::cacheCount(); })
        .StaticProperty("taskCount", [] { return BundleManager::taskCount(); });
});
}  // namespace
}  // namespace HostFramework
