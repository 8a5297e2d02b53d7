// Applying a patch archive the way the boot does it: the patch plan of the version manager has its
// archive routine download into the save file, hash it and unpack it on jobs while frames are paced
// at 60 a second, delete the save file and write the patch number. Next to it, in alternating runs,
// curl + md5sum + unzip + rm on the same archive from the same server. Time is wall time from start to result; CPU counts every
// thread of this process (server, network thread, jobs) and, for the anchor, its child processes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "Paired.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "update/MD5Helper.h"
#include "update/UpdateServices.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// CPU seconds of this process (all threads) and of its waited-for children.
double CpuSeconds() {
    auto sum = [](int who) {
        rusage u{};
        getrusage(who, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return sum(RUSAGE_SELF) + sum(RUSAGE_CHILDREN);
}

// An archive of about `mib` MiB: files of 32 KiB, mostly noise, so deflate has work and little gain.
struct Archive {
    TestSupport::TempDir temp;
    const fs::path dir = temp.path();
    TestSupport::UpdateServer server;
    std::string md5;
    int64_t size = 0;

    explicit Archive(int mib) {
        const fs::path zipPath = dir / "patch.zip";
        zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        constexpr size_t kEach = 32 << 10;
        const int files = mib * 32;
        std::vector<std::string> blobs(static_cast<size_t>(files));
        uint32_t x = 12345u + static_cast<uint32_t>(mib);
        for (int i = 0; i < files; ++i) {
            auto& b = blobs[static_cast<size_t>(i)];
            b.resize(kEach);
            for (size_t k = 0; k < kEach; ++k) {
                x = x * 1103515245u + 12345u;
                b[k] = k % 8 ? static_cast<char>(x >> 24) : static_cast<char>('a' + k % 23);
            }
            const std::string name = "res/" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".bytes";
            zip_file_add(za, name.c_str(), zip_source_buffer(za, b.data(), kEach, 0), ZIP_FL_ENC_UTF_8);
        }
        zip_close(za);
        std::string bytes = TestSupport::ReadFile(zipPath);
        size = static_cast<int64_t>(bytes.size());
        md5 = HostFramework::MD5Helper::ComputeMD5(std::string_view(bytes));
        for (auto& c : md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        server.Serve("patch.zip", std::move(bytes));
    }
};

Archive& ArchiveOf(int mib) {
    static std::map<int, std::unique_ptr<Archive>> archives;
    auto& a = archives[mib];
    if (!a) a = std::make_unique<Archive>(mib);
    return *a;
}

struct Outcome {
    double wall = 0, cpu = 0, longestFrame = 0, lastFrame = 0;  // lastFrame: the one the plan ends in
    int frames = 0, slowFrames = 0;  // all frames, and those over 20 ms
    bool ok = false;
};

Engine::Routine<> Drive(Engine::Routine<bool> r, std::optional<bool>* out) { *out = co_await std::move(r); }

// One run of the patch plan with this one archive in a fresh runtime, frames paced as the product
// paces them.
Outcome ShellApply(Archive& a) {
    const fs::path data = a.dir / "shell";
    fs::remove_all(data);
    fs::create_directories(data);
    Engine::Runtime rt;
    rt.app().persistentDataPath = data.string();
    rt.app().packagePath = (a.dir / "package").string();
    auto* vm = Engine::SceneObject::Create("GameManager")->AddComponent<HostFramework::VersionManager>();
    rt.Step(kFrame);  // its Start reads the URL configuration
    HostFramework::VersionInfo::localPatchVer = 1;
    HostFramework::VersionInfo::onlineVersionInfo = a.server.Reply(1, 2, {{"patch.zip", a.md5}});

    Outcome o;
    std::optional<bool> result;
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    vm->StartRoutine(Drive(vm->UpdateVersion(), &result));
    const auto giveUp = start + std::chrono::seconds(120);
    while (!result && Clock::now() < giveUp) {
        const auto frameStart = Clock::now();
        rt.Step(kFrame);
        const auto frameEnd = Clock::now();
        const double took = std::chrono::duration<double>(frameEnd - frameStart).count();
        o.longestFrame = std::max(o.longestFrame, took);
        o.lastFrame = took;
        ++o.frames;
        if (took > 0.020) ++o.slowFrames;
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)));
    }
    o.wall = std::chrono::duration<double>(Clock::now() - start).count();
    o.cpu = CpuSeconds() - cpu0;
    o.ok = result && *result && !fs::exists(data / "patch.zip2") &&
           TestSupport::ReadFile(data / "data/data/res/version.txt") == "2";
    return o;
}

Outcome ToolsApply(Archive& a) {
    const fs::path out = a.dir / "tools";
    fs::remove_all(out);
    const std::string save = (a.dir / "curl.zip").string();
    const std::string cmd = "curl -s -o " + save + " " + a.server.FilesUrl() + "patch.zip && md5sum " + save +
                            " >/dev/null && unzip -q -o " + save + " -d " + out.string() + " && rm " + save;
    Outcome o;
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    o.ok = std::system(cmd.c_str()) == 0;
    o.wall = std::chrono::duration<double>(Clock::now() - start).count();
    o.cpu = CpuSeconds() - cpu0;
    return o;
}

void BM_PatchApplyFramePaced(benchmark::State& state) {
    const int mib = static_cast<int>(state.range(0));
    Archive& a = ArchiveOf(mib);
    HostFramework::UpdateServices::busReady = [] { return true; };
    HostFramework::UpdateServices::dispatch = [](const std::string&, std::any) {};
    HostFramework::UpdateServices::track = [](const std::string&, bool) {};
    std::vector<double> shellWall, shellCpu, toolsWall, toolsCpu, ratio;
    double longest = 0, last = 0;
    int frames = 0, slowFrames = 0;
    bool shellFirst = true;
    for (auto _ : state) {
        Outcome s, t;
        if (shellFirst) s = ShellApply(a), t = ToolsApply(a);
        else t = ToolsApply(a), s = ShellApply(a);
        shellFirst = !shellFirst;
        if (!s.ok || !t.ok) {
            state.SkipWithError(s.ok ? "curl/md5sum/unzip failed" : "the archive routine failed");
            break;
        }
        shellWall.push_back(s.wall), shellCpu.push_back(s.cpu);
        toolsWall.push_back(t.wall), toolsCpu.push_back(t.cpu);
        ratio.push_back(s.wall / t.wall);
        longest = std::max(longest, s.longestFrame);
        last = std::max(last, s.lastFrame);
        frames += s.frames;
        slowFrames += s.slowFrames;
    }
    state.counters["archive_mib"] = static_cast<double>(a.size) / (1 << 20);
    state.counters["ours_ms"] = BenchPaired::Median(shellWall) * 1e3;
    state.counters["ours_cpu_ms"] = BenchPaired::Median(shellCpu) * 1e3;
    state.counters["anchor_ms"] = BenchPaired::Median(toolsWall) * 1e3;
    state.counters["anchor_cpu_ms"] = BenchPaired::Median(toolsCpu) * 1e3;
    state.counters["ratio"] = BenchPaired::Median(ratio);
    state.counters["longest_frame_ms"] = longest * 1e3;  // the plan's last frame included
    state.counters["last_frame_ms"] = last * 1e3;
    state.counters["frames"] = frames;
    state.counters["frames_over_20ms"] = slowFrames;
    HostFramework::UpdateServices::busReady = nullptr;
    HostFramework::UpdateServices::dispatch = nullptr;
    HostFramework::UpdateServices::track = nullptr;
}

}  // namespace

BENCHMARK(BM_PatchApplyFramePaced)->Arg(16)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK_MAIN();
