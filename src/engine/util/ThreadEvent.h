#pragma once
// A keyed event record with a list of parameters of any kind.
#include <any>
#include <string>
#include <vector>

namespace Framework {

struct ThreadEvent {
    std::string Key;
    std::vector<std::any> evParams;
};

}  // namespace Framework
