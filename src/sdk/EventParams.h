#pragma once
// Event parameters as every analytics stand-in takes them: name and text value pairs, in order.
#include <string>
#include <utility>
#include <vector>

namespace Sdk {

using EventParams = std::vector<std::pair<std::string, std::string>>;

}  // namespace Sdk
