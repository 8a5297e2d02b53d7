#pragma once
// Sub-commands of shelltool register themselves here, one file each.
#include <functional>
#include <string>
#include <vector>

namespace ShellTool {

using Run = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string name;
    std::string usage;
    Run run;
};

std::vector<Command>& Commands();

struct Registrar {
    Registrar(std::string name, std::string usage, Run run) {
        Commands().push_back({std::move(name), std::move(usage), std::move(run)});
    }
};

}  // namespace ShellTool
