#pragma once
// Helpers for tests that need real bundle files: the packer run as the build runs it, over a
// temporary folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "support/TempDir.h"

namespace BundleTest {

namespace fs = std::filesystem;
using TestSupport::TempDir;
using TestSupport::WriteFile;

// The bundle file extension the packer appends.
inline const std::string kExt = ".bundle";

// Runs `shelltool pack SRC OUT`; its exit status (0 on success).
inline int Pack(const fs::path& src, const fs::path& out) {
    std::string cmd = std::string("\"") + SHELL_BIN_DIR + "/shelltool\" pack \"" + src.string() + "\" \"" + out.string() +
                      "\" >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The shared fixture sources.
inline fs::path FixtureSources() { return fs::path(SHELL_SOURCE_DIR) / "tests/fixtures/bundles"; }

// The path of a file in a folder, as text.
inline std::string In(const TempDir& dir, const std::string& rel) { return (dir / rel).string(); }

}  // namespace BundleTest
