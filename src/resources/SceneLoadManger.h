#pragma once
// Loads scenes out of bundles, at once or across frames with activation held until released.
// Every load that makes a task takes one bundle reference. Main thread only.
#include <memory>
#include <string>

#include "resources/LoadSource.h"
#include "resources/LoadTaskList.h"
#include "resources/LoadTaskR.h"
#include "resources/SceneTask.h"

namespace HostFramework {

class SceneLoadManger : public LoadTaskList<SceneTask> {
public:
    // Loads the scene `name` at once, replacing the loaded scenes unless `isAdditive`.
    static std::shared_ptr<LoadTaskR> LoadScene(const std::string& path, const std::string& name, bool isAdditive,
                                                LoadSource source = LoadSource::Auto);
    // Finishes with the scene ready but not active; SetAllowSceneActivation on a handle activates it.
    static std::shared_ptr<LoadTaskR> LoadSceneAsync(const std::string& path, const std::string& name, bool isAdditive,
                                                     LoadSource source = LoadSource::Auto);
    static std::string CheckPathExtension(const std::string& path);
};

}  // namespace HostFramework
