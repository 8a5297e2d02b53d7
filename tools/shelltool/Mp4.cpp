// shelltool mp4 SECONDS OUT: writes a minimal MP4 file (a file-type box and a movie header) whose
// movie lasts SECONDS, so samples and tests carry a video without any downloaded media.
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/assets/Mp4Header.h"
#include "engine/util/SafeFile.h"
#include "shelltool/Command.h"

namespace {

constexpr uint32_t kTimescale = 1000;

int WriteMp4(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::invalid_argument("usage: mp4 SECONDS OUT");
    size_t used = 0;
    const double seconds = std::stod(args[0], &used);
    if (used != args[0].size() || !(seconds >= 0) || seconds * kTimescale > 4294967295.0)
        throw std::invalid_argument("not a length in seconds: " + args[0]);
    const auto bytes = Engine::MakeMp4Header(kTimescale, uint32_t(std::lround(seconds * kTimescale)));
    Engine::SafeFile::WriteAllText(args[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return 0;
}

ShellTool::Registrar reg("mp4", "SECONDS OUT", [](auto& args) { return WriteMp4(args); });

}  // namespace
