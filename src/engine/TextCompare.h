#pragma once
// ASCII case-insensitive comparison, as asset and bundle names are matched.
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

// Orders as EqualsIgnoreCase matches, so equal names sort together.
inline bool LessIgnoreCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return FoldAsciiCase(a[i]) < FoldAsciiCase(b[i]);
    return a.size() < b.size();
}

}  // namespace Engine
