#pragma once
// The bundle file extension the packer appends to bundle paths.
#include <string>

namespace ShellTool {
inline std::string BundleExtension() { return ".bundle"; }
}  // namespace ShellTool
