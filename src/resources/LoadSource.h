#pragma once
// Where a file is looked for.
#include <cstdint>

namespace HostFramework {

enum class LoadSource : int32_t {
    Auto = 0,        // each operation tries the others in its own order
    Package = 1,     // the packaged resources
    Data = 2,        // the hot-update folder
    SecondData = 3,  // the second download folder
};

}  // namespace HostFramework
