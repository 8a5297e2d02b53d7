#pragma once
// Numbers as the shell prints them: 32-bit floats like "%.7g" ("0.5", "1", "33.33333"), in the C
// locale whatever the process's own.
#include <cstdio>
#include <string>

namespace Engine {

inline std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace Engine
