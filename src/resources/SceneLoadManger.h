#pragma once
// Loads scenes out of bundles, at once or across frames with activation held until released.
// Every load that makes a task takes one bundle reference. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/LoadSource.h"
#include "resources/LoadTaskR.h"
#include "resources/SceneTask.h"

namespace HostFramework {

class SceneLoadManger {
public:
    // Loads the scene `name` at once, replacing the loaded scenes unless `isAdditive`.
    static std::shared_ptr<LoadTaskR> LoadScene(const std::string& path, const std::string& name, bool isAdditive,
                                                LoadSource source = LoadSource::Auto);
    // Finishes with the scene ready but not active; SetAllowSceneActivation on a handle activates it.
    static std::shared_ptr<LoadTaskR> LoadSceneAsync(const std::string& path, const std::string& name, bool isAdditive,
                                                     LoadSource source = LoadSource::Auto);
    static std::shared_ptr<SceneTask> FindLoadTask(const std::string& path, const std::string& name,
                                                   LoadSource source = LoadSource::Auto);
    static std::string CheckPathExtension(const std::string& path);

    // The frame step: polls the asynchronous loads, newest first, and drops the finished ones.
    static void Update() { UpdateTaskes(); }
    static void UpdateTaskes();

    static const std::vector<std::shared_ptr<SceneTask>>& taskes() { return s_Taskes; }
    static int32_t taskCount() { return int32_t(s_Taskes.size()); }

private:
    static inline std::vector<std::shared_ptr<SceneTask>> s_Taskes;
};

}  // namespace HostFramework
