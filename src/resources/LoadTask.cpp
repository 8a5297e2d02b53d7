#include "resources/LoadTask.h"

#include "resources/BundleFiles.h"

namespace HostFramework {

bool LoadTask::PathEquals(std::string_view otherPath, LoadSource otherSource) const {
    return source == otherSource && BundleFiles::PathEquals(path, otherPath);
}

bool LoadTask::NamesMatch(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace HostFramework
