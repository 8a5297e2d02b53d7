#pragma once
// The part of the patch plan that looks at the disk: archives left in the hot-update root.
#include <cstddef>
#include <string>
#include <vector>

#include "update/VersionReply.h"

namespace HostFramework {

class PatchPlan {
public:
    // Looks at every "*.zip" file directly in the hot-update root. A file whose full path contains
    // the name of a planned archive stays, makes the plan needed and lowers startIndex to the lowest
    // entry matched; a file that matches nothing is deleted. Filesystem errors throw, leaving
    // `needed` and `startIndex` as far as the scan got.
    static void ScanStrayArchives(const std::string& hotfixRoot, const std::vector<PatchResource>& resources,
                                  bool& needed, size_t& startIndex);
};

}  // namespace HostFramework
