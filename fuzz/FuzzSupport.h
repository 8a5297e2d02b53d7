#pragma once
// Small helpers shared by the fuzz targets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace Fuzz {

// A folder of this process, removed at exit. Never destroyed, so the exit handler still sees it.
inline const std::filesystem::path& ScratchDir() {
    static const auto* dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "shellfuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        auto* made = new std::filesystem::path(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return made;
    }();
    return *dir;
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view View(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Reports a broken promise of the code under test as a crash the fuzzer keeps.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace Fuzz
