// shelltool: build-time helper of the shell (packs bundles, encrypts scripts, makes patches).
#include <cstdio>
#include <exception>

#include "shelltool/Command.h"

namespace ShellTool {
// Built on first call, so registrars of other files can add commands during static initialization
// in whatever order they run.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace ShellTool

static int Usage() {
    std::fprintf(stderr, "usage: shelltool COMMAND ARGS...\n");
    for (auto& c : ShellTool::Commands()) std::fprintf(stderr, "  shelltool %s %s\n", c.name.c_str(), c.usage.c_str());
    return 2;
}

// The exit code is the command's own result, 1 when it throws, or 2 when no command matches.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string name = argv[1];
    // "shelltool patch a b.zip" passes {"a", "b.zip"}. The argc check above keeps this range
    // valid.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (auto& c : ShellTool::Commands()) {
        if (c.name != name) continue;
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "shelltool %s: %s\n", name.c_str(), e.what());
            return 1;
        }
    }
    return Usage();
}
