// Object templates (".prefab" JSON) read as a bundle reads them, then instantiated into a scene:
// components made by type name, fields set, references resolved, the tree activated and stepped.
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetMakers.h"
#include "engine/assets/Template.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::Runtime* rt = new Engine::Runtime();  // one engine for the whole run
    std::string error;
    auto assets = Engine::MakeAssets("Assets/Fuzz.prefab", Engine::AssetKind::Template,
                                     std::string(Fuzz::View(data, size)), error);
    for (auto& a : assets) {
        auto* t = dynamic_cast<Engine::Template*>(a.get());
        if (!t) continue;
        // Errors the engine raises for a bad template are its answer; only memory faults count.
        try {
            Engine::Ref<Engine::SceneObject> root(Engine::Types::Instantiate(t->tree()));
            rt->Step(1.0 / 60.0);
            if (root) Engine::DestroyImmediate(root.get());
        } catch (const std::exception&) {
        }
    }
    rt->Step(1.0 / 60.0);
    return 0;
}
