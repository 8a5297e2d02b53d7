#pragma once
// The loads a loader of named things out of bundles (assets, scenes) has in flight across frames:
// found again by bundle path, name and source, and polled by the loader's frame step. Each loader
// type has a list of its own. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/BundleManager.h"
#include "resources/LoadSource.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

template <class Task>
class LoadTaskList {
public:
    static std::shared_ptr<Task> FindLoadTask(const std::string& path, const std::string& name,
                                              LoadSource source = LoadSource::Auto) {
        for (auto& t : m_Taskes)
            if (t->PathEquals(path, name, source)) return t;
        return nullptr;
    }

    // The frame step: polls the asynchronous loads, newest first, and drops the finished ones.
    static void Update() { UpdateTaskes(); }
    static void UpdateTaskes() {
        for (size_t i = m_Taskes.size(); i-- > 0;) {
            auto& t = m_Taskes[i];
            t->Update();
            if (t->isDone()) m_Taskes.erase(m_Taskes.begin() + std::ptrdiff_t(i));
        }
    }

    static const std::vector<std::shared_ptr<Task>>& taskes() { return m_Taskes; }
    static int32_t taskCount() { return int32_t(m_Taskes.size()); }

protected:
    // A task for `name` out of the bundle `path`, not listed.
    static std::shared_ptr<Task> NewTask(const std::string& path, const std::string& name, LoadSource source) {
        auto task = std::make_shared<Task>();
        task->path = path;
        task->name = name;
        task->source = source;
        return task;
    }

    // The load across frames of `name` out of the bundle `path`: the one in flight, or a new one
    // that waits for its bundle's load and is listed for the frame step. `prepare` fills in a new
    // task's own fields.
    template <class Prepare>
    static std::shared_ptr<LoadTaskR> LoadAcrossFrames(const std::string& path, const std::string& name, LoadSource source,
                                                       Prepare&& prepare) {
        if (auto inFlight = FindLoadTask(path, name, source)) return std::make_shared<LoadTaskR>(inFlight);
        auto bundleHandle = BundleManager::LoadAsync(path, source);
        auto task = NewTask(path, name, bundleHandle->source());
        prepare(*task);
        task->bundleTask = std::move(bundleHandle);
        m_Taskes.push_back(task);
        return std::make_shared<LoadTaskR>(task);
    }

private:
    static inline std::vector<std::shared_ptr<Task>> m_Taskes;
};

}  // namespace HostFramework
