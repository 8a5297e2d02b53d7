#pragma once
// A component singleton: on first use, and again after its component was destroyed, it takes a
// component of that type already in the loaded scenes, else makes its own object
// "Singleton-" + the type's full name and keeps it across scene loads. Nothing is made once the
// application is quitting.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace HostFramework {

template <class T>
class Singleton : public Engine::Component {
public:
    static T* GetInstance() {
        if (!Engine::Runtime::Exists()) return nullptr;
        auto& rt = Engine::Runtime::Current();
        if (!_instance) _instance = Engine::Ref<T>(rt.FindObjectOfType<T>());
        if (!_instance && !IsShuttingDown()) {
            auto* obj = Engine::SceneObject::Create("Singleton-" + std::string(T::StaticTypeName));
            obj->DontDestroyOnLoad();
            _instance = Engine::Ref<T>(obj->AddComponent<T>());
        }
        return _instance.get();
    }
    static T* instance() { return GetInstance(); }

    void OnApplicationQuit() override { _shutdownGeneration = Engine::Runtime::Current().generation(); }

private:
    // The quitting mark belongs to the runtime that quit (a later runtime in the same process, as in
    // tests, starts unmarked).
    static bool IsShuttingDown() {
        return Engine::Runtime::Exists() &&
               (_shutdownGeneration == Engine::Runtime::Current().generation() || Engine::GetApp().isQuitting);
    }
    static inline Engine::Ref<T> _instance;
    static inline uint64_t _shutdownGeneration = 0;
};

}  // namespace HostFramework
