// Frames from the process start to Game.OnInitOK when there is nothing to update: the start scene,
// the managers, the version check against a local update server, the boot states and the script host
// over the sample package. The product's frame loop runs them at 60 a second and every frame counts,
// those that pass while the version request is out too; the time per boot is measured too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/StartScene.h"
#include "engine/core/Runtime.h"
#include "resources/ResourceManager.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;

namespace {

void BM_FramesToInitOK(benchmark::State& state) {
    TestSupport::UpdateServer server;
    server.SetVersionReply(server.Reply(1, 1));
    TestSupport::TempDir temp;
    const fs::path dir = temp.path();
    fs::copy(fs::path(SHELL_BIN_DIR).parent_path() / "sample/package", dir / "package", fs::copy_options::recursive);
    std::ofstream(dir / "package/res/internal/configurl.txt")
        << R"({"downLoadServerUrl": ")" << server.Base() << R"(", "gameServer": {"host": "127.0.0.1", "port": 1}})";
    int64_t frames = 0, boots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir / "data");
        state.ResumeTiming();
        {
            Engine::Runtime rt;
            rt.app().packagePath = (dir / "package").string();
            rt.app().persistentDataPath = (dir / "data").string();
            HostFramework::RegisterStartScene();
            rt.scenes().LoadScene("Start");
            // The product's own frame loop, stopped from a frame pump once the scripts are up; the
            // frame that set the mark is the last one counted.
            int64_t n = 0;
            std::atomic<bool> stop{false};
            rt.AddFramePump([&] {
                if (!stop && HostFramework::GameManager::initialize) {
                    n = rt.clock().frameCount - 1;
                    stop = true;
                }
            });
            rt.RunRealtime(0, 20.0, false, &stop);
            frames += n;
            ++boots;
            if (auto* rm = HostFramework::AppFacade::resourceManager()) rm->Clear();
        }
        HostFramework::GameManager::initialize = false;
    }
    state.counters["frames_to_OnInitOK"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(boots));
}
BENCHMARK(BM_FramesToInitOK)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
