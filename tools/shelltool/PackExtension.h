#pragma once
// The bundle file extension the packer appends to bundle paths: the one the shell looks for.
#include <string>

#include "app/AppConst.h"

namespace ShellTool {
inline const std::string& BundleExtension() { return HostFramework::AppConst::ExtName; }
}  // namespace ShellTool
