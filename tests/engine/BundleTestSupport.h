#pragma once
// Helpers for tests that need real bundle files: the packer run as the build runs it, over a
// temporary folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "support/TempDir.h"

namespace BundleTest {

namespace fs = std::filesystem;
using TestSupport::TempDir;
using TestSupport::WriteFile;

// The bundle file extension the packer appends (the build setting behind AppConst.ExtName).
inline const std::string kExt = HostFramework::AppSettings::ExtName;

// Runs `shelltool pack SRC OUT`; its exit status (0 on success).
inline int Pack(const fs::path& src, const fs::path& out) {
    std::string cmd = std::string("\"") + SHELL_BIN_DIR + "/shelltool\" pack \"" + src.string() + "\" \"" + out.string() +
                      "\" >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The packaged-resources folder the build packed the fixture bundles into (its "data" folder holds
// the bundles and the manifest bundle).
inline fs::path FixturePackage() { return fs::path(SHELL_BINARY_DIR) / "fixtures/package"; }
inline std::string FixtureBundle(const std::string& name) { return (FixturePackage() / "data" / name).string(); }
// Whether the build packed the fixture bundles. A test over them asserts this first, so a build
// without them fails the test with the reason instead of crashing the whole binary.
inline ::testing::AssertionResult FixturesBuilt() {
    std::error_code ec;
    if (fs::is_regular_file(FixturePackage() / "data/data", ec)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the fixture bundles are missing from " << FixturePackage()
                                         << " (build the target fixture_bundles)";
}

// The path of a file in a folder, as text.
inline std::string In(const TempDir& dir, const std::string& rel) { return (dir / rel).string(); }

}  // namespace BundleTest
