/*
 * Compares ZIP files left in the hot-update root with the planned patches, deletes those that
 * match none, and tells the caller the earliest planned entry that has an archive on disk.
 */
#include "update/PatchPlan.h"

#include <filesystem>

namespace HostFramework {

namespace fs = std::filesystem;

void PatchPlan::ScanStrayArchives(const std::string& hotfixRoot, const std::vector<PatchResource>& resources,
                                  bool& needed, size_t& startIndex) {
    if (!fs::exists(hotfixRoot)) return;
    bool matchedAny = false;
    for (const auto& item : fs::directory_iterator(hotfixRoot)) {
        if (!item.is_regular_file()) continue;
        const std::string name = item.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zip") != 0) continue;
        const std::string full = item.path().string();
        size_t match = resources.size();
        for (size_t j = 0; j < resources.size(); ++j) {
            if (full.find(resources[j].file) != std::string::npos) {
                match = j;
                break;
            }
        }
        if (match == resources.size()) {
            fs::remove(item.path());
            continue;
        }
        needed = true;
        // The first match replaces the caller's startIndex, even with a higher value; later
        // matches can only lower it. Matches at 4, 2 and 3 end at 2.
        if (!matchedAny || match < startIndex) startIndex = match;
        matchedAny = true;
    }
}

}  // namespace HostFramework
