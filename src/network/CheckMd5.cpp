#include "network/CheckMd5.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/util/Md5.h"

namespace HostFramework {

namespace {
long long NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

Engine::Routine<> CheckMd5::Calc() {
    if (_md5.empty()) {
        isMatch = true;
        isDone = true;
        co_return;
    }
    // Closed on every way out, a stopped routine included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(_path.c_str(), "rb"), &std::fclose);
    if (!file) {
        isDone = isError = true;
        co_return;
    }
    Engine::Md5 md5;
    std::vector<unsigned char> block(kBlockSize);
    long long last = NowMilliseconds();
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), file.get());
        md5.Update(block.data(), n);
        if (std::ferror(file.get())) {
            isError = true;
            break;
        }
        // A short read without an error is the end of the file. A file of exactly 2 MiB takes a
        // third read, which returns 0.
        if (n < block.size()) break;
        if (NowMilliseconds() - last > kSliceMilliseconds) {
            co_await Engine::NextFrame();
            // Time spent waiting for the frame must not count against the next slice.
            last = NowMilliseconds();
        }
    }
    if (!isError) isMatch = Engine::Md5::SameDigest(md5.FinalHex(Engine::Md5::Case::Upper), _md5);
    file.reset();
    isDone = true;
}

}  // namespace HostFramework
