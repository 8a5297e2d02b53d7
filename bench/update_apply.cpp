// Applying a 100 MB patch of a few thousand files: download on loopback into a save file, MD5, then
// unpacking, next to curl + md5sum + unzip on the same archive in the same run.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Runtime.h"
#include "engine/WebRequest.h"
#include "update/DownloadHandlerFileRange.h"
#include "update/LuaUnzipHelper.h"
#include "update/MD5Helper.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    TestSupport::TempDir temp;
    const fs::path dir = temp.path();
    TestSupport::UpdateServer server;
    size_t archiveSize = 0;

    Fixture() {
        const fs::path zipPath = dir / "patch.zip";
        zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        const int files = 3000;
        const size_t each = 100 * 1048576 / files;
        std::vector<std::string> blobs(files);
        uint32_t x = 12345;
        for (int i = 0; i < files; ++i) {
            blobs[i].resize(each);
            // Half noise, half text, so deflate has some work and some gain.
            for (size_t k = 0; k < each; ++k) {
                x = x * 1103515245u + 12345u;
                blobs[i][k] = k % 2 ? static_cast<char>(x >> 24) : static_cast<char>('a' + k % 23);
            }
            std::string name = "res/" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".bytes";
            zip_file_add(za, name.c_str(), zip_source_buffer(za, blobs[i].data(), each, 0), ZIP_FL_ENC_UTF_8);
        }
        zip_close(za);
        archiveSize = fs::file_size(zipPath);
        server.Serve("patch.zip", TestSupport::ReadFile(zipPath));
    }
    std::string Url() const { return server.FilesUrl() + "patch.zip"; }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ShellApplyPatch(benchmark::State& state) {
    Fixture& f = Shared();
    Engine::Runtime rt;
    for (auto _ : state) {
        const fs::path save = f.dir / "patch.zip1";
        const fs::path out = f.dir / "shell-out";
        fs::remove(save);
        fs::remove_all(out);
        auto request = Engine::WebRequest::Get(f.Url());
        auto handler = std::make_shared<HostFramework::DownloadHandlerFileRange>(
            save.string(), request, static_cast<int64_t>(f.archiveSize), nullptr);
        request->SetDownloadHandler(handler);
        request->Send();
        while (!request->IsDone()) Engine::WebRequest::PumpAll();
        handler->Dispose();
        std::ifstream in(save, std::ios::binary);
        benchmark::DoNotOptimize(HostFramework::MD5Helper::ComputeMD5(in));
        HostFramework::LuaUnzipHelper::StartUnzipJobSync(in, out.string(), nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.archiveSize));
}

void BM_CurlMd5sumUnzip(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string save = (f.dir / "curl.zip").string();
    const std::string out = (f.dir / "curl-out").string();
    const std::string cmd = "curl -s -o " + save + " " + f.Url() + " && md5sum " + save + " >/dev/null && unzip -q -o " +
                            save + " -d " + out;
    for (auto _ : state) {
        fs::remove_all(out);
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl/md5sum/unzip failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.archiveSize));
}

}  // namespace

BENCHMARK(BM_ShellApplyPatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlMd5sumUnzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
