#include "resources/BundleManager.h"

#include <algorithm>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "resources/AssetManager.h"
#include "resources/LoadManager.h"

namespace HostFramework {

namespace {

// The bundles whose dependencies are being loaded right now. The manifest comes from outside: a
// bundle that reaches itself through its dependencies would otherwise recurse without end.
struct Loading {
    const std::string* path;
    LoadSource source;
};
std::vector<Loading>& Stack() {
    static std::vector<Loading> stack;
    return stack;
}

// Reports a cycle and tells the caller to skip the dependency that closes it.
bool ClosesCycle(const std::string& path, LoadSource source) {
    auto& stack = Stack();
    auto it = std::find_if(stack.begin(), stack.end(), [&](const Loading& l) {
        return l.source == source && LoadManager::PathEquals(*l.path, path);
    });
    if (it == stack.end()) return false;
    std::string chain;
    for (; it != stack.end(); ++it) chain += *it->path + " -> ";
    Engine::Log::Error("bundle dependency cycle: " + chain + path);
    return true;
}

struct StackEntry {
    StackEntry(const std::string& path, LoadSource source) { Stack().push_back({&path, source}); }
    ~StackEntry() { Stack().pop_back(); }
};

void Remove(std::vector<std::shared_ptr<BundleTask>>& list, const BundleTask* task) {
    auto it = std::find_if(list.begin(), list.end(), [task](auto& t) { return t.get() == task; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

void BundleManager::Init(const std::string& manifestName) {
    Engine::Ref<Engine::Object> m =
        AssetManager::Load(manifestName, std::string(Engine::AssetBundleManifest::kEntryName),
                           &Engine::AssetBundleManifest::StaticAssetType(), LoadSource::Auto);
    manifest = m.As<Engine::AssetBundleManifest>();
}

std::shared_ptr<BundleTask> BundleManager::FindTaskImpl(const std::string& path, LoadSource source,
                                                        const std::vector<std::shared_ptr<BundleTask>>& list) {
    for (auto& t : list)
        if (t->PathEquals(path, source)) return t;
    return nullptr;
}

std::shared_ptr<BundleTask> BundleManager::FindCache(const std::string& path, LoadSource source) {
    return FindTaskImpl(path, source, m_Cache);
}

std::shared_ptr<BundleTask> BundleManager::FindLoadTask(const std::string& path, LoadSource source) {
    return FindTaskImpl(path, source, m_Taskes);
}

const std::vector<std::string>* BundleManager::GetDirectDependencies(const std::string& path, LoadSource) {
    auto* m = manifest.get();
    return m ? &m->GetDirectDependencies(path) : nullptr;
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
    if (ClosesCycle(path, source)) return nullptr;

    std::vector<std::shared_ptr<LoadTaskR>> deps;
    if (auto* names = GetDirectDependencies(path, source)) {
        StackEntry guard(path, source);
        deps.reserve(names->size());
        for (const std::string& name : *names)
            if (auto h = LoadTaskImpl(name, source)) deps.push_back(std::move(h));
    }
    auto task = std::make_shared<BundleTask>();
    task->referenceCount = 1;
    task->path = path;
    task->source = source;
    task->SetBundle(LoadManager::LoadAssetBundle(path, source));
    task->dependencies = std::move(deps);
    // A bundle that failed to open is cached all the same, with no bundle.
    m_Cache.push_back(task);
    return std::make_shared<LoadTaskR>(task);
}

void BundleManager::CompleteInFlight(const std::shared_ptr<BundleTask>& task) {
    for (auto& d : task->dependencies) {
        auto dep = std::dynamic_pointer_cast<BundleTask>(d->task());
        if (dep && FindTaskImpl(dep->path, dep->source, m_Taskes) == dep) CompleteInFlight(dep);
    }
    task->FinishNow();
    Remove(m_Taskes, task.get());
    m_Cache.push_back(task);
}

std::shared_ptr<LoadTaskR> BundleManager::LoadAsync(const std::string& path, LoadSource source) {
    return LoadAsyncImpl(path, source);
}

std::shared_ptr<LoadTaskR> BundleManager::LoadAsyncImpl(const std::string& path, LoadSource source) {
    if (auto cached = FindCache(path, source)) return AddReference(cached);
    if (auto inFlight = FindLoadTask(path, source)) return AddReference(inFlight);
    if (ClosesCycle(path, source)) return nullptr;

    // Dependencies start first, so they stand before their parent in the flight list.
    std::vector<std::shared_ptr<LoadTaskR>> deps;
    if (auto* names = GetDirectDependencies(path, source)) {
        StackEntry guard(path, source);
        deps.reserve(names->size());
        for (const std::string& name : *names)
            if (auto h = LoadAsyncImpl(name, source)) deps.push_back(std::move(h));
    }
    auto task = std::make_shared<BundleTask>();
    task->request = LoadManager::LoadAssetBundleAsync(path, source);
    task->referenceCount = 1;
    task->path = path;
    task->source = source;
    task->dependencies = std::move(deps);
    m_Taskes.push_back(task);
    return std::make_shared<LoadTaskR>(task);
}

void BundleManager::UpdateTaskes() {
    const size_t n = m_Taskes.size();
    for (size_t i = 0; i < n; ++i) m_Taskes[i]->Update();
    // Finished loads move to the cache in flight order; the rest keep their order.
    size_t keep = 0;
    for (size_t i = 0; i < m_Taskes.size(); ++i) {
        auto& t = m_Taskes[i];
        if (t->isDone()) {
            if (t->error().empty()) m_Cache.push_back(std::move(t));
        } else {
            if (keep != i) m_Taskes[keep] = std::move(t);
            ++keep;
        }
    }
    m_Taskes.resize(keep);
}

void BundleManager::UnloadAssetBundles(const std::string& path, LoadSource source) {
    auto task = FindCache(path, source);
    if (!task) return;
    if (--task->referenceCount != 0) return;
    // Release exactly the dependencies this bundle took.
    std::vector<std::string> taken;
    taken.reserve(task->dependencies.size());
    for (auto& d : task->dependencies)
        if (d->task()) taken.push_back(d->task()->path);
    task->ReleaseBundleAssets();
    Remove(m_Cache, task.get());
    for (auto& name : taken) UnloadAssetBundles(name, source);
}

void BundleManager::UnloadAllAssetBundles(bool unloadAsset) {
    auto cache = std::move(m_Cache);
    m_Cache.clear();
    for (auto& t : cache) {
        if (unloadAsset)
            t->ReleaseBundleAssets();
        else
            t->Destroy();
    }
    auto taskes = std::move(m_Taskes);
    m_Taskes.clear();
    for (auto& t : taskes) t->Destroy();
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {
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
