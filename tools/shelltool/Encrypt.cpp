// shelltool encrypt IN OUT: writes IN as an encrypted script chunk (marker + XXTEA), with the
// key and marker of this build.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/util/SafeFile.h"
#include "lua/Chunk.h"
#include "shelltool/Command.h"

namespace {
int Encrypt(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::invalid_argument("usage: encrypt IN OUT");
    std::ifstream in(args[0], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + args[0]);
    const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string chunk = Lua::Chunk::Encrypt(plain);
    // A failed run leaves no half-written chunk.
    Engine::SafeFile::WriteAllText(args[1], chunk);
    return 0;
}

ShellTool::Registrar reg("encrypt", "IN OUT", [](auto& args) { return Encrypt(args); });
}  // namespace
