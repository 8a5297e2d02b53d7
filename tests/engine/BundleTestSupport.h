#pragma once
// Helpers for tests that need real bundle files: a temporary folder, and the packer run as the
// build runs it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/wait.h>

namespace BundleTest {

namespace fs = std::filesystem;

// The bundle file extension the packer appends.
inline const std::string kExt = ".bundle";

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("bundle-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

private:
    fs::path path_;
};

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Runs `shelltool pack SRC OUT`; its exit status (0 on success).
inline int Pack(const fs::path& src, const fs::path& out) {
    std::string cmd = std::string("\"") + SHELL_BIN_DIR + "/shelltool\" pack \"" + src.string() + "\" \"" + out.string() +
                      "\" >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The shared fixture sources.
inline fs::path FixtureSources() { return fs::path(SHELL_SOURCE_DIR) / "tests/fixtures/bundles"; }

}  // namespace BundleTest
