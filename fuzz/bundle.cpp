// Bundle files into the bundle reader: every asset loaded, every scene read, the manifest walked.
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"

// Writes the input to a scratch file, the same path on each call, because the loader takes a path,
// then drives the loaded bundle through its accessors and discards what they return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = (Fuzz::ScratchDir() / "fuzz.bundle").string();
    Fuzz::WriteFile(file, Fuzz::View(data, size));
    auto bundle = Engine::AssetBundle::LoadFromFile(file);
    // Input the loader refuses gives a null bundle and counts as a normal run.
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        auto asset = bundle->LoadAsset(name);
        if (auto manifest = asset.As<Engine::AssetBundleManifest>()) {
            for (const auto& b : manifest->GetAllAssetBundles()) manifest->GetDirectDependencies(b);
        }
    }
    for (const auto& scene : bundle->GetAllScenePaths()) bundle->ReadScene(scene);
    bundle->Unload(true);
    return 0;
}
