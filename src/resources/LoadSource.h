#pragma once
// Where a file is looked for: each operation of the file resolver tries the sources in its own
// order under Auto.
#include <cstdint>

namespace HostFramework {

enum class LoadSource : int32_t { Auto = 0, Package = 1, Data = 2, SecondData = 3 };

}  // namespace HostFramework
