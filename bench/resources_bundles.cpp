// Opening and releasing bundles in dependency chains, synchronously and across frames, the
// per-frame cost of polling live load tasks, and large bundles (2,000 and 5,000 assets) opened and
// read asset by asset next to plain libzip doing the same.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Paired.h"
#include "app/AppConst.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "resources/AssetManager.h"
#include "resources/BundleManager.h"
#include "resources/SceneLoadManger.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace HostFramework;

namespace {

constexpr int kChains = 50, kChainLength = 10;  // 500 bundles

std::string Name(int chain, int link) {
    std::string name = "c";  // appended: GCC 12 at -O3 misreads "c" + string as an overlapping copy
    return name.append(std::to_string(chain)).append("_").append(std::to_string(link));
}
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

// A bundle of `assets` small text assets, written with libzip (deflated, as bundles are packed).
struct LargeBundle {
    TestSupport::TempDir temp;
    std::string path = (temp.path() / "large.bundle").string();
    std::vector<std::string> names;
    explicit LargeBundle(int assets) {
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z) std::abort();
        for (int i = 0; i < assets; ++i) {
            names.push_back("assets/items/item" + std::to_string(i) + ".txt");
            std::string text = "item " + std::to_string(i) + " " + std::string(200, char('a' + i % 26));
            void* copy = std::malloc(text.size());
            std::copy(text.begin(), text.end(), static_cast<char*>(copy));
            zip_source_t* src = zip_source_buffer(z, copy, text.size(), 1);
            if (!src || zip_file_add(z, names.back().c_str(), src, ZIP_FL_ENC_UTF_8) < 0) std::abort();
        }
        if (zip_close(z) != 0) std::abort();
    }
};

// Open the bundle, read every asset once by its name, close: ours through AssetBundle (which also
// makes the asset objects), the anchor through libzip's own name lookup and reads.
void BM_LargeBundleVsLibzip(benchmark::State& state) {
    Shared();  // the runtime
    const LargeBundle bundle(static_cast<int>(state.range(0)));
    std::string bytes;
    auto anchor = [&] {
        int err = 0;
        zip_t* z = zip_open(bundle.path.c_str(), ZIP_RDONLY, &err);
        if (!z) return state.SkipWithError("libzip cannot open the bundle");
        for (const auto& name : bundle.names) {
            zip_int64_t index = zip_name_locate(z, name.c_str(), 0);
            zip_stat_t st;
            if (index < 0 || zip_stat_index(z, zip_uint64_t(index), 0, &st) != 0) return state.SkipWithError("no entry");
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
            bytes.resize(size_t(st.size));
            zip_fread(f, bytes.data(), bytes.size());
            zip_fclose(f);
            benchmark::DoNotOptimize(bytes.data());
        }
        zip_discard(z);
    };
    auto ours = [&] {
        auto b = Engine::AssetBundle::LoadFromFile(bundle.path);
        if (!b) return state.SkipWithError("cannot open the bundle");
        for (const auto& name : bundle.names)
            if (!b->LoadAsset(name)) return state.SkipWithError("asset missing");
        b->Unload(true);
    };
    BenchPaired::Run(state, 1, anchor, ours);
    state.counters["assets"] = double(state.range(0));
}
BENCHMARK(BM_LargeBundleVsLibzip)->Arg(2000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeBundleVsLibzip)->Arg(5000)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
