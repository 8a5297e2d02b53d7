// Archives into the unpacker, unpacked below a scratch root. Whatever the archive says, nothing may
// appear outside the target folder and no link may be made anywhere.
#include <filesystem>
#include <stdexcept>

#include "FuzzSupport.h"
#include "update/LuaUnzipHelper.h"

namespace fs = std::filesystem;

namespace {

// Every name below `dir`, links reported instead of followed.
void CheckTree(const fs::path& dir, const fs::path& allowed) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_symlink()) Fuzz::Fail("a link was made: " + p.string());
        if (p == allowed.parent_path()) continue;  // the folder that holds the target
        auto rel = p.lexically_relative(allowed);
        if (rel.empty() || *rel.begin() == "..") Fuzz::Fail("written outside the target folder: " + p.string());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // root/box/out is the target; anything in root or box but "out" escaped it.
    static const fs::path root = Fuzz::ScratchDir() / "root";
    static const fs::path out = root / "box" / "out";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(out);
    try {
        HostFramework::LuaUnzipHelper::StartUnzipJobSync(Fuzz::View(data, size), out.string(), [](float) {});
    } catch (const std::runtime_error&) {
    }
    CheckTree(root, out);
    // Absolute names must not land beside the scratch root either.
    for (const auto& e : fs::directory_iterator(Fuzz::ScratchDir()))
        if (e.path() != root) Fuzz::Fail("written outside the scratch root: " + e.path().string());
    return 0;
}
