#pragma once
// Numbers as the shell prints them: 32-bit floats like "%.7g" ("0.5", "1", "33.33333"), doubles
// like "%.15g", floats that must read back exactly like "%.9g", in the C locale whatever the
// process's own.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Engine {

inline std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

inline std::string DoubleText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Nine significant digits: enough to tell every float apart, so the text reads back as the same float.
inline std::string FloatExactText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// A float for JSON written as doubles: its nine significant digits (enough to tell every float
// apart) as the nearest double, so 12.3076925f prints "12.3076925" rather than "12.307692527770996".
inline double FloatForJson(float v) { return std::strtod(FloatExactText(v).c_str(), nullptr); }

}  // namespace Engine
