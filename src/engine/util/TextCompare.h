#pragma once
// ASCII case-insensitive comparison, as asset and bundle names are matched.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine {

inline unsigned char FoldAsciiCase(char c) {
    unsigned char x = static_cast<unsigned char>(c);
    return (x >= 'A' && x <= 'Z') ? static_cast<unsigned char>(x + 32) : x;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
    return true;
}

// A hash that EqualsIgnoreCase keeps: names that match hash alike (FNV-1a over folded bytes).
inline size_t HashIgnoreCase(std::string_view s) {
    uint64_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ FoldAsciiCase(c)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

}  // namespace Engine
