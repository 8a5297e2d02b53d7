// shelltool encrypt IN OUT: writes IN as an encrypted script chunk (marker + XXTEA), with the
// key and marker of this build.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "lua/Chunk.h"
#include "shelltool/Command.h"

namespace {
int Encrypt(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::invalid_argument("usage: encrypt IN OUT");
    std::ifstream in(args[0], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + args[0]);
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string chunk = Lua::Chunk::Encrypt(plain);
    // Written beside the target and renamed, so a failed run leaves no half-written chunk.
    const std::string tmp = args[1] + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + args[1]);
        out.write(chunk.data(), std::streamsize(chunk.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + args[1]);
    }
    if (std::rename(tmp.c_str(), args[1].c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + args[1]);
    }
    return 0;
}

ShellTool::Registrar reg("encrypt", "IN OUT", [](auto& args) { return Encrypt(args); });
}  // namespace
