#pragma once
// A named notification with one parameter of any kind.
#include <any>
#include <string>
#include <utility>

namespace Framework {

struct NotiData {
    NotiData(std::string name, std::any param) : evName(std::move(name)), evParam(std::move(param)) {}

    std::string evName;
    std::any evParam;
};

}  // namespace Framework
