#pragma once
// Debug overlay of the loaders: frame time, the loaders' counts and, on request, every asset load
// in flight with the dependency tree of its bundle.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Overlay.h"

namespace HostFramework {

class BundleTask;

class ResourceView : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.ResourceView")
public:
    static inline const std::string TAB = "\t";

    ResourceView();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI();

    float m_DeltaTime = 0;
    Engine::OverlayVec2 m_ScrollPos{};
    Engine::OverlayStyle m_FontStyle{};
    bool m_ShowDetail = false;

    // Dependency lines drawn per frame at most. Shared dependencies repeat in the tree once per
    // path to them, which grows exponentially with the depth of a careless manifest.
    static constexpr int kMaxDependencyLines = 1000;

private:
    // Draws the tree below `task`, one line per dependency while `budget` lasts.
    void DrawDependencies(const BundleTask& task, int level, int& budget);
    int m_Drawer = 0;
};

}  // namespace HostFramework
