#pragma once
// What the debug read-outs share: one instance added on request while playing (the guard clears when
// it is destroyed), and a white size-26 overlay label of a prefix and a value with two decimals.
#include <cstdio>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Overlay.h"

namespace HostFramework {

template <class T>
class DebugReadOut : public Engine::Component {
public:
    // Adds the read-out to the object once while playing; Current() is the one added.
    static void Initialize(Engine::SceneObject* obj) {
        if (initialized || !obj || !Engine::GetApp().isPlaying) return;
        initialized = true;
        _current = Engine::Ref<T>(obj->AddComponent<T>());
    }
    static T* Current() { return _current.get(); }

    void OnDestroy() override {
        if (drawer_) Engine::Overlay::RemoveDrawer(drawer_);
        drawer_ = 0;
        initialized = false;
    }

protected:
    // From the first frame on, every overlay pass draws `prefix` and *value in `rect`.
    void ShowLabel(std::string prefix, Engine::OverlayRect rect, const float* value) {
        guiStyle.fontSize = 26;
        guiStyle.textColor = {1.f, 1.f, 1.f, 1.f};
        drawer_ = Engine::Overlay::AddDrawer([this, prefix = std::move(prefix), rect, value] {
            char number[32];
            std::snprintf(number, sizeof number, "%.2f", double(*value));
            Engine::Overlay::Label(rect, prefix + number, guiStyle);
        });
    }
    Engine::OverlayStyle guiStyle;

private:
    int drawer_ = 0;
    static inline bool initialized = false;
    static inline Engine::Ref<T> _current;
};

}  // namespace HostFramework
