// Opening and releasing bundles in dependency chains, synchronously and across frames, and the
// per-frame cost of polling live load tasks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppConst.h"
#include "engine/App.h"
#include "engine/AsyncOperation.h"
#include "engine/Runtime.h"
#include "resources/AssetManager.h"
#include "resources/BundleManager.h"
#include "resources/SceneLoadManger.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace HostFramework;

namespace {

constexpr int kChains = 50, kChainLength = 10;  // 500 bundles

std::string Name(int chain, int link) { return "c" + std::to_string(chain) + "_" + std::to_string(link); }
std::string Bundle(int chain, int link) { return Name(chain, link) + AppConst::ExtName; }

// Packs 500 one-asset bundles, each depending on the one before it in its chain, into a package.
struct Package {
    TestSupport::TempDir temp;
    const fs::path root = temp.path();
    Engine::Runtime runtime;
    Package() {
        fs::path src = root / "src";
        fs::create_directories(src);
        std::string json = R"({"bundles": [)";
        for (int c = 0; c < kChains; ++c)
            for (int l = 0; l < kChainLength; ++l) {
                fs::create_directories(src / Name(c, l));
                std::ofstream(src / Name(c, l) / "a.txt") << "asset " << Name(c, l);
                std::ofstream(src / Name(c, l) / "b.txt") << "other " << Name(c, l);
                if (c || l) json += ",";
                json += R"({"path": ")" + Name(c, l) + "\"";
                if (l) json += R"(, "dependencies": [")" + Name(c, l - 1) + "\"]";
                json += "}";
            }
        std::ofstream(src / "bundles.json") << json << "]}";
        std::string cmd = std::string(SHELL_BIN_DIR) + "/shelltool pack " + src.string() + " " + (root / "package/data").string() +
                          " >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        auto& app = Engine::GetApp();
        app.packagePath = (root / "package").string();
        app.persistentDataPath = (root / "persist").string();
        BundleManager::Init("data");
    }
    ~Package() {
        BundleManager::UnloadAllAssetBundles(true);
    }
};

Package& Shared() {
    static Package p;
    return p;
}

void ReleaseTops() {
    for (int c = 0; c < kChains; ++c) BundleManager::UnloadAssetBundles(Bundle(c, kChainLength - 1));
}

void BM_OpenReleaseChainsSync(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        for (int c = 0; c < kChains; ++c) benchmark::DoNotOptimize(BundleManager::LoadTask(Bundle(c, kChainLength - 1)));
        if (BundleManager::cacheCount() != kChains * kChainLength + 1) state.SkipWithError("not every bundle opened");
        ReleaseTops();
    }
    state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}
BENCHMARK(BM_OpenReleaseChainsSync)->Unit(benchmark::kMillisecond);

void BM_OpenReleaseChainsAsync(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        for (int c = 0; c < kChains; ++c) benchmark::DoNotOptimize(BundleManager::LoadAsync(Bundle(c, kChainLength - 1)));
        while (BundleManager::taskCount() > 0) {
            Engine::AsyncOperation::StepAll();
            BundleManager::Update();
        }
        if (BundleManager::cacheCount() != kChains * kChainLength + 1) state.SkipWithError("not every bundle opened");
        ReleaseTops();
    }
    state.SetItemsProcessed(state.iterations() * kChains * kChainLength);
}
BENCHMARK(BM_OpenReleaseChainsAsync)->Unit(benchmark::kMillisecond);

// 1,000 asset loads (two per bundle) waiting on 500 bundle loads whose opens are not stepped: the
// poll walks every live task each frame without finishing any.
void BM_PollLiveTasks(benchmark::State& state) {
    Shared();
    for (int c = 0; c < kChains; ++c)
        for (int l = 0; l < kChainLength; ++l) {
            AssetManager::LoadAsync(Name(c, l), "a");
            AssetManager::LoadAsync(Name(c, l), "b");
        }
    if (AssetManager::taskCount() != 2 * kChains * kChainLength || BundleManager::taskCount() != kChains * kChainLength)
        state.SkipWithError("unexpected live tasks");
    for (auto _ : state) {
        BundleManager::Update();
        AssetManager::Update();
        SceneLoadManger::Update();
    }
    state.counters["asset_tasks"] = double(AssetManager::taskCount());
    state.counters["bundle_tasks"] = double(BundleManager::taskCount());
    // Destroyed tasks leave the list at the next poll; the harness runs this function more than once.
    for (auto& t : AssetManager::taskes()) t->Destroy();
    AssetManager::Update();
    Engine::AsyncOperation::AbandonAll();
    BundleManager::UnloadAllAssetBundles(true);
    BundleManager::Init("data");
}
BENCHMARK(BM_PollLiveTasks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
