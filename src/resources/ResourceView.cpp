#include "resources/ResourceView.h"

#include <cstdio>

#include "engine/core/Runtime.h"
#include "resources/AssetManager.h"
#include "resources/BundleManager.h"

namespace HostFramework {

namespace {
// Host objects are freed when released: a full collection has nothing left to do.
void CollectGarbage() {}

// Truncates rather than rounds: 0.999 shows as 99, so 100 appears only at full progress.
std::string Percent(float progress) { return std::to_string(int(progress * 100)); }
}  // namespace

ResourceView::ResourceView() {
    m_FontStyle.fontSize = 14;
    m_FontStyle.textColor = Engine::OverlayColor{1, 1, 1, 1};
}

void ResourceView::OnEnable() {
    // Zero means no drawer, which keeps a repeated enable from registering a second one. The
    // callback captures this, so OnDisable must remove it before the component goes away.
    if (!m_Drawer) m_Drawer = Engine::Overlay::AddDrawer([this] { OnGUI(); });
}

void ResourceView::OnDisable() {
    if (m_Drawer) Engine::Overlay::RemoveDrawer(m_Drawer);
    m_Drawer = 0;
}

void ResourceView::Update() {
    // Smoothed like the engine's own read-outs: each frame moves a tenth of the way.
    const float dt = float(Engine::Runtime::Current().clock().unscaledDeltaTime);
    // The first sample is taken whole, so the figure does not climb from zero. After that, 20 ms
    // followed by a 30 ms frame gives 21 ms.
    m_DeltaTime = m_DeltaTime == 0 ? dt : m_DeltaTime + (dt - m_DeltaTime) * 0.1f;
}

void ResourceView::OnGUI() {
    using Engine::Overlay;
    const auto& app = Engine::GetApp();
    const Engine::OverlayRect area{100, 0, float(app.screenWidth) - 100, float(app.screenHeight)};
    Overlay::DrawBox(area, Engine::OverlayColor{0, 0, 0, 0.5f});
    Overlay::BeginArea(area);

    char line[64];
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", m_DeltaTime * 1000.0, m_DeltaTime > 0 ? 1.0 / m_DeltaTime : 0.0);
    Overlay::Label(line, m_FontStyle);
    Overlay::Label("加载Bundle\t" + std::to_string(BundleManager::taskCount()), m_FontStyle);
    Overlay::Label("缓存Bundle\t" + std::to_string(BundleManager::cacheCount()), m_FontStyle);
    Overlay::Label("加载Asset\t\t" + std::to_string(AssetManager::taskCount()), m_FontStyle);

    Overlay::BeginHorizontal();
    if (Overlay::Button("显示详细信息", 100, 50)) m_ShowDetail = !m_ShowDetail;
    if (Overlay::Button("清理资源缓存", 100, 50)) CollectGarbage();
    Overlay::EndHorizontal();

    if (m_ShowDetail) {
        m_ScrollPos = Overlay::BeginScrollView(m_ScrollPos);
        int budget = kMaxDependencyLines;
        for (auto& task : AssetManager::taskes()) {
            Overlay::Label(task->path + "(" + Percent(task->progress()) + "%)", m_FontStyle);
            auto* bundle = task->bundleTask ? dynamic_cast<BundleTask*>(task->bundleTask->task().get()) : nullptr;
            if (bundle) DrawDependencies(*bundle, 1, budget);
        }
        Overlay::EndScrollView();
    }
    Overlay::EndArea();
}

void ResourceView::DrawDependencies(const BundleTask& task, int level, int& budget) {
    std::string indent;
    for (int i = 0; i < level; ++i) indent += TAB;
    for (auto& d : task.dependencies) {
        auto* dep = dynamic_cast<BundleTask*>(d->task().get());
        if (!dep) continue;
        if (budget == 0) return;
        --budget;
        Engine::Overlay::Label(indent + dep->path + "(" + Percent(dep->progress()) + "%)", m_FontStyle);
        DrawDependencies(*dep, level + 1, budget);
    }
}

}  // namespace HostFramework
